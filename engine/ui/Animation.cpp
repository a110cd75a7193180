/*
 * Turns elapsed clip time into property values on nodes and calls to named handlers. A clip begins
 * in startState(), which resolves its curves to nodes and poses them. advance() then moves the
 * state's time, applies the pose, fires the events passed and, when a clip ends, takes the next
 * index from the queue. The current clip, the queue and the cached targets are indices into
 * _states, so code that replaces clips has to reset them. _generation changes whenever playback
 * starts, stops or ends, which is how fireEvents() notices that a handler has interfered.
 */
#include "engine/ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Function-local list shared by onEnable(), onDisable() and advanceAll(). It holds handles, so
// entries whose component is gone read as null and can be pruned.
std::vector<Handle<Animation>>& enabledAnimations() {
    static std::vector<Handle<Animation>> list;
    return list;
}

// Where in the clip an elapsed time falls, by wrap mode.
float clipTimeAt(const AnimationClip& clip, float time) {
    const float length = clip.length;
    // Guards the fmod calls below, which would give NaN for a zero length.
    if (length <= 0) return 0;
    switch (clip.wrapMode) {
    case AnimationClip::WrapMode::Once:
    case AnimationClip::WrapMode::ClampForever: return std::clamp(time, 0.0f, length);
    case AnimationClip::WrapMode::Loop: {
        const float t = std::fmod(time, length);
        // fmod keeps the sign of its argument, so a negative time is shifted up: with length 2, a
        // time of 5 gives 1 and -0.5 gives 1.5.
        return t < 0 ? t + length : t;
    }
    case AnimationClip::WrapMode::PingPong: {
        float t = std::fmod(time, 2 * length);
        if (t < 0) t += 2 * length;
        // The second half of the double-length period runs back: with length 2, a time of 3.5
        // gives 4 - 3.5 = 0.5.
        return t <= length ? t : 2 * length - t;
    }
    }
    return 0;
}

} // namespace

// Clips are shared with the source, but time, queue and resolved targets are not taken over, since
// those targets belong to the source's nodes.
Animation::Animation(const Animation& other) : Component(other), playAutomatically(other.playAutomatically) {
    for (const State& s : other._states) {
        State copy;
        copy.clip = s.clip;
        copy.speed = s.speed;
        _states.push_back(copy);
    }
}

void Animation::addClip(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) return;
    if (const int i = indexOf(clip->name); i >= 0) {
        // Replacing the playing clip stops it and clears the queue. Otherwise queued indices stay
        // valid, because the new clip takes the old one's position, and the state keeps its speed.
        if (i == _current) stop();
        _states[static_cast<size_t>(i)].clip = std::move(clip);
        _states[static_cast<size_t>(i)].time = 0;
        // The cached targets match the old clip's curves one to one, so they must be resolved
        // again before apply() indexes them with the new clip.
        if (_targetsOf == i) _targetsOf = -1;
        return;
    }
    State s;
    s.clip = std::move(clip);
    _states.push_back(std::move(s));
}

void Animation::setClips(std::vector<std::shared_ptr<const AnimationClip>> clips) {
    // Must come before the clear, so that neither _current nor the queue is left indexing removed
    // states.
    stop();
    _states.clear();
    _targetsOf = -1;
    for (auto& c : clips) addClip(std::move(c));
}

int Animation::indexOf(std::string_view name) const {
    for (size_t i = 0; i < _states.size(); ++i)
        if (_states[i].clip->name == name) return static_cast<int>(i);
    return -1;
}

bool Animation::hasClip(std::string_view name) const { return indexOf(name) >= 0; }

float Animation::clipLength(std::string_view name) const {
    const int i = indexOf(name);
    return i >= 0 ? _states[static_cast<size_t>(i)].clip->length : 0.0f;
}

bool Animation::isPlaying(std::string_view name) const {
    return _current >= 0 && _states[static_cast<size_t>(_current)].clip->name == name;
}

Animation::State* Animation::state(std::string_view name) {
    const int i = indexOf(name);
    // Points into _states, so adding a clip under a new name or calling setClips() can invalidate
    // it.
    return i >= 0 ? &_states[static_cast<size_t>(i)] : nullptr;
}

bool Animation::play(std::string_view name) {
    const int i = indexOf(name);
    if (i < 0) return false;
    _queue.clear();
    startState(i);
    return true;
}

bool Animation::play() { return !_states.empty() && play(_states.front().clip->name); }

