// LinkedBoxList: a box's list of the face neighbours it is still attached to (BuildingBox::
// linkedBoxes). A box has six faces, so the list holds at most six boxes, and it holds them in
// the box itself: a break detaches the box from the lists of its neighbours, and a collapse
// breaks thousands of boxes in one call, each of them touching its neighbours' lists. Kept in
// the neighbour, a list is reached without a second trip to memory for its contents.
//
// Reads like the std::vector it stands for (size, indexing, iteration both ways); erase
// removes a box wherever it is listed and keeps the order of the rest.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>

class BuildingBox;

class LinkedBoxList {
public:
    static constexpr size_t CAPACITY = 6;

    using value_type = BuildingBox*;
    using iterator = BuildingBox**;
    using const_iterator = BuildingBox* const*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    BuildingBox* operator[](size_t i) const { return _boxes[i]; }

    // A box has six neighbours at most; a seventh is a programming error and is not kept.
    void push_back(BuildingBox* box) {
        assert(_count < CAPACITY && "a box has six faces");
        if (_count < CAPACITY) _boxes[_count++] = box;
    }
    void clear() { _count = 0; }
    // Removes every entry of box; the rest keep their order.
    void erase(const BuildingBox* box) {
        uint8_t out = 0;
        for (uint8_t i = 0; i < _count; ++i)
            if (_boxes[i] != box) _boxes[out++] = _boxes[i];
        _count = out;
    }

    iterator begin() { return _boxes.data(); }
    iterator end() { return _boxes.data() + _count; }
    const_iterator begin() const { return _boxes.data(); }
    const_iterator end() const { return _boxes.data() + _count; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

private:
    uint8_t _count = 0;
    std::array<BuildingBox*, CAPACITY> _boxes{};
};
