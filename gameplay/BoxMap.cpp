#include "gameplay/BoxMap.h"

#include "engine/text/NumberChars.h"

namespace {

uint64_t bitsOf(float f) {
    // 0 and -0 compare equal, so they must hash alike.
    if (f == 0.0f) f = 0.0f;
    return engine::floatBits(f);
}

} // namespace

uint64_t BoxMap::hashOf(const glm::vec3& k) {
    uint64_t h = bitsOf(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= bitsOf(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= bitsOf(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h ^ (h >> 31);
}

uint32_t BoxMap::find(const glm::vec3& key) const {
    if (_cells.empty()) return NONE;
    const size_t mask = _cells.size() - 1;
    for (size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
        const uint32_t c = _cells[i];
        if (c == EMPTY) return NONE;
        if (c != TOMB && _slots[c].box && _slots[c].key == key) return static_cast<uint32_t>(i);
    }
}

BuildingBox* BoxMap::get(const glm::vec3& key) const {
    const uint32_t cell = find(key);
    return cell == NONE ? nullptr : _slots[_cells[cell]].box;
}

bool BoxMap::add(const glm::vec3& key, BuildingBox* box) {
    // At most half full, so that probes stay short.
    if ((_used + 1) * 2 > _cells.size()) rehash(std::max<size_t>(16, (_count + 1) * 4));
    const size_t mask = _cells.size() - 1;
    size_t tomb = SIZE_MAX;
    size_t i = hashOf(key) & mask;
    for (;; i = (i + 1) & mask) {
        const uint32_t c = _cells[i];
        if (c == EMPTY) break;
        if (c == TOMB || !_slots[c].box) {
            if (tomb == SIZE_MAX) tomb = i;
        } else if (_slots[c].key == key) {
            return false;
        }
    }
    if (tomb != SIZE_MAX) {
        i = tomb;
    } else {
        ++_used;
    }
    _cells[i] = static_cast<uint32_t>(_slots.size());
    _slots.push_back({key, box});
    ++_count;
    return true;
}

bool BoxMap::remove(const glm::vec3& key) {
    const uint32_t cell = find(key);
    if (cell == NONE) return false;
    _slots[_cells[cell]].box = nullptr;
    _cells[cell] = TOMB;
    entryRemoved();
    return true;
}

bool BoxMap::remove(const glm::vec3& key, size_t hint) {
    // The collapse removes thousands of boxes in a row: going straight to the entry saves the
    // index lookup, a cache miss each. The index cell is left pointing at the emptied entry.
    if (hint >= _slots.size() || !_slots[hint].box || !(_slots[hint].key == key)) return remove(key);
    _slots[hint].box = nullptr;
    entryRemoved();
    return true;
}

void BoxMap::entryRemoved() {
    --_count;
    // Keeps iteration proportional to what is left once most of a building has broken.
    if (++_removed > 64 && _removed * 2 > _slots.size()) compact();
}

void BoxMap::clear() {
    // A map cleared again and again (one connected group after another) keeps its large table:
    // empty just the cells in use when that is cheaper than the whole table.
    if (_used == _count && _count * 8 < _cells.size()) {
        const size_t mask = _cells.size() - 1;
        for (size_t s = 0; s < _slots.size(); ++s) {
            // Cells emptied before may lie on this entry's probe path: look for its own index.
            size_t i = hashOf(_slots[s].key) & mask;
            while (_cells[i] != s) i = (i + 1) & mask;
            _cells[i] = EMPTY;
        }
    } else {
        std::fill(_cells.begin(), _cells.end(), EMPTY);
    }
    _slots.clear();
    _count = 0;
    _used = 0;
    _removed = 0;
}

void BoxMap::reserve(size_t count) {
    _slots.reserve(count);
    if (count * 2 > _cells.size()) rehash(count * 2);
}

std::vector<BuildingBox*> BoxMap::values() const {
    std::vector<BuildingBox*> result;
    result.reserve(_count);
    for (const Slot& s : _slots)
        if (s.box) result.push_back(s.box);
    return result;
}

void BoxMap::rehash(size_t cells) {
    size_t n = 16;
    while (n < cells) n *= 2;
    _cells.assign(n, EMPTY);
    _used = 0;
    const size_t mask = n - 1;
    for (size_t s = 0; s < _slots.size(); ++s) {
        if (!_slots[s].box) continue;
        size_t i = hashOf(_slots[s].key) & mask;
        while (_cells[i] != EMPTY) i = (i + 1) & mask;
        _cells[i] = static_cast<uint32_t>(s);
        ++_used;
    }
}

void BoxMap::compact() {
    size_t out = 0;
    for (const Slot& s : _slots)
        if (s.box) _slots[out++] = s;
    _slots.resize(out);
    _removed = 0;
    rehash(std::max<size_t>(16, _cells.size()));
}
