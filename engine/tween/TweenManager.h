// TweenManager: owns every running tween and advances them by game time. The frame loop owns
// one and calls update() once per frame, after the routines; all setters and callbacks run from
// inside update() (or kill(true)), on the main thread.
//
//   manager.to<float>([&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.5f)
//       .setEase(Ease::InOutBack).setLoops(-1, LoopType::Yoyo).setTarget(node);
//
// Timing: a tween first writes in the update after its creation, advanced by that update's dt;
// tweens created during an update (inside callbacks) start advancing from the next one; tweens
// killed during an update are not advanced again. A tween of duration 0 completes at its first
// step. Tweens that complete in the same update complete in creation order.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, int> || std::same_as<T, std::int64_t> ||
    std::same_as<T, glm::vec2> || std::same_as<T, glm::vec3> || std::same_as<T, glm::vec4>;

class TweenManager {
public:
    TweenManager();
    // Drops every tween without calling anything; handles to them read inactive.
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Tweens a value from wherever the getter says it is when the tween starts (after its delay)
    // to endValue in duration seconds. T is taken from endValue: write 1.0f for a float,
    // std::int64_t{n} for a 64-bit integer. Integers are rounded to nearest (ties to even) from the
    // interpolated value. An empty getter or setter is logged and gives an inactive handle.
    template <TweenValue T>
    Tween to(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter,
             T endValue, float duration) {
        return add(TweenGetter(std::move(getter)), TweenSetter(std::move(setter)), T{}, endValue, duration);
    }

    // Tweens from an explicit start value; restart loops go back to startValue.
    template <TweenValue T>
    Tween fromTo(std::type_identity_t<std::function<void(T)>> setter, T startValue, T endValue, float duration) {
        return add(std::nullopt, TweenSetter(std::move(setter)), startValue, endValue, duration);
    }

    // Advances every tween by dt seconds of game time (a negative or NaN dt counts as 0).
    void update(float dt);

    // Kills every tween bound to target (see Tween::kill for complete), in creation order.
    void killTweensOf(const Object* target, bool complete = false);

    // Tweens not yet ended or killed, those still waiting out a delay included.
    int activeCount() const { return _activeCount; }

private:
    friend class Tween;

    template <TweenValue T>
    Tween add(std::optional<TweenGetter> getter, TweenSetter setter, T startValue, T endValue, float duration) {
        const std::uint32_t slot = create(std::move(getter), std::move(setter), duration);
        if (slot == NO_SLOT) {
            return Tween();
        }
        TweenState& s = slotState(slot);
        store(startValue, s.fromF, s.fromI);
        store(endValue, s.toF, s.toI);
        return Tween(s.id);
    }

    template <TweenValue T>
    static void store(T value, glm::vec4& f, std::int64_t& i) {
        if constexpr (std::same_as<T, float>) {
            f = glm::vec4(value, 0.0f, 0.0f, 0.0f);
        } else if constexpr (std::same_as<T, glm::vec2>) {
            f = glm::vec4(value, 0.0f, 0.0f);
        } else if constexpr (std::same_as<T, glm::vec3>) {
            f = glm::vec4(value, 0.0f);
        } else if constexpr (std::same_as<T, glm::vec4>) {
            f = value;
        } else {
            i = value;
        }
    }

    static constexpr std::uint32_t NO_SLOT = ~0u;
    // The slot of a fresh live state, appended to the creation order; NO_SLOT (logged) when the
    // setter, or a getter that was given, is empty.
    std::uint32_t create(std::optional<TweenGetter> getter, TweenSetter setter, float duration);
    TweenState& slotState(std::uint32_t slot) { return _chunks[slot >> CHUNK_BITS][slot & (CHUNK_SIZE - 1)]; }

    // One step of dt seconds: delay, start, legs, write, callbacks.
    void advance(TweenState& s, double dt);
    // Reads the start value from the getter (if it has one) and marks the tween started.
    void start(TweenState& s);
    // Writes the value at eased progress e (0 = start value, 1 = end value), then calls onUpdate.
    void write(TweenState& s, float e);
    // Ends a live tween: optionally writes its end value and runs onUpdate and onComplete.
    void finish(TweenState& s, bool complete);
    // Marks a tween dead and gives its id back; its slot is reclaimed at the end of the next update.
    void die(TweenState& s);
    // Drops dead tweens from the order and frees their slots.
    void compact();

    // States live in fixed chunks so that their addresses stay put while callbacks create tweens.
    static constexpr std::uint32_t CHUNK_BITS = 8;
    static constexpr std::uint32_t CHUNK_SIZE = 1u << CHUNK_BITS;
    std::vector<std::unique_ptr<TweenState[]>> _chunks;
    std::uint32_t _slotCount = 0;        // slots handed out so far, free or not
    std::vector<std::uint32_t> _free;    // reclaimed slots
    std::vector<std::uint32_t> _order;   // slots of live (and not yet reclaimed dead) tweens, by creation
    std::vector<std::uint32_t> _reclaim; // scratch for compact(), kept to avoid allocating per update
    int _activeCount = 0;
    bool _updating = false;
};

} // namespace engine
