// SlotId and SlotTable: the generational ids by which everything that can die is held weakly.
// Nodes and components (through Handle<T>), tweens and routines each take an id when they are
// made and give it back when they die. An id is a slot index plus the generation of the slot's
// occupant: 8 bytes, copied freely, resolved through one process-wide table to its target while
// that target lives and to nullptr once it is gone. A slot is reused after its occupant died,
// with the next generation, so an id kept from the old occupant never answers for the new one.
// There is no allocation per target: the slots are one array that grows and is never shrunk.
// Ids of things kept apart from the scene come from tables of their own under the same rules
// (PhysicsServer keeps one per kind of id, its records as the targets).
//
// Main thread only: targets are made and freed there, and ids are resolved there (the table may
// move when it grows).
#pragma once

#include <cstdint>

namespace engine {

struct SlotId {
    uint32_t index = 0; // 0 is the empty id: slot 0 never holds a target
    uint32_t generation = 0;

    // An id that SlotTable::alive always holds true for, and that resolves to nullptr: for a holder
    // that counts "nothing to watch" as alive (an event handler whose owner is not an Object),
    // so that its check is the same single compare as for a watched id. Slot 0 keeps this
    // generation, and the empty id (generation 0) never matches it.
    static const SlotId ALWAYS;

    bool empty() const { return index == 0; }
    friend bool operator==(SlotId, SlotId) = default;
};

inline constexpr SlotId SlotId::ALWAYS{0, ~uint32_t{0}};

class SlotTable {
public:
    constexpr SlotTable() = default;
    // Slots start their first life at firstGeneration (below LAST_GENERATION) instead of 0: tests
    // use this to reach the end of a slot's generations without four billion lives.
    constexpr explicit SlotTable(uint32_t firstGeneration) : _firstGeneration(firstGeneration) {}
    ~SlotTable();
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;

    // A fresh id for target (not null): a freed slot if there is one (the one freed last), else a
    // new slot.
    SlotId acquire(void* target);
    // Ends the life behind id: it and every copy of it resolve to nullptr from now on. Ignored for
    // the empty id and for an id that is not live. A slot whose next generation would be
    // LAST_GENERATION is retired instead of reused (16 bytes kept per four billion lives of one
    // slot), so that a generation never wraps around to one an old id still carries.
    void release(SlotId id);
    // The target of a live id; nullptr for the empty id and once the target was released.
    void* resolve(SlotId id) const {
        const Slot& slot = _slots[id.index];
        return slot.generation == id.generation ? slot.target : nullptr;
    }
    // Whether the target of id lives (false for the empty id, true for SlotId::ALWAYS): a slot's
    // generation matches an id only while that id's target holds the slot.
    bool alive(SlotId id) const { return _slots[id.index].generation == id.generation; }

    // Never handed out: the generation of slot 0 and of retired slots.
    static constexpr uint32_t LAST_GENERATION = SlotId::ALWAYS.generation;

    // Slots holding a target now.
    uint32_t liveCount() const { return _live; }
    // Slots ever handed out, live, free or retired.
    uint32_t slotCount() const { return _size - 1; }
    // Slots that reached their last generation and are never handed out again.
    uint32_t retiredCount() const { return _retired; }

private:
    struct Slot {
        void* target = nullptr;  // nullptr while free or retired
        uint32_t generation = 0; // of the occupant, of the next one while free, LAST_GENERATION if retired
        uint32_t nextFree = 0;   // the next free slot while this one is free; 0 ends the list
    };
    void grow();

    // Slot 0, the one the empty id reads: never given out, so that resolve needs no test of its own.
    Slot _empty{nullptr, LAST_GENERATION, 0};
    Slot* _slots = &_empty;
    uint32_t _size = 1;
    uint32_t _capacity = 1;
    uint32_t _freeHead = 0;
    uint32_t _live = 0;
    uint32_t _retired = 0;
    uint32_t _firstGeneration = 0;
};

namespace detail {
// Never destroyed: objects owned by other statics may be freed while the program exits, after
// the statics of this file would have gone. The array stays reachable from here, so leak checkers
// do not count it.
union LiveSlots {
    constexpr LiveSlots() : table() {}
    ~LiveSlots() {}
    SlotTable table;
};
inline constinit LiveSlots liveSlots;
} // namespace detail

// The table of every live node, component, tween and routine.
inline SlotTable& liveSlots() { return detail::liveSlots.table; }

} // namespace engine
