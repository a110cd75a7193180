// World: the scene graph's runtime. It holds the loaded scenes, creates nodes, keeps the
// per-frame lists of components, runs the lifecycle in its fixed order, loads scenes by name
// and frees what was destroyed at the end of the frame. One World exists per Engine;
// World::current() reaches it from static accessors such as the singletons.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Scene.h"

namespace engine {

class Component;
class Node;

// Completion of a scene load; done once the scene's builder has run.
struct SceneLoad {
    std::string name;
    bool done = false;
    bool keepWaiting() const { return !done; }
};

class World {
public:
    using SceneBuilder = std::function<void(Scene&)>;
    // Name of the scene that holds the nodes that survive scene loads.
    static constexpr const char* PERSISTENT_SCENE = "DontDestroyOnLoad";

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of the running engine; nullptr when there is none.
    static World* current() { return _current; }

    // A new node at the top level of the current scene (parent == nullptr) or as the last
    // child of parent.
    Node* createNode(std::string name, Node* parent = nullptr);
    // The scene new top-level nodes go to: the last one loaded.
    Scene& currentScene() { return *_currentScene; }
    Scene& persistentScene() { return *_persistentScene; }
    // Every loaded scene, the persistent one first.
    std::vector<Scene*> scenes() const;
    // The first top-level node of that name in any loaded scene.
    Node* findRoot(const std::string& name) const;

    // Scenes are built in code by registered builders (which may instantiate templates).
    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(const std::string& name) const { return _builders.count(name) > 0; }
    // Replaces every loaded scene but the persistent one with a fresh build of name, at the
    // start of the next frame. Unknown names log an error and never complete.
    std::shared_ptr<SceneLoad> loadScene(const std::string& name);
    // Loads now; for start-up and tests. Must not be called from inside a frame's callbacks.
    void loadSceneNow(const std::string& name);

    // Asks for an object (node or component) to be freed at the end of the frame.
    void destroy(Object* object);

    RoutineScheduler& routines() { return _routines; }

    // --- frame phases, called by the Engine in order ---
    void performPendingLoads();
    void fixedUpdate();
    void startAndUpdate();
    void resumeRoutines() { _routines.resumeAll(); }
    void lateUpdate();
    void processDestroyed();
    // Tells every active component that the app gained or lost focus.
    void broadcastFocus(bool focused);

    // Number of live components that joined each per-frame list (for tests and benchmarks).
    size_t updateListSize() const { return _updateList.size(); }
    // Components waiting in the start queue (for tests and benchmarks): those added, or first
    // made active and enabled, since the last start phase. A component that is not active and
    // enabled when its turn comes leaves the queue until it becomes so.
    size_t startQueueSize() const { return _startQueue.size(); }

    // Hands over the nodes carrying physics objects whose transform, or an ancestor's, changed
    // since the last call (each once), and forgets them. For the physics world.
    void takeMovedNodes(std::vector<Node*>& out);

private:
    friend class Node;
    friend class Component;

    void registerComponent(Component* component, unsigned hooks);
    void enableComponent(Component* component);
    // A component that left the start queue inactive has become active and enabled.
    void queueStart(Component* component);
    void disableComponent(Component* component);
    void freeNode(std::unique_ptr<Node> node);
    void teardown(Node* node);
    void teardown(Component* component);
    void compactLists();
    std::unique_ptr<Node> detach(Node* node);
    Scene& makeScene(const std::string& name);

    static inline World* _current = nullptr;
    World* _previous = nullptr;

    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _persistentScene = nullptr;
    Scene* _currentScene = nullptr;
    std::map<std::string, SceneBuilder> _builders;
    std::vector<std::shared_ptr<SceneLoad>> _pendingLoads;

    struct StartEntry {
        uint64_t order;
        Handle<Component> component;
    };
    std::vector<StartEntry> _startQueue;
    // The start phase's batch while it runs, and where it is.
    std::vector<StartEntry> _starting;
    size_t _startingAt = 0;
    bool _inStartPhase = false;
    uint64_t _nextStartOrder = 0;
    std::vector<Node*> _movedNodes;
    std::vector<Handle<Component>> _updateList;
    std::vector<Handle<Component>> _fixedList;
    std::vector<Handle<Component>> _lateList;
    std::vector<Handle<Object>> _destroyQueue;
    RoutineScheduler _routines;
    bool _loadingScene = false;
    bool _listsDirty = false;
};

} // namespace engine