bool Animation::playQueued(std::string_view name) {
    const int i = indexOf(name);
    if (i < 0) return false;
    if (_current < 0)
        startState(i);
    else
        _queue.push_back(i);
    return true;
}

void Animation::stop() {
    // Makes a fireEvents() call that is still on the stack return false once its handler comes
    // back.
    ++_generation;
    _current = -1;
    _queue.clear();
}

void Animation::startState(int index) {
    // Raised even when the same clip restarts, so an advance in progress doesn't go on with the
    // old run.
    ++_generation;
    _current = index;
    State& s = _states[static_cast<size_t>(index)];
    s.time = 0;
    // Events at time 0 don't fire here; this flag lets the first advance() include them.
    s.startInclusive = true;
    resolveTargets(index);
    apply(index, 0);
}

void Animation::resolveTargets(int index) {
    _targets.clear();
    _targetsOf = index;
    const AnimationClip& clip = *_states[static_cast<size_t>(index)].clip;
    for (const auto& curve : clip.curves) {
        // An empty path means this component's own node. A path that finds nothing gives a null
        // handle, and apply() skips that curve; the lookup is repeated at each start.
        Node* target = curve.path.empty() ? node() : node()->find(curve.path);
        _targets.emplace_back(target);
    }
}

void Animation::apply(int index, float clipTime) {
    if (_targetsOf != index) resolveTargets(index);
    const AnimationClip& clip = *_states[static_cast<size_t>(index)].clip;
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        Node* target = _targets[i].get();
        if (!target) continue;
        const AnimationClip::Curve& curve = clip.curves[i];
        const glm::vec4 v = AnimationClip::sample(curve, clipTime);
        const int n = curve.components;
        switch (curve.property) {
        case AnimationClip::Property::Scale: {
            glm::vec3 s = target->localScale();
            // A single component scales x and y together and leaves z alone. In the cases below,
            // components the curve doesn't supply keep their current value.
            if (n == 1)
                s.x = s.y = v.x;
            else
                for (int k = 0; k < std::min(n, 3); ++k) s[k] = v[k];
            target->setLocalScale(s);
            break;
        }
        case AnimationClip::Property::Position: {
            glm::vec3 p = target->localPosition();
            for (int k = 0; k < std::min(n, 3); ++k) p[k] = v[k];
            target->setLocalPosition(p);
            break;
        }
        case AnimationClip::Property::AnchoredPosition:
            if (auto* rt = target->getComponent<RectTransform>()) {
                glm::vec2 p = rt->anchoredPosition();
                for (int k = 0; k < std::min(n, 2); ++k) p[k] = v[k];
                rt->setAnchoredPosition(p);
            }
            break;
        case AnimationClip::Property::SizeDelta:
            if (auto* rt = target->getComponent<RectTransform>()) {
                glm::vec2 s = rt->sizeDelta();
                for (int k = 0; k < std::min(n, 2); ++k) s[k] = v[k];
                rt->setSizeDelta(s);
            }
            break;
        case AnimationClip::Property::Rotation: {
            glm::vec3 e = target->localEulerAngles();
            e.z = v.x;
            target->setLocalEulerAngles(e);
            break;
        }
        case AnimationClip::Property::Alpha:
            // A CanvasGroup takes precedence; the node's Graphic is faded only when there is no
            // group.
            if (auto* group = target->getComponent<CanvasGroup>())
                group->alpha = v.x;
            else if (auto* g = target->getComponent<Graphic>())
                g->setAlpha(v.x);
            break;
        case AnimationClip::Property::Color:
            if (auto* g = target->getComponent<Graphic>()) {
                glm::vec4 c = g->color();
                for (int k = 0; k < std::min(n, 4); ++k) c[k] = v[k];
                g->setColor(c);
            }
            break;
        case AnimationClip::Property::Active: target->setActive(v.x > 0.5f); break;
        }
    }
}

void Animation::sample() {
    if (_current < 0) return;
    const State& s = _states[static_cast<size_t>(_current)];
    // Shows a time set through the state without firing events or moving the clip on.
    apply(_current, clipTimeAt(*s.clip, s.time));
}

