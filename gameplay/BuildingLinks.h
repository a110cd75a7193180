// BuildingLinks: the face links of a building's boxes in compact form, kept beside the boxes'
// own linkedBoxes lists by the building's assembly. A collapse walks connected groups of tens of
// thousands of boxes; through the boxes themselves every step of that walk lands on another
// scattered component, here it reads a few bytes of arrays that lie together. Each placed box
// has a slot (its index in the build); a box that breaks detaches its slot here as it detaches
// itself from its neighbours' lists, so both always describe the same links.
//
// Owned by BuildingAssembly and rebuilt with each building; the collapse walk reads it. Boxes
// point at it only while they are part of that building.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class BuildingLinks {
public:
    static constexpr uint32_t NONE = ~0u;
    // Directions in the order of the boxes' lists: up, down, left, right, forward, back.
    static constexpr int DIRECTIONS = 6;

    // count slots without neighbours, unmarked, all in the map.
    void reset(size_t count);
    size_t size() const { return _linked.size(); }
    // At build time: slot's neighbour in direction dir is other (linked).
    void setNeighbour(uint32_t slot, int dir, uint32_t other);
    // The box in slot broke: it leaves the links of the neighbours it is still linked to; its
    // own links stay as they are (a broken box keeps its list).
    void detach(uint32_t slot);
    // Appends to group every slot reachable from start through links, depth first in
    // direction order (pre-order), skipping and stopping at slots whose mark is mark or more;
    // every slot reached gets mark. stack is the caller's work space.
    void pick(uint32_t start, uint32_t mark, std::vector<uint32_t>& group, std::vector<uint32_t>& stack);
    // The neighbour slot is still linked to in direction dir, or NONE.
    uint32_t linkedNeighbour(uint32_t slot, int dir) const {
        return (_linked[slot] & (1u << dir)) ? _neighbours[slot][static_cast<size_t>(dir)] : NONE;
    }
    uint32_t mark(uint32_t slot) const { return _marks[slot]; }
    void setMark(uint32_t slot, uint32_t mark) { _marks[slot] = mark; }
    // Sets every mark back to 0.
    void clearMarks();
    // Whether the slot's box is still one of the standing boxes the controller keeps.
    bool inMap(uint32_t slot) const { return _inMap[slot] != 0; }
    void setInMap(uint32_t slot, bool in) { _inMap[slot] = in ? 1 : 0; }

private:
    static constexpr int opposite(int dir) { return dir ^ 1; }

    std::vector<std::array<uint32_t, DIRECTIONS>> _neighbours;
    // Bit dir: still linked to the neighbour in that direction.
    std::vector<uint8_t> _linked;
    std::vector<uint32_t> _marks;
    std::vector<uint8_t> _inMap;
};
