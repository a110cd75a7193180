/*
 * Drives the lifecycle of nodes and components. Scenes own the root nodes, while the start queue
 * and the per-hook lists hold only handles, which read empty once a component is freed and are
 * dropped later by compactLists. A component enters through registerComponent, is started by
 * startAndUpdate, and gets the per-frame calls only after that. destroy() marks and queues;
 * processDestroyed runs the last callbacks and then frees. loadScene queues too, for
 * performPendingLoads.
 */
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace engine {

// Worlds nest: each remembers the one that was current and its destructor restores it, so they
// must be destroyed in reverse order of creation. The persistent scene is made first and stays at
// the front of _scenes.
World::World() {
    _previous = _current;
    _current = this;
    _persistentScene = &makeScene(PERSISTENT_SCENE);
    _currentScene = &makeScene("start");
}

World::~World() {
    // Tear the scenes down while this world is still current, so that the components' last
    // callbacks (onDisable, onDestroy) can reach it.
    _current = this;
    // Newest scene first, so the persistent one goes last. The inner loop looks at _roots afresh
    // each time, because callbacks may add or remove roots.
    for (auto it = _scenes.rbegin(); it != _scenes.rend(); ++it) {
        Scene& scene = **it;
        while (!scene._roots.empty()) {
            Node* root = scene._roots.back().get();
            teardown(root);
            freeNode(detach(root));
        }
    }
    _scenes.clear();
    _current = _previous;
}

Scene& World::makeScene(const std::string& name) {
    _scenes.push_back(std::make_unique<Scene>(name));
    return *_scenes.back();
}

Node* World::createNode(std::string name, Node* parent) {
    if (parent) return parent->createChild(std::move(name));
    // Node's constructor is private to its friends, so std::make_unique could not call it.
    auto node = std::unique_ptr<Node>(new Node(*this, std::move(name)));
    Node* raw = node.get();
    raw->_scene = _currentScene;
    _currentScene->_roots.push_back(std::move(node));
    return raw;
}

std::vector<Scene*> World::scenes() const {
    std::vector<Scene*> result;
    for (auto& s : _scenes) result.push_back(s.get());
    return result;
}

Node* World::findRoot(const std::string& name) const {
    // The persistent scene comes first, so its root wins when another scene has one of the same
    // name.
    for (auto& s : _scenes)
        if (Node* n = s->findRoot(name)) return n;
    return nullptr;
}

// --- scenes -------------------------------------------------------------------------------

void World::registerScene(const std::string& name, SceneBuilder builder) { _builders[name] = std::move(builder); }

std::shared_ptr<SceneLoad> World::loadScene(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->name = name;
    if (!hasScene(name)) {
        Log::error("loadScene: no scene named \"" + name + "\"");
        return load;
    }
    _pendingLoads.push_back(load);
    return load;
}

void World::loadSceneNow(const std::string& name) {
    auto builder = _builders.find(name);
    if (builder == _builders.end()) {
        Log::error("loadScene: no scene named \"" + name + "\"");
        return;
    }
    _loadingScene = true;
    // Everything but the persistent scene goes, with its components' onDisable/onDestroy.
    for (auto& scene : _scenes) {
        if (scene.get() == _persistentScene) continue;
        while (!scene->_roots.empty()) {
            Node* root = scene->_roots.back().get();
            teardown(root);
            freeNode(detach(root));
        }
    }
    std::erase_if(_scenes, [this](auto& s) { return s.get() != _persistentScene; });
    // Only after the old nodes are freed do their handles read empty, so compacting any earlier
    // would keep them in the lists.
    compactLists();
    _currentScene = &makeScene(name);
    _loadingScene = false;
    builder->second(*_currentScene);
}

void World::performPendingLoads() {
    // Taking the list first means that a load requested by a scene builder waits for the next call
    // instead of changing the vector being walked.
    auto loads = std::move(_pendingLoads);
    _pendingLoads.clear();
    for (auto& load : loads) {
        loadSceneNow(load->name);
        load->done = true;
    }
}

// --- components ---------------------------------------------------------------------------

void World::registerComponent(Component* component, unsigned hooks) {
    Handle<Component> h(component);
    component->_startOrder = _nextStartOrder++;
    // Every component is queued for start, whatever its hooks. Its order number stays with it, so
    // one that is parked while disabled can later return to its place.
    _startQueue.push_back({component->_startOrder, h});
    if (hooks & HOOK_UPDATE) _updateList.push_back(h);
    if (hooks & HOOK_FIXED_UPDATE) _fixedList.push_back(h);
    if (hooks & HOOK_LATE_UPDATE) _lateList.push_back(h);
}

void World::queueStart(Component* component) {
    component->_waitingStart = false;
    const uint64_t order = component->_startOrder;
    // During the start phase, one that comes after the component being started still starts in
    // this phase, in its place, as it would had it waited in the queue.
    if (_inStartPhase && _startingAt < _starting.size() && order > _starting[_startingAt].order) {
        // With orders 3, 7, 9 in _starting and 3 being started, order 8 goes in between 7 and 9.
        // Order 2 has missed its place and goes to _startQueue instead. The search begins past
        // _startingAt, so the entries already handled never shift.
        auto at = std::upper_bound(_starting.begin() + static_cast<std::ptrdiff_t>(_startingAt) + 1, _starting.end(), order,
                                   [](uint64_t o, const StartEntry& e) { return o < e.order; });
        _starting.insert(at, {order, Handle<Component>(component)});
        return;
    }
    _startQueue.push_back({order, Handle<Component>(component)});
}

void World::takeMovedNodes(std::vector<Node*>& out) {
    // The swap also hands out's old buffer back for reuse. Clearing _movedNoted lets a node be
    // noted again on its next change. The pointers are raw, so use them before any of the nodes is
    // freed.
    out.swap(_movedNodes);
    _movedNodes.clear();
    for (Node* n : out) n->_movedNoted = false;
}

void World::enableComponent(Component* component) {
    // Only a component that the start phase parked has _waitingStart set. It is queued before the
    // check below, which may return early, and before onEnable runs.
    if (component->_waitingStart && component->isActiveAndEnabled()) queueStart(component);
    if (component->_enabledCalled || component->_destroyCalled) return;
    component->_enabledCalled = true;
    component->onEnable();
}

void World::disableComponent(Component* component) {
    if (!component->_enabledCalled) return;
    // Cleared before the callback, so a nested disable from inside onDisable does not call it
    // twice.
    component->_enabledCalled = false;
    component->onDisable();
}

void World::fixedUpdate() {
    // Components registered by a callback are appended past count and wait for the next pass.
    // Indexing survives the reallocation this may cause, where iterators would not. The list must
    // not shrink during the walk, so compactLists may not run inside it.
    const size_t count = _fixedList.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _fixedList[i].get();
        if (c && c->_started && c->isActiveAndEnabled()) c->fixedUpdate();
    }
}

