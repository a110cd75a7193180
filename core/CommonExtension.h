// CommonExtension: helpers on components that screens and the level scene use again and again:
// make a parent show exactly N children of one kind (cloning more when needed), show children
// by the bits of a number, and call a function after a delay.
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/TypeName.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

class CommonExtension {
public:
    // Makes container show exactly count of its direct children that have a T, in child
    // order, and returns their T. Matching children beyond count are hidden (never destroyed)
    // and renamed "{kind}_"; shown ones are renamed "{kind}_{n}" from 1. When fewer match,
    // host (or, when empty, the last match) is cloned as new last children until there are
    // count; with neither a match nor a host the list comes back short. Children without a T
    // are left alone. T is a component kind, or engine::Node for "any child".
    template <class T>
    static std::vector<T*> CloneInner(engine::Node* container, int count, T* host = nullptr);
    // The same on self's node.
    template <class T>
    static std::vector<T*> CloneInner(engine::Component* self, int count, T* host = nullptr) {
        assert(self && "CloneInner needs a component on a node");
        return CloneInner<T>(self ? self->node() : nullptr, count, host);
    }

    // Shows direct child i when bit i of value is set and hides it otherwise. Bits 0 to 63
    // address children 0 to 63; children further down are hidden.
    static void SetActiveBitInner(engine::Component* self, int64_t value);

    // Starts on self a routine that waits delay seconds of game time (at least until the next
    // frame, even for 0) and then calls callback when it is set. The routine belongs to self:
    // when self's node is destroyed or hidden first, it ends without calling. Stop it early
    // through the handle. Returns an empty handle (and the engine logs) when self is inactive.
    static engine::RoutineHandle CallDelay(engine::Component* self, std::function<void()> callback, float delay);

    // The routine of CallDelay, for callers that start it themselves.
    static engine::Routine DoCallDelay(std::function<void()> callback, float delay);

private:
    template <class T>
    static T* kindOn(engine::Node* node, size_t index = 0) {
        if constexpr (std::is_same_v<T, engine::Node>) {
            return node->isDestroying() ? nullptr : node;
        } else {
            auto all = node->getComponents<T>();
            return index < all.size() ? all[index] : nullptr;
        }
    }

    template <class T>
    static engine::Node* nodeOf(T* item) {
        if constexpr (std::is_same_v<T, engine::Node>)
            return item;
        else
            return item->node();
    }

    // Which of its node's T the host is, so that its copy is found among the clone's.
    template <class T>
    static size_t indexOnNode(T* item) {
        if constexpr (std::is_same_v<T, engine::Node>) {
            return 0;
        } else {
            auto all = item->node()->template getComponents<T>();
            for (size_t i = 0; i < all.size(); ++i)
                if (all[i] == item) return i;
            return 0;
        }
    }

    static void show(engine::Node* child, const std::string& kind, size_t number) {
        child->setActive(true);
        child->setName(kind + "_" + std::to_string(number));
    }
};

template <class T>
std::vector<T*> CommonExtension::CloneInner(engine::Node* container, int count, T* host) {
    static_assert(std::is_base_of_v<engine::Component, T> || std::is_same_v<T, engine::Node>,
                  "CloneInner works on a component kind or on engine::Node");
    std::vector<T*> result;
    assert(container && "CloneInner needs a container node");
    if (!container) return result;
    engine::Node* parent = container;
    const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
    const std::string& kind = typeNameOf<T>();

    // A snapshot: showing or hiding calls back into components, which may add children.
    for (engine::Node* child : parent->children()) {
        T* item = kindOn<T>(child);
        if (!item) continue;
        if (result.size() < wanted) {
            result.push_back(item);
            show(child, kind, result.size());
        } else {
            child->setActive(false);
            child->setName(kind + "_");
        }
    }

    if (!host) {
        if (result.empty()) return result;
        host = result.back();
    }
    engine::Node* hostNode = nodeOf(host);
    const size_t hostIndex = indexOnNode(host);
    while (result.size() < wanted) {
        engine::Node* copy = hostNode->clone(parent);
        T* item = kindOn<T>(copy, hostIndex);
        if (!item) {
            // The kind could not be copied (the engine logged why): do not leave a half copy.
            copy->destroy();
            break;
        }
        result.push_back(item);
        show(copy, kind, result.size());
    }
    return result;
}
