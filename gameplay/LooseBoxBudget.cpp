#include "gameplay/LooseBoxBudget.h"

#include <algorithm>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "gameplay/BuildingBox.h"

using List = BuildingBox::BudgetList;

bool LooseBoxBudget::current(const Entry& e) const { return e.box->_budgetTicket == e.ticket; }

void LooseBoxBudget::enter(BuildingBox& box, int list) {
    forget(box);
    Entry e{&box, box._budgetTicket, 0, engine::Time::time(), 0.0f};
    switch (static_cast<List>(list)) {
    case List::Pending:
        _pending.push_back(e);
        _pendingSorted = false;
        ++_pendingCount;
        break;
    case List::Active:
        _active.push_back(e);
        ++_activeCount;
        break;
    case List::Frozen:
        _frozen.push_back(e);
        ++_frozenCount;
        break;
    case List::None: return;
    }
    box._budgetList = static_cast<List>(list);
}

void LooseBoxBudget::onBroken(BuildingBox& box) {
    if (holdReleases)
        enter(box, static_cast<int>(List::Pending));
    else
        releaseNow(box);
}

void LooseBoxBudget::releaseNow(BuildingBox& box) {
    box.release();
    enter(box, static_cast<int>(List::Active));
}

void LooseBoxBudget::forget(BuildingBox& box) {
    switch (box._budgetList) {
    case List::Pending: --_pendingCount; break;
    case List::Active: --_activeCount; break;
    case List::Frozen: --_frozenCount; break;
    case List::None: return;
    }
    box._budgetList = List::None;
    // The entry left behind in its list no longer matches and is dropped when next met.
    ++box._budgetTicket;
}

void LooseBoxBudget::clear() {
    for (auto* list : {&_pending, &_active})
        for (Entry& e : *list)
            if (current(e)) forget(*e.box);
    for (Entry& e : _frozen)
        if (current(e)) forget(*e.box);
    _pending.clear();
    _active.clear();
    _frozen.clear();
    _activeCount = _frozenCount = _pendingCount = 0;
    _recycledCount = 0;
}

void LooseBoxBudget::releaseAll() {
    std::vector<Entry> pending = std::move(_pending);
    _pending.clear();
    for (Entry& e : pending)
        if (current(e)) releaseNow(*e.box);
}

void LooseBoxBudget::fixedUpdate() {
    settleActive();
    releasePending();
    while (_activeCount + _frozenCount > maxLoose && _frozenCount > 0) recycleOldest();
}

void LooseBoxBudget::settleActive() {
    const float now = engine::Time::time();
    const float slow2 = settleSpeed * settleSpeed;
    const float spin2 = settleSpin * settleSpin;
    size_t out = 0;
    for (size_t i = 0; i < _active.size(); ++i) {
        Entry e = _active[i];
        if (!current(e)) continue;
        engine::Rigidbody* rb = e.box->rigidbody();
        bool settled = !rb || rb->isSleeping() || now - e.since > maxActiveSeconds;
        if (!settled) {
            const glm::vec3 v = rb->velocity();
            const glm::vec3 w = rb->angularVelocity();
            e.slowSteps = (glm::dot(v, v) < slow2 && glm::dot(w, w) < spin2) ? e.slowSteps + 1 : 0;
            settled = e.slowSteps >= settleSteps;
        }
        if (settled) {
            freezeNow(e);
            continue;
        }
        _active[out++] = e;
    }
    _active.resize(out);
}

void LooseBoxBudget::freezeNow(Entry& e) {
    BuildingBox& box = *e.box;
    --_activeCount;
    box._budgetList = List::None;
    box.freeze();
    box._budgetList = List::Frozen;
    _frozen.push_back({&box, box._budgetTicket, 0, engine::Time::time(), box.node()->position().y});
    ++_frozenCount;
}

void LooseBoxBudget::releasePending() {
    if (_pending.empty()) return;
    if (!_pendingSorted) {
        // Lowest first: what a part stands on falls before what it carries. Taken from the back.
        // Each box's height is worked out once, not at every comparison: a collapse holds back
        // thousands of boxes, and a world position is a walk up the node's parents.
        for (Entry& e : _pending) e.height = e.box->node()->position().y;
        std::stable_sort(_pending.begin(), _pending.end(),
                         [](const Entry& a, const Entry& b) { return a.height > b.height; });
        _pendingSorted = true;
    }
    int budget = std::min(releasePerStep, maxActive - _activeCount);
    while (budget > 0 && !_pending.empty()) {
        Entry e = _pending.back();
        _pending.pop_back();
        if (!current(e)) continue;
        --_pendingCount;
        e.box->_budgetList = List::None;
        releaseNow(*e.box);
        --budget;
    }
}

void LooseBoxBudget::recycleOldest() {
    while (!_frozen.empty()) {
        Entry e = _frozen.front();
        _frozen.pop_front();
        if (!current(e)) continue;
        recycle(*e.box);
        return;
    }
}

void LooseBoxBudget::recycle(BuildingBox& box) {
    ++_recycledCount;
    MrEvent::GetInstance()->dispatch<BuildingBox>(GameEvent::BOX_RECYCLE, box);
    box.resetBox();
    box.node()->setActive(false);
}

void LooseBoxBudget::update() { sinkSettled(); }

void LooseBoxBudget::sinkSettled() {
    if (sinkSeconds <= 0.0f) return;
    const float now = engine::Time::time();
    // The frozen list is in the order the boxes came to rest: the boxes that have sunk all the
    // way are at its front, those still lying still at its back.
    while (!_frozen.empty()) {
        const Entry e = _frozen.front();
        if (current(e) && now - e.since < sinkDelay + sinkSeconds) break;
        _frozen.pop_front();
        // Its listeners may break boxes, which enter the other lists, never this one.
        if (current(e)) recycle(*e.box);
    }
    for (const Entry& e : _frozen) {
        const float t = (now - e.since - sinkDelay) / sinkSeconds;
        if (t < 0.0f) break;
        if (!current(e)) continue;
        engine::Node* n = e.box->node();
        glm::vec3 p = n->position();
        // Slowly at first, as if the ground gave way under it.
        p.y = e.height - sinkDepth * t * t;
        n->setPosition(p);
    }
}
