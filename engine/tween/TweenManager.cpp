#include "engine/tween/TweenManager.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/log/Log.h"

namespace engine {

namespace {

float lerp(float a, float b, float e) { return e == 1.0f ? b : a + (b - a) * e; }

glm::vec4 lerp(const glm::vec4& a, const glm::vec4& b, float e) { return e == 1.0f ? b : a + (b - a) * e; }

// Integers interpolate in long double, which holds every int64 exactly here (64-bit mantissa)
// where a double would lose the low bits of large balances. The sum a + (b - a) * e is rounded
// to nearest, ties to even; the offset alone is rounded and a tie settled by the parity of the
// sum, so that the rounding stays exact even where a + offset has no room for the fraction.
using Wide = long double;

Wide lerpRounded(std::int64_t a, std::int64_t b, float e) {
    const Wide offset = (static_cast<Wide>(b) - static_cast<Wide>(a)) * static_cast<Wide>(e);
    Wide rounded = std::nearbyint(offset);
    const Wide below = std::floor(offset);
    if (offset - below == 0.5L) {
        const bool aOdd = (a & 1) != 0;
        const bool belowOdd = std::fmod(std::fabs(below), 2.0L) == 1.0L;
        rounded = (aOdd == belowOdd) ? below : below + 1.0L;
    }
    return static_cast<Wide>(a) + rounded;
}

// Clamped so that a back ease overshooting near the type's limits cannot wrap around.
template <class Int>
Int lerpInt(std::int64_t a, std::int64_t b, float e) {
    const Wide v = lerpRounded(a, b, e);
    if (v <= static_cast<Wide>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    if (v >= static_cast<Wide>(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(v);
}

// The eased progress at the end of leg `leg` (counted from 0): a yoyo's backward legs end at the
// start value.
float restingProgress(const TweenState& s, int leg) { return (s.loopType == LoopType::Yoyo && (leg & 1)) ? 0.0f : 1.0f; }

} // namespace

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
    // Handles read inactive from here on, so callbacks destroyed below may still call them harmlessly.
    for (const std::uint32_t slot : _order) {
        TweenState& s = slotState(slot);
        if (s.alive) {
            s.alive = false;
            liveSlots().release(s.id);
        }
    }
}

std::uint32_t TweenManager::create(std::optional<TweenGetter> getter, TweenSetter setter, float duration) {
    const bool emptySetter = std::visit([](const auto& f) { return !f; }, setter);
    const bool emptyGetter = getter && std::visit([](const auto& f) { return !f; }, *getter);
    if (emptySetter || emptyGetter) {
        Log::error(emptySetter ? "Tween: empty setter, tween not created" : "Tween: empty getter, tween not created");
        return NO_SLOT;
    }
    if (!(duration >= 0.0f) || std::isinf(duration)) {
        Log::error("Tween: invalid duration " + std::to_string(duration) + ", using 0");
        duration = 0.0f;
    }

    std::uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = _slotCount++;
        if ((slot >> CHUNK_BITS) >= _chunks.size()) {
            _chunks.push_back(std::make_unique<TweenState[]>(CHUNK_SIZE));
        }
    }
    TweenState& s = slotState(slot);
    s = TweenState{};
    s.id = liveSlots().acquire(&s);
    s.manager = this;
    s.alive = true;
    s.kind = static_cast<TweenKind>(setter.index());
    s.duration = duration;
    s.setter = std::move(setter);
    if (getter) {
        s.readsStart = true;
        s.getter = std::move(*getter);
    }
    _order.push_back(slot);
    ++_activeCount;
    return slot;
}

void TweenManager::update(float dt) {
    if (_updating) {
        Log::error("TweenManager: update called from inside a tween callback, ignored");
        return;
    }
    const double step = dt > 0.0f ? static_cast<double>(dt) : 0.0;
    _updating = true;
    // Only the tweens that existed when the update began; _order may grow (and move) meanwhile.
    const std::size_t count = _order.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenState& s = slotState(_order[i]);
        if (s.alive) {
            advance(s, step);
        }
    }
    _updating = false;
    compact();
}

void TweenManager::advance(TweenState& s, double dt) {
    if (s.hasTarget && !s.target) {
        die(s);
        return;
    }
    if (!s.started) {
        if (dt < s.delayLeft) {
            s.delayLeft -= static_cast<float>(dt);
            return;
        }
        // The part of the step beyond the delay already counts for the tween.
        dt -= s.delayLeft;
        s.delayLeft = 0.0f;
        start(s);
        if (!s.alive) {
            return;
        }
    }

    const bool endless = s.loops < 0;
    double legsDone = 0.0; // legs finished during this step
    if (s.duration > 0.0f) {
        const double d = s.duration;
        double t = s.legElapsed + dt;
        if (t >= d) {
            legsDone = std::floor(t / d);
            t -= legsDone * d;
            // Keep the remainder in [0, d) against rounding at leg boundaries.
            if (t < 0.0) {
                legsDone -= 1.0;
                t += d;
            } else if (t >= d) {
                legsDone += 1.0;
                t -= d;
            }
        }
        s.legElapsed = t;
    } else {
        // Zero-length legs: a finite tween passes all of them at once; an endless one passes one
        // leg per step.
        legsDone = endless ? 1.0 : static_cast<double>(s.loops - s.leg);
        s.legElapsed = 0.0;
    }

    if (!endless && static_cast<double>(s.leg) + legsDone >= static_cast<double>(s.loops)) {
        finish(s, true);
        return;
    }
    if (endless) {
        // Only the parity of the leg matters, and the count must not overflow in a long session.
        s.leg = (s.leg + static_cast<int>(std::fmod(legsDone, 2.0))) & 1;
    } else {
        s.leg += static_cast<int>(legsDone);
    }

    if (s.duration <= 0.0f) {
        // Endless and zero-length: show the end of the leg just passed (a yoyo alternates).
        write(s, restingProgress(s, s.leg ^ 1));
        return;
    }
    float progress = static_cast<float>(s.legElapsed / static_cast<double>(s.duration));
    if (s.loopType == LoopType::Yoyo && (s.leg & 1)) {
        progress = 1.0f - progress; // a backward leg plays the forward one in reverse
    }
    write(s, ease(s.ease, progress));
}

void TweenManager::start(TweenState& s) {
    s.started = true;
    if (!s.readsStart) {
        return;
    }
    switch (s.kind) {
    case TweenKind::Float: s.fromF = glm::vec4(std::get<0>(s.getter)(), 0.0f, 0.0f, 0.0f); break;
    case TweenKind::Int: s.fromI = std::get<1>(s.getter)(); break;
    case TweenKind::Int64: s.fromI = std::get<2>(s.getter)(); break;
    case TweenKind::Vec2: s.fromF = glm::vec4(std::get<3>(s.getter)(), 0.0f, 0.0f); break;
    case TweenKind::Vec3: s.fromF = glm::vec4(std::get<4>(s.getter)(), 0.0f); break;
    case TweenKind::Vec4: s.fromF = std::get<5>(s.getter)(); break;
    }
}

void TweenManager::write(TweenState& s, float e) {
    switch (s.kind) {
    case TweenKind::Float: (*std::get_if<0>(&s.setter))(lerp(s.fromF.x, s.toF.x, e)); break;
    case TweenKind::Int: (*std::get_if<1>(&s.setter))(lerpInt<int>(s.fromI, s.toI, e)); break;
    case TweenKind::Int64: (*std::get_if<2>(&s.setter))(lerpInt<std::int64_t>(s.fromI, s.toI, e)); break;
    case TweenKind::Vec2: (*std::get_if<3>(&s.setter))(glm::vec2(lerp(s.fromF, s.toF, e))); break;
    case TweenKind::Vec3: (*std::get_if<4>(&s.setter))(glm::vec3(lerp(s.fromF, s.toF, e))); break;
    case TweenKind::Vec4: (*std::get_if<5>(&s.setter))(lerp(s.fromF, s.toF, e)); break;
    }
    if (s.alive && s.onUpdate) {
        // Moved out while it runs, so that the callback may replace itself through the handle,
        // and a kill(true) from inside it does not call it again recursively.
        std::function<void()> callback = std::move(s.onUpdate);
        s.onUpdate = nullptr;
        callback();
        if (!s.onUpdate) {
            s.onUpdate = std::move(callback);
        }
    }
}

void TweenManager::finish(TweenState& s, bool complete) {
    if (!s.alive) {
        return;
    }
    if (!complete || (s.hasTarget && !s.target)) {
        die(s);
        return;
    }
    if (!s.started) {
        s.delayLeft = 0.0f;
        start(s);
        if (!s.alive) {
            return;
        }
    }
    // A finite tween ends after its last leg; an endless one at the end of the running leg.
    write(s, restingProgress(s, s.loops < 0 ? s.leg : s.loops - 1));
    if (!s.alive) {
        return; // killed from its own onUpdate
    }
    die(s);
    // Called from a local: the dead state's callbacks are released by the next compaction.
    if (std::function<void()> callback = std::move(s.onComplete)) {
        callback();
    }
}

void TweenManager::die(TweenState& s) {
    s.alive = false;
    liveSlots().release(s.id);
    --_activeCount;
}

void TweenManager::killTweensOf(const Object* target, bool complete) {
    if (!target) {
        return;
    }
    // Tweens created by the completion callbacks below are left alone.
    const std::size_t count = _order.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenState& s = slotState(_order[i]);
        if (s.alive && s.hasTarget && s.target.get() == target) {
            finish(s, complete);
        }
    }
}

void TweenManager::compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _order.size(); ++i) {
        const std::uint32_t slot = _order[i];
        if (slotState(slot).alive) {
            _order[kept++] = slot;
        } else {
            _reclaim.push_back(slot);
        }
    }
    _order.resize(kept);
    // Released after the order is consistent again: destroying a callback's captures may run
    // code that creates or kills tweens.
    for (const std::uint32_t slot : _reclaim) {
        TweenState& s = slotState(slot);
        s.setter = TweenSetter{};
        s.getter = TweenGetter{};
        s.onUpdate = nullptr;
        s.onComplete = nullptr;
        s.target.reset();
    }
    _free.insert(_free.end(), _reclaim.begin(), _reclaim.end());
    _reclaim.clear();
}

} // namespace engine
