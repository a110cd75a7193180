// PhysicsLayer: what a collider is in the game, and the fixed matrix of which layers meet.
// A pair of layers the matrix leaves out never exists in Bullet's broadphase: no contact, no
// trigger event, no cost. This is what keeps thousands of standing boxes, which touch face to
// face, from filling the broadphase with pairs among themselves, and loose debris from pairing
// with the standing building.
//
//                  Default  Ground  StandingBox  LooseBox  Hammer  Recycle
//   Default           x       x         x           x        x       x
//   Ground            x       .         .           x        .       .
//   StandingBox       x       .         .           .        x       .
//   LooseBox          x       x         .           x        x       x
//   Hammer            x       .         x           x        .       .
//   Recycle           x       .         .           x        .       .
//
//   Default      anything else; meets every layer, itself included (kinematic with kinematic too)
//   Ground       the base the building stands on (static, solid)
//   StandingBox  a box of the standing building (kinematic trigger); only the hammer touches it
//   LooseBox     a broken box falling under physics (dynamic, solid); still seen by the head's
//                trigger, so the head can tell when a box it broke has left it
//   Hammer       the hammer head and the chain (triggers)
//   Recycle      the volumes that take fallen boxes out of play (static triggers)
//
// Besides the matrix, two colliders without a Rigidbody never pair: neither can move on its own
// nor report. Bullet filters with a group and a mask per object; the encoding is below so that
// a bare Bullet world (benchmarks) can use exactly the same filters.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

enum class PhysicsLayer : uint8_t {
    Default = 0,
    Ground = 1,
    StandingBox = 2,
    LooseBox = 3,
    Hammer = 4,
    Recycle = 5,
};

inline constexpr int PHYSICS_LAYER_COUNT = 6;

// A set of layers for queries: one bit per layer.
using LayerMask = uint32_t;
inline constexpr LayerMask ALL_LAYERS = (1u << PHYSICS_LAYER_COUNT) - 1;
constexpr LayerMask layerBit(PhysicsLayer layer) { return 1u << static_cast<unsigned>(layer); }

namespace physics_filter {

// Rows of the matrix above, as layer masks.
inline constexpr std::array<LayerMask, PHYSICS_LAYER_COUNT> MEETS = {
    /* Default     */ ALL_LAYERS,
    /* Ground      */ layerBit(PhysicsLayer::Default) | layerBit(PhysicsLayer::LooseBox),
    /* StandingBox */ layerBit(PhysicsLayer::Default) | layerBit(PhysicsLayer::Hammer),
    /* LooseBox    */ layerBit(PhysicsLayer::Default) | layerBit(PhysicsLayer::Ground) | layerBit(PhysicsLayer::LooseBox) |
        layerBit(PhysicsLayer::Hammer) | layerBit(PhysicsLayer::Recycle),
    /* Hammer      */ layerBit(PhysicsLayer::Default) | layerBit(PhysicsLayer::StandingBox) |
        layerBit(PhysicsLayer::LooseBox),
    /* Recycle     */ layerBit(PhysicsLayer::Default) | layerBit(PhysicsLayer::LooseBox),
};

// Bullet filter bits: bits 0-7 are the layers of objects with a Rigidbody, bits 8-15 the same
// layers for objects without one, bit 16 marks queries (every object accepts queries).
inline constexpr int STATIC_SHIFT = 8;
inline constexpr int QUERY_GROUP = 1 << 16;

constexpr bool meets(PhysicsLayer a, PhysicsLayer b) { return (MEETS[static_cast<unsigned>(a)] & layerBit(b)) != 0; }

// The Bullet collision filter group of an object of that layer.
constexpr int group(PhysicsLayer layer, bool isStatic) {
    return static_cast<int>(layerBit(layer) << (isStatic ? STATIC_SHIFT : 0));
}

// The Bullet collision filter mask of an object of that layer: the layers it meets, among
// bodies always and among body-less colliders only when it has a body itself.
constexpr int mask(PhysicsLayer layer, bool isStatic) {
    const LayerMask meets = MEETS[static_cast<unsigned>(layer)];
    const LayerMask bits = isStatic ? meets : (meets | (meets << STATIC_SHIFT));
    return static_cast<int>(bits) | QUERY_GROUP;
}

// The mask a query callback uses to see the colliders of the given layers.
constexpr int queryMask(LayerMask layers) {
    const LayerMask l = layers & ALL_LAYERS;
    return static_cast<int>(l | (l << STATIC_SHIFT));
}

} // namespace physics_filter

} // namespace engine
