// Node: an element of the scene graph. It has a name, an active flag, a parent, ordered
// children and a transform (local position, rotation, scale; world values on demand), and it
// owns its children and its components. Nodes are made through World::createNode (or
// Node::createChild) and freed at the end of the frame in which destroy() was asked for.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class Component;
class PhysicsBody;
class Scene;
class World;

// Which lifecycle hooks a component class overrides; decides which per-frame lists it joins.
enum ComponentHooks : unsigned {
    HOOK_UPDATE = 1u << 0,
    HOOK_FIXED_UPDATE = 1u << 1,
    HOOK_LATE_UPDATE = 1u << 2,
};

class Node final : public Object {
public:
    ~Node() override;
    Node(const Node&) = delete;

    // --- hierarchy ---------------------------------------------------------------------
    Node* parent() const { return _parent; }
    Scene* scene() const { return _scene; }
    // A new child, last in sibling order.
    Node* createChild(std::string name);
    // Moves this node under newParent (nullptr: top level of its scene). keepWorld keeps the
    // world position, rotation and scale; otherwise the local values are kept.
    void setParent(Node* newParent, bool keepWorld = false);
    size_t childCount() const { return _children.size(); }
    Node* child(size_t index) const { return _children[index].get(); }
    // A copy of the child list, safe to walk while callbacks reorder or add children.
    std::vector<Node*> children() const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    // The descendant at a relative path of child names ("panel/btnRun"); nullptr if none.
    // Inactive nodes are found too.
    Node* find(std::string_view path) const;
    // The path of names from the scene root down to this node ("UiGame/panel/btnRun").
    std::string path() const;
    bool isChildOf(const Node* ancestor) const;

    // --- activity ----------------------------------------------------------------------
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    // Shows or hides the node and its subtree; components get onEnable/onDisable, and the
    // routines of components that become inactive end.
    void setActive(bool active);
    // setActive on every node of a list, fetching each node's memory a few nodes ahead: showing
    // or hiding a whole building is a walk over tens of thousands of separately allocated
    // objects, and it waits on memory more than it computes.
    static void setActive(std::span<Node* const> nodes, bool active);

    // --- transform ---------------------------------------------------------------------
    const glm::vec3& localPosition() const { return _localPosition; }
    const glm::quat& localRotation() const { return _localRotation; }
    const glm::vec3& localScale() const { return _localScale; }
    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& r);
    void setLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const; // degrees
    void setLocalEulerAngles(const glm::vec3& degrees);

    glm::mat4 localMatrix() const;
    // Local-to-world matrix, computed from the parent chain on each call.
    glm::mat4 worldMatrix() const;
    glm::vec3 position() const;
    void setPosition(const glm::vec3& worldPosition);
    glm::quat rotation() const;
    void setRotation(const glm::quat& worldRotation);
    // World scale, ignoring shear.
    glm::vec3 lossyScale() const;
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    // Turns the node so that its forward (+z) points at target, with worldUp as up.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    // Bumped whenever this node's local transform changes; lets others cache derived values.
    uint64_t transformVersion() const { return _transformVersion; }

    // --- physics binding (engine/physics) ------------------------------------------------
    // The first of the physics objects on this node, which engine/physics chains among
    // themselves. A node that carries any, or has a descendant that does, tells its World when
    // its transform changes (World::takeMovedNodes): the physics step then looks at what moved
    // and never at what stands.
    PhysicsBody* physicsBodies() const { return _physicsBodies; }
    World& world() const { return _world; }
    void setPhysicsBodies(PhysicsBody* first);
    // Some descendant carries physics objects.
    bool hasPhysicsBelow() const { return _physicsBelow > 0; }

    // --- components --------------------------------------------------------------------
    // Adds a component: it is constructed with args, awake() runs at once, then onEnable()
    // when the node is active.
    template <class T, class... Args>
    T* addComponent(Args&&... args);
    // Adds a component without running awake() or onEnable() yet, for builders that set up
    // several components before any of them starts (templates bind references across the whole
    // tree first). Call wakeAsleepComponents() on the finished tree before the frame goes on: an
    // asleep component gets no lifecycle calls until then.
    template <class T, class... Args>
    T* addComponentAsleep(Args&&... args);
    // Runs awake() (and onEnable() when active) for every component of this subtree that was
    // added asleep: depth first in sibling order, each node's components in the order added.
    void wakeAsleepComponents();
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // This node first, then the descendants depth first; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // This node first, then the ancestors.
    template <class T>
    T* getComponentInParent() const;
    size_t componentCount() const { return _components.size(); }
    Component* component(size_t index) const { return _components[index].get(); }

    // --- lifetime ----------------------------------------------------------------------
    // Asks for the node, its subtree and their components to be freed at the end of the frame.
    void destroy();
    // A deep copy (name, activity, transform, clonable components) as the last child of parent
    // (nullptr: top level of the current scene). Handles inside the copied tree are re-pointed
    // through Component::onCloned.
    Node* clone(Node* parent) const;
    // Moves this top-level node into the scene that survives scene loads.
    void dontDestroyOnLoad();

