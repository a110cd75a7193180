// The ids of PhysicsServer. Each is a generational SlotId (SlotTable.h) handed out by one of the
// server's tables, under the rules of every other id of something that can die: the default id
// is none; an id whose thing was destroyed reads as none, even once its slot went to something
// new; a slot at the end of its generations is retired, never wrapped round to one an old id
// still carries.
//
// BodyId, ColliderId and JointId are types of their own that do not convert into each other (nor
// into a SlotId to be looked up elsewhere): passing a ColliderId where a BodyId is wanted, or
// comparing the two, does not compile.
#pragma once

#include <cstdint>

#include "engine/scene/SlotTable.h"

namespace engine {

template <class Kind>
class PhysicsId {
public:
    constexpr PhysicsId() = default;
    // Only the server makes ids from slots (and tests that need one of a given index).
    constexpr explicit PhysicsId(SlotId slot) : _slot(slot) {}

    // The slot, kept after its thing was destroyed (it then resolves to nothing).
    constexpr SlotId slot() const { return _slot; }
    // Dense from 1 (0 is none): a binding may keep arrays by it beside the server's.
    constexpr uint32_t index() const { return _slot.index; }
    // Set, whether or not its thing still lives.
    constexpr explicit operator bool() const { return !_slot.empty(); }
    friend constexpr bool operator==(PhysicsId, PhysicsId) = default;

private:
    SlotId _slot;
};

struct BodyId : PhysicsId<BodyId> {
    using PhysicsId::PhysicsId;
};

struct ColliderId : PhysicsId<ColliderId> {
    using PhysicsId::PhysicsId;
};

struct JointId : PhysicsId<JointId> {
    using PhysicsId::PhysicsId;
};

} // namespace engine
