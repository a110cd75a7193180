// Animation: plays named AnimationClips on its node and the nodes below it, one at a time, with a
// queue: play() starts a clip now (stopping the one playing), playQueued() starts it when the
// clips before it have ended (at once when none plays). Each clip has a state whose time can be
// read and set, also as a normalised time (0 start, 1 end; beyond 1 a looping clip wraps). The
// pose of the clip's start is applied within play(), so nothing shows in its old pose for a frame.
// The UI system advances every enabled Animation once per frame, after the tweens (frame step 3).
// Clip events call handlers by name on the nearest view above this node (see ComponentRegistry);
// a handler may play or stop clips of this Animation.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/AnimationClip.h"

namespace engine {

class Animation : public Component {
public:
    class State {
    public:
        const std::string& name() const { return clip->name; }
        float length() const { return clip->length; }
        // Seconds since the clip started (past its length for a clip that loops).
        float time = 0;
        // 1 plays at the clip's own pace.
        float speed = 1;
        float normalizedTime() const { return clip->length > 0 ? time / clip->length : 0.0f; }
        void setNormalizedTime(float t) { time = t * clip->length; }

        std::shared_ptr<const AnimationClip> clip;

    private:
        friend class Animation;
        bool startInclusive = false; // events at time 0 still to fire
    };

    Animation() = default;
    // A copy has the same clips and settings and plays nothing.
    Animation(const Animation& other);

    // Adds a clip under its name (replacing a clip of that name).
    void addClip(std::shared_ptr<const AnimationClip> clip);
    void setClips(std::vector<std::shared_ptr<const AnimationClip>> clips);
    bool hasClip(std::string_view name) const;
    // The clip's length in seconds; 0 when there is no such clip.
    float clipLength(std::string_view name) const;
    size_t clipCount() const { return _states.size(); }

    // When enabled with nothing playing, play the first clip.
    bool playAutomatically = false;

    // Plays a clip from its start. False, changing nothing, when there is no such clip.
    bool play(std::string_view name);
    // Plays the first clip.
    bool play();
    // Plays a clip once every clip playing or queued has ended. False when there is no such clip.
    bool playQueued(std::string_view name);
    // Stops playing and forgets the queue; the pose stays as it is.
    void stop();
    bool isPlaying() const { return _current >= 0; }
    bool isPlaying(std::string_view name) const;
    // The clip's state, playing or not; nullptr when there is no such clip.
    State* state(std::string_view name);
    // The clip playing, or nullptr.
    State* current() { return _current >= 0 ? &_states[static_cast<size_t>(_current)] : nullptr; }

    // Moves the playing clip on by dt seconds: applies its pose, fires the events passed, ends it
    // (a clip that plays once) and starts the next queued one.
    void advance(float dt);
    // Applies the playing clip's pose at its current time.
    void sample();

    // Advances every enabled Animation (the UI system calls it once per frame).
    static void advanceAll(float dt);

    void onEnable() override;
    void onDisable() override;

private:
    int indexOf(std::string_view name) const;
    // Plays state index from its start (not Component::start, which it would hide).
    void startState(int index);
    void resolveTargets(int index);
    void apply(int index, float clipTime);
    // Fires the events of the playing state between two of its times; false when a handler
    // changed what plays (the advance must stop there).
    bool fireEvents(int index, float from, float to, bool inclusive);

    std::vector<State> _states;
    int _current = -1;
    std::deque<int> _queue;
    uint64_t _generation = 0;
    // The nodes the playing clip's curves drive, one per curve.
    std::vector<Handle<Node>> _targets;
    int _targetsOf = -1;
};

} // namespace engine
