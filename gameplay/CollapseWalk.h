// CollapseWalk: finds what of a building lost its hold on the ground. It keeps exactly the
// standing boxes that hang together, through shared faces, with a ground box in a group of at
// least minCount boxes; every other standing box falls. The falls come in a fixed order: each
// ground box in build order starts a group unless an earlier group took it in, and a group too
// small falls whole in walk order (BuildingLinks::pick); then every standing box outside the
// kept groups falls in build order.
//
// It walks the building's compact links (BuildingLinks), marking the slots it reaches rather
// than collecting boxes in maps; a collapse can take tens of thousands of boxes in one walk.
// Owned by the level controller, which runs it on "HAMMER_BALANCE" and breaks what falls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class BuildingBox;
class BuildingLinks;

class CollapseWalk {
public:
    // Called once for every box that falls, with its slot. It must take the slot out of the
    // standing boxes (links.setInMap(slot, false)), as the controller's break of the box does;
    // a slot left in them falls again in the walk's second part.
    using Fall = std::function<void(uint32_t slot)>;

    // Walks the building whose boxes by slot are boxes (box i in slot i of links), whose ground
    // boxes are groundSlots in build order; the standing boxes are the slots in links' map.
    void run(BuildingLinks& links, const std::vector<BuildingBox*>& boxes, const std::vector<uint32_t>& groundSlots,
             int32_t minCount, const Fall& fall);

private:
    // The mark of the last walk, one group and the walk's stack, kept between walks.
    uint32_t _groupMark = 0;
    std::vector<uint32_t> _group;
    std::vector<uint32_t> _groupStack;
};
