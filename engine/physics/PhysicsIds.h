// The ids of PhysicsServer: an index into one of its tables and the generation of that slot. The
// default id is none; an id whose thing was destroyed reads as none there, even once the slot has
// been given to something new.
#pragma once

#include <cstdint>

namespace engine {

struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const BodyId&) const = default;
};

struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const ColliderId&) const = default;
};

struct JointId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const JointId&) const = default;
};

} // namespace engine
