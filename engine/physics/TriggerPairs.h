// TriggerPairs: which pairs of colliders overlap in this step against the last one, made into
// enter and exit events. Part of PhysicsServer, kept apart because it needs nothing of Bullet:
// the step hands it every overlapping pair it found, in any order and with repeats, and it
// answers with the pairs that began (enters, first) and the pairs that ended (exits), each list
// in the order of the pairs (lower collider order first, then the other's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/physics/PhysicsIds.h"

namespace engine {

// a is the collider with the lower order: the one that hears first.
struct TriggerEvent {
    ColliderId a;
    ColliderId b;
    bool enter;
};

class TriggerPairs {
public:
    // Starts collecting the pairs of a step.
    void begin() { _newPairs.clear(); }
    // A pair that overlaps now; the two are put in order here.
    void add(ColliderId a, uint64_t orderA, ColliderId b, uint64_t orderB);
    // Compares the pairs collected since begin() with those of the last step, which they become.
    void finish();
    // Enters, then exits, of the last finish(). Enters first: a head that takes in a new box in
    // the step the last one leaves it never looks empty.
    const std::vector<TriggerEvent>& events() const { return _events; }
    // Drops every pair of a collider that leaves (no exit event for them, ever).
    void forget(ColliderId collider);
    // Pairs overlapping after the last finish().
    size_t size() const { return _pairs.size(); }

private:
    struct Pair {
        ColliderId a;
        ColliderId b;
        uint64_t orderA;
        uint64_t orderB;
        bool operator<(const Pair& o) const { return orderA != o.orderA ? orderA < o.orderA : orderB < o.orderB; }
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };
    std::vector<Pair> _pairs;
    std::vector<Pair> _newPairs;
    std::vector<Pair> _changed;
    std::vector<TriggerEvent> _events;
};

} // namespace engine