void World::startAndUpdate() {
    // Components added during these callbacks wait for the next frame. Those that are not
    // active and enabled leave the queue (queueStart brings them back), so that thousands of
    // disabled components cost nothing per frame; the queue starts its components in the
    // order they were added.
    _starting = std::move(_startQueue);
    _startQueue.clear();
    auto byOrder = [](const StartEntry& a, const StartEntry& b) { return a.order < b.order; };
    // Registration appends in rising order, so the sort is needed only when queueStart brought
    // back an older component: 10, 11, 4 becomes 4, 10, 11.
    if (!std::is_sorted(_starting.begin(), _starting.end(), byOrder)) std::sort(_starting.begin(), _starting.end(), byOrder);
    _inStartPhase = true;
    // By index, with the size read on each pass, because queueStart may insert into _starting
    // while start() runs.
    for (_startingAt = 0; _startingAt < _starting.size(); ++_startingAt) {
        Component* c = _starting[_startingAt].component.get();
        // These entries are dropped without setting _waitingStart, so enableComponent will not
        // queue them again.
        if (!c || c->_started || c->isDestroying()) continue;
        if (!c->isActiveAndEnabled()) {
            c->_waitingStart = true; // starts once it is first enabled and active
            continue;
        }
        c->_started = true;
        c->start();
    }
    _inStartPhase = false;
    _starting.clear();
    // Counted after the start phase, so a component registered by a start() above is included, but
    // it is still in _startQueue and the _started check holds it back.
    const size_t count = _updateList.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _updateList[i].get();
        if (c && c->_started && c->isActiveAndEnabled()) c->update();
    }
}

void World::lateUpdate() {
    const size_t count = _lateList.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _lateList[i].get();
        if (c && c->_started && c->isActiveAndEnabled()) c->lateUpdate();
    }
}

