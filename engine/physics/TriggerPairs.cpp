/*
 * Sorts the overlapping pairs of a step and compares them with those of the last by two set
 * differences: new without old gives the enters, old without new the exits.
 */
#include "engine/physics/TriggerPairs.h"

#include <algorithm>
#include <iterator>

namespace engine {

void TriggerPairs::add(ColliderId a, uint64_t orderA, ColliderId b, uint64_t orderB) {
    if (orderA > orderB) {
        std::swap(a, b);
        std::swap(orderA, orderB);
    }
    _newPairs.push_back({a, b, orderA, orderB});
}

void TriggerPairs::finish() {
    // Sorting puts repeats side by side for unique and meets set_difference's need for sorted
    // input; _pairs is sorted already, having been _newPairs earlier.
    std::sort(_newPairs.begin(), _newPairs.end());
    _newPairs.erase(std::unique(_newPairs.begin(), _newPairs.end()), _newPairs.end());
    _events.clear();
    _changed.clear();
    std::set_difference(_newPairs.begin(), _newPairs.end(), _pairs.begin(), _pairs.end(), std::back_inserter(_changed));
    for (const Pair& p : _changed) _events.push_back({p.a, p.b, true});
    _changed.clear();
    std::set_difference(_pairs.begin(), _pairs.end(), _newPairs.begin(), _newPairs.end(), std::back_inserter(_changed));
    for (const Pair& p : _changed) _events.push_back({p.a, p.b, false});
    _pairs.swap(_newPairs);
    _newPairs.clear();
}

void TriggerPairs::forget(ColliderId collider) {
    std::erase_if(_pairs, [collider](const Pair& p) { return p.a == collider || p.b == collider; });
}

} // namespace engine
