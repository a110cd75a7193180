/*
 * Keeps the scene tree: a node owns its children and components, a scene owns its top-level nodes,
 * and moving a node hands its unique_ptr from one list to another. setActive and setParent end in
 * updateActiveInHierarchy, which carries the effective state down the tree and has the world
 * enable or disable components. World-space values are worked out through the parents on every
 * call from the local position, rotation and scale. Components are attached first and woken
 * afterwards; a clone is built whole before any of its components wakes. Since callbacks may
 * change the tree, loops that run them work on snapshots or handles.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/log/Log.h"
#include "engine/scene/World.h"

namespace engine {

Node::Node(World& world, std::string name) : Object(std::move(name)), _world(world) {}

Node::~Node() {
    // Children first, then components, in reverse order of creation.
    while (!_children.empty()) _children.pop_back();
    while (!_components.empty()) _components.pop_back();
    // The world's list holds raw pointers, so a node still noted there must leave it before its
    // memory goes. The flag spares all other nodes the search.
    if (_movedNoted) std::erase(_world._movedNodes, this);
}

void Node::setPhysicsBodies(PhysicsBody* first) {
    // Ancestors count nodes that have bodies, not the bodies themselves: swapping one non-null
    // list head for another changes nothing, while going from null to non-null adds 1 all the way
    // up.
    if ((first != nullptr) != (_physicsBodies != nullptr)) countPhysicsInAncestors(first ? 1 : -1);
    _physicsBodies = first;
}

void Node::countPhysicsInAncestors(int64_t delta) {
    // Starts at the parent, because _physicsBelow leaves out the node's own bodies.
    for (Node* n = _parent; n; n = n->_parent) n->_physicsBelow += delta;
}

void Node::noteMoved() {
    _movedNoted = true;
    _world._movedNodes.push_back(this);
}

Node* Node::createChild(std::string name) {
    auto child = std::unique_ptr<Node>(new Node(_world, std::move(name)));
    Node* raw = child.get();
    raw->_parent = this;
    raw->_scene = _scene;
    // Copied directly rather than through updateActiveInHierarchy: a new node has no components or
    // children to notify.
    raw->_activeInHierarchy = _activeInHierarchy;
    _children.push_back(std::move(child));
    return raw;
}

std::vector<Node*> Node::children() const {
    // A copy of the list, so a caller can add or remove children while going through it. The
    // pointers do not own the nodes, and nodes being destroyed are included.
    std::vector<Node*> result;
    result.reserve(_children.size());
    for (auto& c : _children) result.push_back(c.get());
    return result;
}


int Node::siblingIndex() const {
    const auto& list = _parent ? _parent->_children : _scene->_roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::setSiblingIndex(int index) {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    int from = siblingIndex();
    if (from < 0) return;
    // Any index is accepted: a negative one means first, one past the end means last.
    int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    auto self = std::move(list[from]);
    list.erase(list.begin() + from);
    // The target counts positions after the removal. Moving A to 2 in [A, B, C, D] first leaves
    // [B, C, D], then gives [B, C, A, D], so A does end up at 2.
    list.insert(list.begin() + to, std::move(self));
}

void Node::setAsLastSibling() {
    const auto& list = _parent ? _parent->_children : _scene->_roots;
    setSiblingIndex(static_cast<int>(list.size()) - 1);
}

Node* Node::find(std::string_view path) const {
    // Takes one path part per round and goes down one level. "Panel/Button" looks for Panel among
    // the children, then for Button among Panel's; among equal names the first child not being
    // destroyed wins. A missing part ends the search with nullptr, and an empty path yields this
    // node.
    const Node* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Skips the empty parts left by leading or doubled slashes, so "a//b" finds the same node
        // as "a/b".
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (auto& c : current->_children)
            if (c->name() == part && !c->isDestroying()) {
                next = c.get();
                break;
            }
        current = next;
    }
    return const_cast<Node*>(current);
}

std::string Node::path() const {
    std::string result = name();
    for (const Node* n = _parent; n; n = n->_parent) result = n->name() + "/" + result;
    return result;
}

bool Node::isChildOf(const Node* ancestor) const {
    for (const Node* n = _parent; n; n = n->_parent)
        if (n == ancestor) return true;
    return false;
}

void Node::setParent(Node* newParent, bool keepWorld) {
    if (newParent == _parent) return;
    // Making a node a child of its own descendant would cut the subtree off from the roots and
    // leave it owning itself in a cycle.
    if (newParent == this || (newParent && newParent->isChildOf(this))) {
        Log::error("setParent: \"" + path() + "\" cannot become a child of its own subtree");
        return;
    }
    glm::vec3 worldPos{};
    glm::quat worldRot{};
    glm::vec3 worldScale{};
    // The world pose has to be read while the old parent is still in place, as it is computed
    // through _parent.
    if (keepWorld) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    auto& from = _parent ? _parent->_children : _scene->_roots;
    // Relies on every node being in exactly the list its _parent and _scene point to; the result
    // is used without a test against end().
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    from.erase(it);
    // The whole subtree moves, so its total leaves the old ancestors and joins the new ones: a
    // node with bodies of its own and 3 such nodes below it counts as 4. The two calls must stand
    // on either side of the change of _parent, which they walk from.
    const int64_t physics = _physicsBelow + (_physicsBodies ? 1 : 0);
    if (physics) countPhysicsInAncestors(-physics);
    _parent = newParent;
    if (physics) countPhysicsInAncestors(physics);
    if (newParent) {
        newParent->_children.push_back(std::move(self));
        setSceneRecursive(newParent->_scene);
    } else {
        // A node detached to the top level stays in the scene it was in.
        _scene->_roots.push_back(std::move(self));
    }
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        glm::vec3 parentScale = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        setLocalScale(worldScale / glm::max(parentScale, glm::vec3(1e-12f)));
    }
    touchTransform();
    // Comes last because it can run component callbacks, which should find the node with its final
    // parent, scene and transform. A top-level node counts as having an active parent.
    updateActiveInHierarchy(newParent ? newParent->_activeInHierarchy : true);
}

void Node::setSceneRecursive(Scene* scene) {
    _scene = scene;
    for (auto& c : _children) c->setSceneRecursive(scene);
}

void Node::setActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    updateActiveInHierarchy(_parent ? _parent->_activeInHierarchy : true);
}

void Node::setActive(std::span<Node* const> nodes, bool active) {
    // Three stages ahead of the node being switched: its object, then its component list, then
    // the components themselves, each once the step before has had time to arrive.
    constexpr size_t NODE_AHEAD = 12, LIST_AHEAD = 8, COMPONENT_AHEAD = 4;
    const size_t n = nodes.size();
    for (size_t i = 0; i < n; ++i) {
        // With 20 nodes and i at 0, this fetches the object of node 12, the list of node 8 and the
        // components of node 4. The later stages read through the pointers ahead of their turn, so
        // every node in the span must be non-null and stay alive during the whole call.
        if (i + NODE_AHEAD < n) {
            const char* node = reinterpret_cast<const char*>(nodes[i + NODE_AHEAD]);
            __builtin_prefetch(node);
            __builtin_prefetch(node + 64);
            __builtin_prefetch(node + 128);
        }
        if (i + LIST_AHEAD < n) __builtin_prefetch(nodes[i + LIST_AHEAD]->_components.data());
        if (i + COMPONENT_AHEAD < n)
            for (const auto& c : nodes[i + COMPONENT_AHEAD]->_components) {
                const char* component = reinterpret_cast<const char*>(c.get());
                __builtin_prefetch(component);
                __builtin_prefetch(component + 64);
                __builtin_prefetch(component + 128);
            }
        nodes[i]->setActive(active);
    }
}

namespace {

// Whether the object a snapshot saw at index i is still in the list: components and children
// are freed only after leaving their list, so one that is still there is alive. The list
// rarely changes during the callbacks, so the same index usually answers at once.
template <class T>
bool stillListed(const std::vector<std::unique_ptr<T>>& list, size_t i, const T* object) {
    if (i < list.size() && list[i].get() == object) return true;
    for (auto& p : list)
        if (p.get() == object) return true;
    return false;
}

// The raw pointers of a list as it is now, without allocating for the usual handful.
template <class T>
class Snapshot {
public:
    explicit Snapshot(const std::vector<std::unique_ptr<T>>& list) : _size(list.size()) {
        T** out = _inline;
        // Up to 8 pointers fit in the object itself; a ninth moves all of them to the heap.
        // operator[] repeats the same test, and its index must be below size().
        if (_size > INLINE) {
            _heap.resize(_size);
            out = _heap.data();
        }
        for (size_t i = 0; i < _size; ++i) out[i] = list[i].get();
    }
    size_t size() const { return _size; }
    T* operator[](size_t i) const { return _size > INLINE ? _heap[i] : _inline[i]; }

private:
    static constexpr size_t INLINE = 8;
    size_t _size;
    T* _inline[INLINE];
    std::vector<T*> _heap;
};

} // namespace

void Node::updateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && _activeSelf;
    // An unchanged effective state ends the descent, since nothing below can change either:
    // switching a node on under an inactive parent stops here.
    if (now == _activeInHierarchy) return;
    // Set before the callbacks, so that they see the new state; startRoutine, for one, then
    // refuses to start routines on a node being switched off.
    _activeInHierarchy = now;
    // Snapshots: the callbacks may add or remove components and children. This runs for every
    // component of every node shown or hidden (tens of thousands when a level is rebuilt), so
    // it keeps raw pointers and checks that each is still listed before calling it, rather than
    // holding a handle to each.
    const Snapshot<Component> comps(_components);
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i];
        if (!stillListed(_components, i, c)) continue;
        if (now && c->_waitingStart && c->isActiveAndEnabled()) _world.queueStart(c);
        // A component not yet awake is left to wakeComponent, which enables it after awake() if
        // the node is active by then.
        if (!c->_awoken) continue;
        if (now) {
            // The member is read again instead of trusting now: a callback earlier in this loop
            // may have switched the node off, and a nested call has then already dealt with that.
            if (c->_enabled && _activeInHierarchy) _world.enableComponent(c);
        } else {
            _world.disableComponent(c);
            c->stopAllRoutines();
        }
    }
    const Snapshot<Node> kids(_children);
    for (size_t i = 0; i < kids.size(); ++i) {
        Node* k = kids[i];
        // Passes on the current member, not now, so children follow a switch made by one of the
        // callbacks above.
        if (stillListed(_children, i, k)) k->updateActiveInHierarchy(_activeInHierarchy);
    }
}

// --- transform ---------------------------------------------------------------------------

void Node::setLocalPosition(const glm::vec3& p) {
    _localPosition = p;
    touchTransform();
}

void Node::setLocalRotation(const glm::quat& r) {
    _localRotation = r;
    touchTransform();
}

void Node::setLocalScale(const glm::vec3& s) {
    _localScale = s;
    touchTransform();
}

glm::vec3 Node::localEulerAngles() const { return glm::degrees(glm::eulerAngles(_localRotation)); }

void Node::setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(glm::quat(glm::radians(degrees))); }

glm::mat4 Node::localMatrix() const {
    // A point is scaled first, then rotated, then moved. With scale 2, a turn of 90 degrees about
    // z and position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (5, 2,
    // 0).
    glm::mat4 m = glm::translate(glm::mat4(1.0f), _localPosition);
    m *= glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

// Multiplies up to the root on every call with no cache, so the cost grows with the depth of the
// node.
glm::mat4 Node::worldMatrix() const { return _parent ? _parent->worldMatrix() * localMatrix() : localMatrix(); }

// The local position is given in the parent's space, so the node's own rotation and scale play no
// part.
glm::vec3 Node::position() const { return _parent ? _parent->transformPoint(_localPosition) : _localPosition; }

void Node::setPosition(const glm::vec3& worldPosition) {
    setLocalPosition(_parent ? _parent->inverseTransformPoint(worldPosition) : worldPosition);
}

glm::quat Node::rotation() const { return _parent ? _parent->rotation() * _localRotation : _localRotation; }

void Node::setRotation(const glm::quat& worldRotation) {
    // Solves parent * local = world for local: under a parent turned 30 degrees about an axis, a
    // world turn of 90 about that axis is stored as 60.
    setLocalRotation(_parent ? glm::inverse(_parent->rotation()) * worldRotation : worldRotation);
}

// Multiplied axis by axis without regard to rotations: a parent at (2, 1, 1) and a child at (1, 3,
// 1) give (2, 3, 1).
glm::vec3 Node::lossyScale() const { return _parent ? _parent->lossyScale() * _localScale : _localScale; }

glm::vec3 Node::transformPoint(const glm::vec3& local) const { return glm::vec3(worldMatrix() * glm::vec4(local, 1.0f)); }

glm::vec3 Node::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(worldMatrix()) * glm::vec4(world, 1.0f));
}

// Applies rotation alone, so position and scale have no effect and the length is kept.
glm::vec3 Node::transformDirection(const glm::vec3& local) const { return rotation() * local; }

void Node::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target closer than about 1e-6 units gives no usable direction, and normalizing a zero
    // vector would give NaN; the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // Looking straight along the up vector has no defined roll: pick another up.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    setRotation(glm::quatLookAtLH(dir, up));
}

// --- components --------------------------------------------------------------------------

void Node::attachComponent(std::unique_ptr<Component> component, unsigned hooks, bool wake) {
    Component* raw = component.get();
    raw->_node = this;
    raw->_hooks = hooks;
    _components.push_back(std::move(component));
    // The node, the hooks and the list entry are set before the component is registered and woken,
    // so awake() can already use node() and find its siblings.
    _world.registerComponent(raw, hooks);
    if (wake) wakeComponent(raw);
}

void Node::wakeComponent(Component* component) {
    // awake() runs arbitrary component code, so the handle is tested before the component is
    // touched again.
    Handle<Component> alive(component);
    // Set before the hook: if awake() leads to wakeAsleepComponents on this tree, the component is
    // not woken a second time.
    component->_awoken = true;
    component->awake();
    if (alive && component->_enabled && component->_node->_activeInHierarchy && !component->isDestroying())
        _world.enableComponent(component);
}

void Node::wakeAsleepComponents() {
    // Collected first: an awake() may add, move or destroy nodes of the tree.
    std::vector<Handle<Component>> asleep;
    std::vector<Node*> stack{this};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (auto& c : n->_components)
            if (!c->_awoken && !c->isDestroying()) asleep.emplace_back(c.get());
        // Pushed in reverse because the stack pops the last one first: children A, B go in as B, A
        // and come out as A, B. Parents thus wake before their children, and siblings in order.
        for (auto it = n->_children.rbegin(); it != n->_children.rend(); ++it) stack.push_back(it->get());
    }
    // A handle reads empty if an earlier awake() led to its component being freed, and _awoken is
    // tested again because that awake() may have woken it already.
    for (auto& h : asleep)
        if (Component* c = h.get(); c && !c->_awoken) c->_node->wakeComponent(c);
}

// --- lifetime ----------------------------------------------------------------------------

void Node::destroy() { _world.destroy(this); }

void Node::dontDestroyOnLoad() {
    if (_parent) {
        // Only a whole top-level tree can move between scenes.
        setParent(nullptr, true);
    }
    Scene& target = _world.persistentScene();
    if (_scene == &target) return;
    auto& from = _scene->_roots;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    from.erase(it);
    target._roots.push_back(std::move(self));
    // Descendants keep their place under this node, but each stores its scene and has to be
    // updated too.
    setSceneRecursive(&target);
}

Node* Node::clone(Node* parent) const {
    CloneMap map;
    Node* copy = cloneInto(parent, map);
    // Handles rather than pointers, since onCloned() and awake() may remove components still
    // waiting in this list.
    std::vector<Handle<Component>> created;
    std::vector<Node*> stack{copy};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (auto& c : n->_components) created.emplace_back(c.get());
        for (auto it = n->_children.rbegin(); it != n->_children.rend(); ++it) stack.push_back(it->get());
    }
    // Runs once the map holds the entire tree, so a handle can be re-pointed to a copy anywhere in
    // it, and before any awake() could use a handle still aimed at the original.
    for (auto& h : created)
        if (Component* c = h.get()) c->onCloned(map);
    // Like a fresh build: every component of the copy exists before the first awake runs.
    for (auto& h : created)
        if (Component* c = h.get()) c->_node->wakeComponent(c);
    return copy;
}

Node* Node::cloneInto(Node* parent, CloneMap& map) const {
    Node* copy = parent ? parent->createChild(name()) : _world.createNode(name());
    copy->_activeSelf = _activeSelf;
    // Written directly, as no component is attached yet and no callback is due. The copy can
    // differ from the original here: an active node under an inactive parent gives an active copy
    // when cloned to the top level.
    copy->_activeInHierarchy = _activeSelf && (parent ? parent->_activeInHierarchy : true);
    copy->_localPosition = _localPosition;
    copy->_localRotation = _localRotation;
    copy->_localScale = _localScale;
    map.add(this, copy);
    for (auto& c : _components) {
        if (c->isDestroying()) continue;
        // A component without a cloner is logged and left out; the rest of the tree is still
        // copied.
        if (!c->_cloner) {
            Log::error("clone: component " + c->typeName() + " on \"" + path() + "\" cannot be copied");
            continue;
        }
        std::unique_ptr<Component> componentCopy = c->_cloner(*c);
        map.add(c.get(), componentCopy.get());
        // Passes false to put off awake() until clone() has finished the tree, and reuses the
        // original's hooks because the copy has the same class.
        copy->attachComponent(std::move(componentCopy), c->_hooks, false);
    }
    // A snapshot: cloning a node into its own subtree must not copy the copy.
    std::vector<Node*> kids = children();
    for (Node* k : kids)
        if (!k->isDestroying() && k != copy) k->cloneInto(copy, map);
    return copy;
}

} // namespace engine