void World::broadcastFocus(bool focused) {
    // All targets are gathered before the first callback, since a handler may change the tree;
    // each is then checked again, as an earlier handler may have disabled or freed it.
    std::vector<Handle<Component>> targets;
    for (auto& scene : _scenes) {
        for (Node* root : scene->roots()) {
            for (Component* c : root->getComponentsInChildren<Component>(false)) targets.emplace_back(c);
        }
    }
    for (auto& h : targets)
        if (Component* c = h.get(); c && c->isActiveAndEnabled()) c->onApplicationFocus(focused);
}

// --- destruction --------------------------------------------------------------------------

void World::destroy(Object* object) {
    if (!object || object->_destroying) return;
    object->_destroying = true;
    _destroyQueue.emplace_back(object);
    if (auto* node = dynamic_cast<Node*>(object)) {
        // The whole subtree stops taking part in the frame at once, not at the end of it.
        std::vector<Node*> stack{node};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            n->_destroying = true;
            for (auto& c : n->_components) c->_destroying = true;
            for (auto& child : n->_children) stack.push_back(child.get());
        }
    }
}

// Runs onDisable before onDestroy, and onDestroy only if the component was awoken. _destroyCalled
// prevents a second onDestroy and keeps enableComponent from calling onEnable afterwards.
void World::teardown(Component* component) {
    component->_destroying = true;
    disableComponent(component);
    component->stopAllRoutines();
    if (!component->_destroyCalled) {
        component->_destroyCalled = true;
        if (component->_awoken) component->onDestroy();
    }
}

void World::teardown(Node* node) {
    // Mark the whole subtree first, so callbacks see it as going.
    std::vector<Handle<Node>> nodes;
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->_destroying = true;
        nodes.emplace_back(n);
        for (auto& c : n->_components) c->_destroying = true;
        // Pushed in reverse so that the stack yields siblings in order: for children A and B, A
        // and its whole subtree come before B.
        for (auto it = n->_children.rbegin(); it != n->_children.rend(); ++it) stack.push_back(it->get());
    }
    for (auto& h : nodes) {
        Node* n = h.get();
        if (!n) continue;
        std::vector<Handle<Component>> comps;
        // Held as handles in a separate list because callbacks may add to or remove from
        // _components during the walk.
        for (auto& c : n->_components) comps.emplace_back(c.get());
        for (auto& hc : comps)
            if (Component* c = hc.get()) teardown(c);
    }
}

// Passes ownership to the caller, leaving the order of the remaining siblings and the node's own
// _parent and _scene as they were. Returns nullptr if the node is not in its owner's list, which
// freeNode accepts.
std::unique_ptr<Node> World::detach(Node* node) {
    auto& from = node->_parent ? node->_parent->_children : node->_scene->_roots;
    auto it = std::find_if(from.begin(), from.end(), [node](auto& p) { return p.get() == node; });
    if (it == from.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    from.erase(it);
    return owned;
}

void World::freeNode(std::unique_ptr<Node> node) { node.reset(); }

void World::processDestroyed() {
    // onDestroy handlers may destroy more; keep going until nothing is left.
    while (!_destroyQueue.empty()) {
        // destroy() calls made by callbacks go into the emptied member queue and are handled by
        // the next pass of the outer loop.
        auto queue = std::move(_destroyQueue);
        _destroyQueue.clear();
        for (auto& h : queue) {
            Object* object = h.get();
            if (!object) continue; // freed with an ancestor already
            _listsDirty = true;
            if (auto* node = dynamic_cast<Node*>(object)) {
                teardown(node);
                freeNode(detach(node));
            } else if (auto* component = dynamic_cast<Component*>(object)) {
                teardown(component);
                // The component is still owned by its node here; the erase below is what frees it.
                auto& list = component->_node->_components;
                auto it = std::find_if(list.begin(), list.end(), [component](auto& p) { return p.get() == component; });
                if (it != list.end()) list.erase(it);
            }
        }
    }
    if (_listsDirty) compactLists();
    _listsDirty = false;
}

// Removes entries whose component has been freed and keeps the order of the rest, so the call
// order does not change.
void World::compactLists() {
    auto dead = [](const Handle<Component>& h) { return !h; };
    std::erase_if(_updateList, dead);
    std::erase_if(_fixedList, dead);
    std::erase_if(_lateList, dead);
    std::erase_if(_startQueue, [](const StartEntry& e) { return !e.component; });
}

} // namespace engine