bool Animation::fireEvents(int index, float from, float to, bool inclusive) {
    const AnimationClip& clip = *_states[static_cast<size_t>(index)].clip;
    // The range can be reversed when a Once clip's time was set past its end: from 3 to a length
    // of 1 fires nothing, and advance() still ends the clip.
    if (clip.events.empty() || to < from) return true;
    const uint64_t generation = _generation;
    Handle<Animation> self(this);
    // The start is normally excluded so that adjoining steps don't fire an event twice: with steps
    // 0 to 0.5 and 0.5 to 1, an event at 0.5 belongs to the first.
    auto passes = [&](float t) { return (inclusive ? t >= from : t > from) && t <= to; };
    auto fire = [&](const AnimationClip::Event& e) {
        HandlerArgs args;
        if (!e.argument.empty()) args.value = e.argument;
        if (!ComponentRegistry::global().invoke(node(), e.function, args))
            Log::error("animation \"" + clip.name + "\" on " + node()->path() + ": no view above it has a handler \"" +
                       e.function + "\"");
        // The handle is tested first because the handler may have destroyed this component, and
        // _generation can't be read after that.
        return self && !self->isDestroying() && _generation == generation;
    };
    const float length = clip.length;
    const bool wraps = clip.wrapMode == AnimationClip::WrapMode::Loop || clip.wrapMode == AnimationClip::WrapMode::PingPong;
    if (!wraps || length <= 0) {
        for (const auto& e : clip.events)
            if (passes(e.time) && !fire(e)) return false;
        return true;
    }
    // Every pass of the clip between the two times, each firing its events in order.
    const auto firstCycle = static_cast<int64_t>(std::floor(from / length));
    const auto lastCycle = static_cast<int64_t>(std::floor(to / length));
    for (int64_t cycle = firstCycle; cycle <= lastCycle; ++cycle) {
        // Cycle start on the unwrapped time line. With length 2, a step from 1.5 to 4.5 covers
        // cycles 0 to 2, and a Loop event at 0.5 fires at 2.5 and 4.5.
        const float base = static_cast<float>(cycle) * length;
        const bool backwards = clip.wrapMode == AnimationClip::WrapMode::PingPong && (cycle % 2 != 0);
        if (!backwards) {
            for (const auto& e : clip.events)
                if (passes(base + e.time) && !fire(e)) return false;
        } else {
            // An odd PingPong cycle meets the events in reverse, mirrored in time: with length 2,
            // an event at 0.5 falls at 2 + 1.5 = 3.5 in cycle 1, matching clipTimeAt().
            for (auto it = clip.events.rbegin(); it != clip.events.rend(); ++it)
                if (passes(base + (length - it->time)) && !fire(*it)) return false;
        }
    }
    return true;
}

void Animation::advance(float dt) {
    if (_current < 0) return;
    const int index = _current;
    State& s = _states[static_cast<size_t>(index)];
    const AnimationClip& clip = *s.clip;
    const float from = s.time;
    const bool inclusive = s.startInclusive;
    // Cleared before handlers run, so a restart from inside one can set it again.
    s.startInclusive = false;
    // Negative dt or speed counts as 0, so playback never runs backwards here.
    const float to = from + std::max(dt, 0.0f) * std::max(s.speed, 0.0f);
    s.time = to;
    // Clips in the other wrap modes don't end by themselves, so a clip queued behind one keeps
    // waiting.
    const bool ends = clip.wrapMode == AnimationClip::WrapMode::Once && to >= clip.length;
    apply(index, clipTimeAt(clip, to));
    // On false this component may no longer exist, so no member is touched. A handler may also
    // have grown _states, which is why s isn't used after this call.
    if (!fireEvents(index, from, ends ? clip.length : to, inclusive)) return;
    if (!ends) return;
    ++_generation;
    _current = -1;
    if (!_queue.empty()) {
        const int next = _queue.front();
        _queue.pop_front();
        // The next clip starts at 0 and the overshoot is dropped: a clip of length 1 reaching 1.2
        // doesn't pass on the 0.2.
        startState(next);
    }
}

void Animation::advanceAll(float dt) {
    auto& list = enabledAnimations();
    std::erase_if(list, [](const Handle<Animation>& h) { return !h; });
    // Handlers may enable, disable or destroy Animations while this runs, so the loop walks a copy
    // and checks each handle again. One enabled meanwhile is first advanced by the next call.
    const std::vector<Handle<Animation>> snapshot = list;
    for (const auto& h : snapshot)
        if (Animation* a = h.get(); a && a->isActiveAndEnabled()) a->advance(dt);
}

void Animation::onEnable() {
    enabledAnimations().emplace_back(this);
    // Disabling doesn't stop a clip, so one interrupted that way resumes at its old time instead
    // of being restarted here.
    if (playAutomatically && _current < 0 && !_states.empty()) play();
}

void Animation::onDisable() {
    auto& list = enabledAnimations();
    std::erase_if(list, [this](const Handle<Animation>& h) { return !h || h.get() == this; });
}

} // namespace engine
