/*
 * Keeps the links in parallel arrays indexed by slot: one neighbour index per direction, and one
 * byte whose bit dir says whether that link still holds. Breaking a link clears only the bit and
 * leaves the index, so pick and linkedNeighbour test the bit first. reset sizes the arrays and has
 * to come before the calls that take a slot.
 */
#include "gameplay/BuildingLinks.h"

#include <algorithm>

void BuildingLinks::reset(size_t count) {
    std::array<uint32_t, DIRECTIONS> none;
    none.fill(NONE);
    _neighbours.assign(count, none);
    _linked.assign(count, 0);
    _marks.assign(count, 0);
    _inMap.assign(count, 1);
}

void BuildingLinks::setNeighbour(uint32_t slot, int dir, uint32_t other) {
    _neighbours[slot][static_cast<size_t>(dir)] = other;
    _linked[slot] = static_cast<uint8_t>(_linked[slot] | (1u << dir));
}

void BuildingLinks::detach(uint32_t slot) {
    const uint8_t linked = _linked[slot];
    for (int dir = 0; dir < DIRECTIONS; ++dir) {
        if (!(linked & (1u << dir))) continue;
        const uint32_t other = _neighbours[slot][static_cast<size_t>(dir)];
        // Directions pair up as 0/1, 2/3 and 4/5: for dir 2 the neighbour loses bit 3.
        _linked[other] = static_cast<uint8_t>(_linked[other] & ~(1u << opposite(dir)));
    }
}

void BuildingLinks::pick(uint32_t start, uint32_t mark, std::vector<uint32_t>& group, std::vector<uint32_t>& stack) {
    // Popping in the reverse order of pushing visits the first direction's whole group before
    // the second, exactly as the boxes' own walk does over their lists.
    stack.clear();
    stack.push_back(start);
    while (!stack.empty()) {
        const uint32_t slot = stack.back();
        stack.pop_back();
        // A slot pushed by several neighbours is taken only once.
        if (_marks[slot] >= mark) continue;
        _marks[slot] = mark;
        group.push_back(slot);
        const uint8_t linked = _linked[slot];
        for (int dir = DIRECTIONS - 1; dir >= 0; --dir) {
            if (!(linked & (1u << dir))) continue;
            const uint32_t other = _neighbours[slot][static_cast<size_t>(dir)];
            if (_marks[other] < mark) stack.push_back(other);
        }
    }
}

void BuildingLinks::clearMarks() { std::fill(_marks.begin(), _marks.end(), 0u); }
