/*
 * Hands out slots from a free list threaded through nextFree, last freed first, and extends the
 * array only when that list is empty. A slot's generation moves on at release, not at acquire, so
 * old ids stop matching at once.
 */
#include "engine/scene/SlotTable.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace engine {

SlotTable::~SlotTable() {
    if (_slots != &_empty) delete[] _slots;
}

SlotId SlotTable::acquire(void* target) {
    assert(target && "SlotTable::acquire: a slot needs a target");
    assert(_firstGeneration < LAST_GENERATION && "SlotTable: the first generation must leave room for a life");
    uint32_t index = _freeHead;
    if (index != 0) {
        _freeHead = _slots[index].nextFree;
    } else {
        if (_size == _capacity) grow();
        index = _size++;
        _slots[index].generation = _firstGeneration;
    }
    Slot& slot = _slots[index];
    slot.target = target;
    slot.nextFree = 0;
    ++_live;
    return {index, slot.generation};
}

void SlotTable::release(SlotId id) {
    if (id.index == 0 || id.index >= _size) return;
    Slot& slot = _slots[id.index];
    if (!slot.target || slot.generation != id.generation) return;
    slot.target = nullptr;
    --_live;
    // A slot released at generation 4 holds 5 for its next occupant; one that reaches
    // LAST_GENERATION never joins the free list.
    if (++slot.generation == LAST_GENERATION) {
        ++_retired;
        return;
    }
    slot.nextFree = _freeHead;
    _freeHead = id.index;
}

void SlotTable::grow() {
    assert(_capacity < std::numeric_limits<uint32_t>::max() / 2 && "SlotTable: out of slot indices");
    const uint32_t capacity = std::max<uint32_t>(1024, _capacity * 2);
    Slot* slots = new Slot[capacity];
    // Slot 0 is copied along, so the empty id still resolves to nullptr.
    std::copy(_slots, _slots + _size, slots);
    if (_slots != &_empty) delete[] _slots;
    _slots = slots;
    _capacity = capacity;
}

} // namespace engine
