// Tween: the handle the game keeps to a running tween, with builder-style settings
// (manager.to(...).setEase(...).setLoops(-1, LoopType::Yoyo).onComplete(...)).
// The handle is weak: it reads inactive once the tween has ended or was killed, or once its
// manager is gone, and every call on such a handle does nothing. Copies refer to the same tween.
// It is the tween's generational id (8 bytes, SlotTable.h), given back when the tween dies.
//
// TweenState, below it, is the manager's storage for one tween; only TweenManager and the
// handle touch it.
#pragma once

#include <cstdint>
#include <functional>
#include <variant>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

class TweenManager;
struct TweenState;

// How a looping tween starts its next leg.
enum class LoopType : std::uint8_t {
    Restart, // every leg runs from the start value to the end value
    Yoyo,    // every leg plays the previous one backwards (time reversed, so the ease mirrors too)
};

class Tween {
public:
    // An empty handle: inactive, every call does nothing.
    Tween() = default;

    // True from creation until the tween completes, is killed, or dies with its target.
    // A tween waiting out its delay is active.
    bool isActive() const;

    Tween& setEase(Ease ease);
    // Seconds of game time before the tween starts (and reads its start value from the getter).
    // Only takes effect before the tween has started.
    Tween& setDelay(float seconds);
    // count = number of legs in all; -1 (any negative count) loops forever, 0 counts as 1.
    // Set it before the tween starts: an endless tween keeps no count of the legs it has run.
    Tween& setLoops(int count, LoopType type = LoopType::Restart);
    // Called after every value write, right after the setter.
    Tween& onUpdate(std::function<void()> callback);
    // Called once when the tween reaches its end (or kill(true)); never after kill(false).
    Tween& onComplete(std::function<void()> callback);
    // Binds the tween to an object: once that object is freed, the tween dies quietly at its
    // next step, without calling its setter or any callback. Also what killTweensOf matches.
    Tween& setTarget(Handle<Object> target);
    Tween& setTarget(Object* target);

    // Stops the tween. complete = false: nothing more is written or called. complete = true: the
    // value jumps to where the tween would end (for endless loops, the end of the running leg),
    // then onUpdate and onComplete run, all before kill returns.
    void kill(bool complete = false);

private:
    friend class TweenManager;
    explicit Tween(SlotId id) : _id(id) {}

    // The live tween, or nullptr.
    TweenState* state() const { return static_cast<TweenState*>(liveSlots().resolve(_id)); }

    SlotId _id;
};

// The kinds of value a tween can animate; the order matches TweenGetter and TweenSetter.
enum class TweenKind : std::uint8_t { Float, Int, Int64, Vec2, Vec3, Vec4 };

using TweenGetter = std::variant<std::function<float()>, std::function<int()>, std::function<std::int64_t()>,
                                 std::function<glm::vec2()>, std::function<glm::vec3()>, std::function<glm::vec4()>>;
using TweenSetter =
    std::variant<std::function<void(float)>, std::function<void(int)>, std::function<void(std::int64_t)>,
                 std::function<void(glm::vec2)>, std::function<void(glm::vec3)>, std::function<void(glm::vec4)>>;

// One tween as the manager stores it. Float and vector values live in the float fields (unused
// components zero), integer values in the integer fields.
struct TweenState {
    // Read every step.
    bool alive = false;   // while true, id resolves to this state
    bool started = false; // start value known; the delay is over
    bool hasTarget = false;
    bool readsStart = false; // the start value comes from the getter when the tween starts
    TweenKind kind = TweenKind::Float;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int loops = 1; // legs in all; negative = endless
    int leg = 0;   // legs finished so far (for endless loops only its parity is kept)
    float duration = 0.0f;
    float delayLeft = 0.0f;
    double legElapsed = 0.0; // seconds into the running leg, in [0, duration)
    glm::vec4 fromF{0.0f};
    glm::vec4 toF{0.0f};
    std::int64_t fromI = 0;
    std::int64_t toI = 0;
    TweenSetter setter;
    std::function<void()> onUpdate;

    // Read rarely.
    SlotId id; // what the handles keep
    TweenManager* manager = nullptr;
    Handle<Object> target;
    TweenGetter getter;
    std::function<void()> onComplete;
};

} // namespace engine