private:
    friend class World;
    friend class Scene;
    friend class Component;

    Node(World& world, std::string name);
    void attachComponent(std::unique_ptr<Component> component, unsigned hooks, bool wake = true);
    template <class T, class... Args>
    T* makeComponent(bool wake, Args&&... args);
    void wakeComponent(Component* component);
    void updateActiveInHierarchy(bool parentActive);
    void touchTransform() {
        ++_transformVersion;
        if ((_physicsBodies || _physicsBelow) && !_movedNoted) noteMoved();
    }
    void noteMoved();
    // Adds delta to _physicsBelow of every ancestor.
    void countPhysicsInAncestors(int64_t delta);
    void setSceneRecursive(Scene* scene);
    Node* cloneInto(Node* parent, class CloneMap& map) const;

    World& _world;
    Node* _parent = nullptr;
    Scene* _scene = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    uint64_t _transformVersion = 0;
    PhysicsBody* _physicsBodies = nullptr;
    // Nodes below this one that carry physics objects.
    int64_t _physicsBelow = 0;
    // In the World's list of moved nodes.
    bool _movedNoted = false;
};

// Maps the objects of a cloned tree to their copies, for Component::onCloned.
class CloneMap {
public:
    void add(const Object* original, Object* copy) { _map[original] = copy; }
    // The copy of target when target was inside the cloned tree; otherwise target itself.
    template <class T>
    T* remap(T* target) const {
        auto it = _map.find(target);
        return it == _map.end() ? target : static_cast<T*>(it->second);
    }

private:
    std::unordered_map<const Object*, Object*> _map;
};

template <class T>
unsigned componentHooksOf() {
    unsigned hooks = 0;
    // &T::update names the member of the most derived class that declares it; when no class
    // below Component overrides it, its type is still "member of Component".
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) hooks |= HOOK_UPDATE;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) hooks |= HOOK_FIXED_UPDATE;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) hooks |= HOOK_LATE_UPDATE;
    return hooks;
}

template <class T, class... Args>
T* Node::addComponent(Args&&... args) {
    return makeComponent<T>(true, std::forward<Args>(args)...);
}

template <class T, class... Args>
T* Node::addComponentAsleep(Args&&... args) {
    return makeComponent<T>(false, std::forward<Args>(args)...);
}

template <class T, class... Args>
T* Node::makeComponent(bool wake, Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "addComponent needs a Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    if constexpr (std::is_copy_constructible_v<T>) {
        component->_cloner = [](const Component& original) -> std::unique_ptr<Component> {
            auto copy = std::make_unique<T>(static_cast<const T&>(original));
            copy->_cloner = original._cloner;
            return copy;
        };
    }
    attachComponent(std::move(component), componentHooksOf<T>(), wake);
    return raw;
}

template <class T>
T* Node::getComponent() const {
    for (auto& c : _components)
        if (!c->isDestroying())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Node::getComponents() const {
    std::vector<T*> result;
    for (auto& c : _components)
        if (!c->isDestroying())
            if (auto* t = dynamic_cast<T*>(c.get())) result.push_back(t);
    return result;
}

template <class T>
T* Node::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto& child : _children)
        if (auto* t = child->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Node::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> result;
    std::vector<const Node*> stack{this};
    // Depth first, in sibling order.
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (!includeInactive && !n->_activeInHierarchy) continue;
        for (auto* t : n->getComponents<T>()) result.push_back(t);
        for (auto it = n->_children.rbegin(); it != n->_children.rend(); ++it) stack.push_back(it->get());
    }
    return result;
}

template <class T>
T* Node::getComponentInParent() const {
    for (const Node* n = this; n; n = n->_parent)
        if (auto* t = n->getComponent<T>()) return t;
    return nullptr;
}

} // namespace engine
