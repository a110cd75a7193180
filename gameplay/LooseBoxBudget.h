// LooseBoxBudget: keeps the physics of a building's debris inside the frame budget. Loose boxes
// are the cost of the physics step (about 15 ms for 1,000 moving boxes on one core here), and a
// collapse can loosen thousands at once. The budget sits on the building body node; every box
// that breaks hands itself over, and each physics step the budget
//   - freezes loose boxes that have settled (slow for settleSteps steps, asleep, or moving for
//     longer than maxActiveSeconds): kinematic where they lie, still loose and solid, so that
//     debris can pile on them but they cost the solver nothing and never wake each other up;
//   - lets boxes go that it holds back (see holdReleases), lowest first, as long as fewer than
//     maxActive boxes move, at most releasePerStep in one step: a large collapse then crumbles
//     from the bottom over a second or two instead of stalling a frame;
//   - recycles the oldest frozen boxes once more than maxLoose boxes are loose at all.
// Each frame it also lets settled debris leave play: a frozen box lies still for sinkDelay
// seconds, then sinks sinkDepth into whatever it rests on over sinkSeconds and is recycled the
// way a recycle volume does it ("BOX_RECYCLE", reset, hidden). Rubble then never piles up around
// what still stands, and the next aim sees the building rather than a heap.
// Breaks do not wait for it: a box counts as broken (events, hit points, keys) the moment it
// breaks; only its fall may start a little later. Boxes the hammer or the chain break always
// fall at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/scene/Component.h"

class BuildingBox;

class LooseBoxBudget : public engine::Component {
public:
    // Moving loose boxes beyond which held-back boxes wait.
    int maxActive = 500;
    // Loose boxes (moving and frozen) beyond which the oldest frozen ones are recycled.
    int maxLoose = 2500;
    // Held-back boxes let go in one physics step at most.
    int releasePerStep = 150;
    // A box slower than these (units/s, radians/s) for settleSteps steps has settled.
    float settleSpeed = 0.35f;
    float settleSpin = 0.7f;
    int settleSteps = 8;
    // A box still moving after this long is frozen anyway (it has long landed somewhere).
    float maxActiveSeconds = 6.0f;
    // Settled debris: seconds it lies still, seconds it takes to sink, and how far it sinks
    // (world units; a unit box lying on a face or an edge is under the surface after 1.5).
    // sinkSeconds 0 or less keeps frozen boxes until maxLoose makes room.
    float sinkDelay = 0.6f;
    float sinkSeconds = 0.8f;
    float sinkDepth = 1.5f;

    // While set, broken boxes wait to be let go by the budget (the collapse sets it).
    bool holdReleases = false;

    // A box just broke: let it go now, or hold it back while holdReleases is set.
    void onBroken(BuildingBox& box);
    // The box is standing again (reset, recycled): drop it from the lists.
    void forget(BuildingBox& box);
    // Forgets every box (the level is rebuilt).
    void clear();
    // Lets every held-back box go now.
    void releaseAll();

    void fixedUpdate() override;
    // Sinks settled debris, once per rendered frame so that it goes down smoothly.
    void update() override;

    int activeCount() const { return _activeCount; }
    // Frozen boxes, those lying still and those sinking.
    int frozenCount() const { return _frozenCount; }
    int pendingCount() const { return _pendingCount; }
    // Boxes the budget took out of play since the last clear: sunk, or beyond maxLoose.
    int recycledCount() const { return _recycledCount; }

private:
    struct Entry {
        BuildingBox* box;
        uint32_t ticket;
        int slowSteps;
        float since;
        // World height: for sorting the held-back boxes; where a frozen one came to rest.
        float height;
    };

    bool current(const Entry& e) const;
    void enter(BuildingBox& box, int list);
    void releaseNow(BuildingBox& box);
    void freezeNow(Entry& e);
    void recycleOldest();
    // Out of play the way a recycle volume does it, so that the hammer, which may still count
    // the box as carried, hears of it.
    void recycle(BuildingBox& box);
    void settleActive();
    void releasePending();
    void sinkSettled();

    std::vector<Entry> _pending;
    bool _pendingSorted = true;
    std::vector<Entry> _active;
    std::deque<Entry> _frozen;
    int _activeCount = 0;
    int _frozenCount = 0;
    int _pendingCount = 0;
    int _recycledCount = 0;
};
