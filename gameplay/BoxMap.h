// BoxMap: the level scene's map from a grid position to a box (the standing boxes, the ground
// boxes, a connected group, the boxes the hammer head carries). Keys are compared exactly, all
// three components equal, as grid positions are. Iteration follows insertion order, minus what
// was removed: the collapse walks the ground boxes and the standing boxes in the order the level
// build entered them, and a connected group in the order it was found.
//
// The collapse walks and breaks tens of thousands of boxes in one call, so the index is an
// open-addressing table (no allocation per entry, one probe in the common case) over the
// entries kept in insertion order.
//
// The boxes are not owned. They are children of the building body and live as long as the level
// scene, as do the controller and the hammer that keep these maps; the controller never destroys
// a box (it reuses them from level to level), so raw pointers are safe here and keep the maps of a
// 30,000-box building small and cheap to rebuild.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

class BuildingBox;

class BoxMap {
public:
    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    bool contains(const glm::vec3& key) const { return find(key) != NONE; }
    // The box under key, or nullptr.
    BuildingBox* get(const glm::vec3& key) const;
    // Adds key -> box when key is new (returns true); an existing entry is left as it is.
    bool add(const glm::vec3& key, BuildingBox* box);
    // Removes the entry of key; false when there was none.
    bool remove(const glm::vec3& key);
    // The same for a caller that knows where the entry stands: hint is its place in insertion
    // order (the n-th add), which holds until the map is compacted (after half its entries
    // have gone) or cleared. A wrong hint costs only the lookup it would have saved.
    bool remove(const glm::vec3& key, size_t hint);
    void clear();
    void reserve(size_t count);

    // Calls fn(key, box) for every entry in insertion order. fn must not change the map.
    template <class F>
    void forEach(F&& fn) const {
        for (const Slot& s : _slots)
            if (s.box) fn(s.key, s.box);
    }
    // The boxes in insertion order: a snapshot that stays valid while the map changes.
    std::vector<BuildingBox*> values() const;

private:
    static constexpr uint32_t NONE = ~0u;
    // Index cells: EMPTY, TOMB (removed) or a slot index. A cell whose slot was removed by
    // hint still points at it and counts as a TOMB.
    static constexpr uint32_t EMPTY = ~0u;
    static constexpr uint32_t TOMB = ~0u - 1;

    struct Slot {
        glm::vec3 key;
        BuildingBox* box; // nullptr once removed
    };

    static uint64_t hashOf(const glm::vec3& k);
    // The index cell that holds key, or NONE.
    uint32_t find(const glm::vec3& key) const;
    void rehash(size_t cells);
    void compact();
    void entryRemoved();

    std::vector<Slot> _slots;
    std::vector<uint32_t> _cells;
    size_t _count = 0;
    // Cells that are not EMPTY (live or TOMB): what the load factor counts.
    size_t _used = 0;
    size_t _removed = 0;
};
