// AudioSource: a component that plays one AudioClip at a time on its node, through the
// engine's AudioDevice (mixer or silent, the same behaviour). The game's audio manager keeps a
// pool of these on child nodes and reuses them in turn; volume fades tween volume().
//
// A source stops when its clip is changed or cleared, when it is disabled or its node hidden,
// and when it is destroyed. Copies (node clones) take the clip, volume and loop flag, not the
// play state.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/Component.h"

namespace engine {

class AudioClip;
class AudioDevice;

class AudioSource : public Component {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& clip() const { return _clip; }
    // Another clip (or none) stops what is playing; the same clip again changes nothing.
    void setClip(std::shared_ptr<const AudioClip> clip);

    // 0 (silent) to 1 (the clip as recorded); values outside are clamped. Applies at once, also
    // to the sound playing now.
    float volume() const { return _volume; }
    void setVolume(float volume);

    // Whether play() loops the clip until stop(). Read when play() starts the sound: a change
    // while playing applies from the next play().
    bool loop() const { return _loop; }
    void setLoop(bool loop) { _loop = loop; }

    // Starts the clip from its beginning (again, when it is playing). Does nothing without a
    // clip, while the source is disabled or its node hidden, or when the engine has no
    // AudioDevice (logged once).
    void play();
    void stop();
    bool isPlaying() const { return _device != nullptr; }
    // Seconds of game time into the clip (wrapping when looping); 0 when stopped.
    float time() const { return _device ? static_cast<float>(_time) : 0.0f; }

    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioDevice;

    std::shared_ptr<const AudioClip> _clip;
    float _volume = 1.0f;
    bool _loop = false;

    // Play state, kept by the AudioDevice; _device is set exactly while playing.
    AudioDevice* _device = nullptr;
    bool _looping = false;   // the loop flag the sound was started with
    double _time = 0;        // seconds
    int64_t _startFrame = 0; // the frame of play(): its own delta is not play time
    int _channel = -1;       // mixer channel, -1 when the sound is only timed (silent backend)
};

} // namespace engine
