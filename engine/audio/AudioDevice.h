// AudioDevice: the engine's sound output, an EngineSystem. In windowed mode it opens SDL_mixer
// in the clip format (AudioClip::SAMPLE_RATE, 16-bit, stereo) and gives every playing
// AudioSource a mixer channel of its own; in headless mode, or when no output device can be
// opened at all, it is the silent backend: nothing is mixed, but sources keep their play state
// and time exactly as they would with sound. Game code sees one behaviour either way.
//
// Opening: the default driver first; when that fails (a machine without a sound card: SDL
// picks ALSA, which has no device) SDL's "dummy" driver, which plays into nothing; when that
// fails too, the silent backend, with one error logged. A missing sound card never stops the game.
//
// Play time is game time: a playing source's time() advances by each frame's delta from the
// frame after play() on, in afterUpdate. A sound ends when its clip's length of game time has
// passed (silent backend) or when its mixer channel has stopped (mixer), and loops when it was
// started looping. While the engine is paused (the app in the background) the mixer is paused
// too. Everything here runs on the main thread; the audio thread only reads the
// samples of the clips being played, which the device keeps alive until their channel is halted.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/EngineSystem.h"

namespace engine {

class AudioClip;
class AudioSource;

enum class AudioOutput {
    Auto,   // the mixer in windowed mode, silent when the engine is headless
    Mixer,  // SDL_mixer, also in a headless engine (tests that listen through SDL's disk driver)
    Silent, // no device
};

struct AudioDeviceConfig {
    AudioOutput output = AudioOutput::Auto;
    // Mixer channels allocated at open; more are added when every one is taken.
    int mixChannels = 16;
    // Sample frames per mixing buffer: smaller is less latency, larger is safer from dropouts.
    int bufferFrames = 1024;
};

class AudioDevice final : public EngineSystem {
public:
    // Opens the output the config asks for. Also makes AudioClip loadable through the engine's
    // ResourceSystem when that was added before this device.
    explicit AudioDevice(AudioDeviceConfig config = {});
    // Stops every source and closes the mixer.
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The device of the running engine, or nullptr when it has none.
    static AudioDevice* current();

    // Mixer or Silent: what was opened, never Auto.
    AudioOutput output() const { return _output; }
    // SDL's audio driver in use ("pulseaudio", "alsa", "dummy", "disk"); empty when silent.
    const std::string& driverName() const { return _driver; }
    // Sources playing now.
    size_t playingCount() const { return _playing.size(); }
    // Mixer channels allocated (0 when silent).
    int mixChannelCount() const { return static_cast<int>(_voices.size()); }

    // Advances the play time of the playing sources and ends the finished ones.
    void afterUpdate(float deltaTime) override;
    // The app in the background: the mixer's channels hold where they are and go on from there
    // when it comes back, as the play times (game time) do.
    void onPause(bool paused) override;
    bool mixerPaused() const { return _mixerPaused; }
    // Stops every source before the scenes are torn down.
    void shutdown() override;

private:
    friend class AudioSource;

    // A mixer channel and what it plays. The chunk points into clip's samples; both stay put
    // while the channel may read them (Voices are held by pointer, so growing the table moves
    // no chunk the audio thread knows).
    struct Voice;

    bool openMixer();
    void closeMixer();
    int takeChannel();
    void releaseChannel(AudioSource& source);

    // Called by AudioSource.
    void startSource(AudioSource& source);
    void stopSource(AudioSource& source);
    void applyVolume(const AudioSource& source);

    AudioDeviceConfig _config;
    AudioOutput _output = AudioOutput::Silent;
    std::string _driver;
    bool _mixerOpen = false;
    bool _mixerPaused = false;
    std::vector<std::unique_ptr<Voice>> _voices; // index = mixer channel
    std::vector<AudioSource*> _playing;
};

} // namespace engine
