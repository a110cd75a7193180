#include "gameplay/CollapseWalk.h"

#include <limits>

#include "gameplay/BuildingBox.h"
#include "gameplay/BuildingLinks.h"

void CollapseWalk::run(BuildingLinks& links, const std::vector<BuildingBox*>& boxes,
                       const std::vector<uint32_t>& groundSlots, int32_t minCount, const Fall& fall) {
    // `grouped` marks a slot of a group found in this walk, `kept` one of a group that stays
    // up. Groups are whole connected parts, so a slot one group reached is never reached by
    // another.
    if (_groupMark > std::numeric_limits<uint32_t>::max() - 2) {
        // Two billion collapses later: the marks start again from a clean slate.
        _groupMark = 0;
        links.clearMarks();
    }
    const uint32_t grouped = ++_groupMark;
    const uint32_t kept = ++_groupMark;

    // Every ground box in build order starts a group unless an earlier group took it in. The
    // ground boxes still standing are the ground slots still in the map.
    for (uint32_t start : groundSlots) {
        if (!links.inMap(start) || links.mark(start) >= grouped || !boxes[start]->isStanding()) continue;
        _group.clear();
        links.pick(start, grouped, _group, _groupStack);
        if (static_cast<int32_t>(_group.size()) < minCount) {
            for (uint32_t slot : _group) fall(slot);
        } else {
            for (uint32_t slot : _group) links.setMark(slot, kept);
        }
    }
    // Then every standing box outside the kept groups, in build order. Each break reaches into
    // the lists of the box's neighbours, which lie a layer of the building away in memory: they
    // are asked for a few boxes ahead, so that the breaks do not wait on them one by one.
    const auto falls = [&links, kept](uint32_t slot) { return links.inMap(slot) && links.mark(slot) != kept; };
    constexpr uint32_t AHEAD = 8;
    const auto count = static_cast<uint32_t>(links.size());
    for (uint32_t slot = 0; slot < count; ++slot) {
        if (const uint32_t next = slot + AHEAD; next < count && falls(next)) {
            __builtin_prefetch(boxes[next]);
            for (int dir = 0; dir < BuildingLinks::DIRECTIONS; ++dir)
                if (const uint32_t other = links.linkedNeighbour(next, dir); other != BuildingLinks::NONE) {
                    // A list may straddle two cache lines.
                    const auto* list = reinterpret_cast<const char*>(&boxes[other]->linkedBoxes);
                    __builtin_prefetch(list);
                    __builtin_prefetch(list + sizeof(LinkedBoxList) - 1);
                }
        }
        if (falls(slot)) fall(slot);
    }
}
