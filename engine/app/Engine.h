// Engine: owns the world, the services and the frame loop. One frame runs, in this order:
//   1. poll input and window events; load scenes asked for; systems' beginFrame
//      (host messages, finished resource loads)
//   2. fixed steps while the accumulator allows (at most maxFixedStepsPerFrame): the
//      components' fixedUpdate, then the systems' fixedStep (physics, trigger events)
//   3. start new components; update; resume routines; advance tweens; systems'
//      afterUpdate (animations); lateUpdate
//   4. draw (windowed only), unless no system's picture changed since the frame shown
//   5. free what was destroyed; systems' endFrame (key/value writes of the frame)
// While the app has no focus (the window lost it or was minimised, or a driver said so) the game
// is paused, as a phone pauses an app in the background: a paused frame polls events, runs the
// components added with updateWhilePaused, draws when the window needs it, and does step 5; game
// time stands still and no fixed step, update, routine, tween or animation runs. The focus
// handlers (onApplicationFocus) still run, as the focus changes.
// Headless mode runs the same frames on a fixed simulated frame time with no window, GL or
// audio device, as fast as the machine allows. In the window, run() paces the frames to the
// display's refresh rate (FramePacer) and can keep a frame-time record (FrameLog).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/EngineSystem.h"
#include "engine/app/FrameLog.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"

union SDL_Event;

namespace engine {

class Window;

struct EngineConfig {
    bool headless = false;
    // Frames to run before run() returns; -1 runs until quit().
    int64_t frames = -1;
    // Seconds each headless frame advances game time by.
    float headlessFrameTime = 1.0f / 60.0f;
    std::optional<uint32_t> seed;
    int windowWidth = 540;
    int windowHeight = 960;
    bool fullscreen = false;
    // A window size larger than the display's usable area is brought down to fit (Window::open).
    bool shrinkWindowToFit = false;
    std::string title = "Voxel Hammer";
    // Caps the physics steps of one frame, so that one slow step cannot snowball.
    int maxFixedStepsPerFrame = 4;
    // Longest real frame time taken into account (a stall is not replayed as game time).
    float maxFrameTime = 0.1f;
    // Windowed run(): wait after each frame so that frames come no faster than the display
    // refreshes, even when the buffer swap does not wait for it.
    bool paceToDisplay = true;
    // Write one line of frame times per frame to this file (FrameLog.h); empty for none.
    std::string frameLogPath;
    // Print the frame-time summary to stderr when run() returns.
    bool frameSummary = false;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine; nullptr when there is none.
    static Engine* current() { return _current; }

    const EngineConfig& config() const { return _config; }
    bool headless() const { return _config.headless; }
    World& world() { return *_world; }
    TweenManager& tweens() { return _tweens; }
    // The window, or nullptr when headless or when it could not be opened.
    Window* window() { return _window.get(); }

    // Adds a service to the frame; the engine owns it. The engine's own systems come in their
    // order through addStandardSystems (EngineSetup.h); this is for the ones on top (a host).
    template <class T>
    T* addSystem(std::unique_ptr<T> system) {
        T* raw = system.get();
        _systems.push_back(std::move(system));
        return raw;
    }
    template <class T>
    T* system() const {
        for (auto& s : _systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Opens the window (windowed mode). False, with an error logged, when that fails.
    bool openWindow();
    // Runs frames until quit() or the frame limit; returns the process exit status. In the
    // browser a windowed run hands its frames to the page's animation frame and returns 0 at
    // once: the engine must then outlive the call (the page owns it until it closes), and the
    // end of the run (quit()) is handled in its last frame.
    int run();
    // One frame of the given length in seconds.
    void frame(float deltaSeconds);
    // One frame of the mode's own length: the simulated frame time when headless, the real
    // time since the last frame otherwise.
    void frame();
    // The frame-time record, or nullptr when the config asks for none. Its last frame is added
    // when the next frame starts (a frame's wall time runs to the next one's start) or when
    // run() returns.
    FrameLog* frameLog() { return _frameLog.get(); }
    // The game's word for the phase of play the frames from now on belong to ("aim", "swing",
    // ...), written with every frame of the frame log; kept until set again. It must be static
    // text (a literal): the log keeps the pointer. nullptr says "-" (no phase).
    void setPlayPhase(const char* phase) { _playPhase = phase ? phase : "-"; }
    const char* playPhase() const { return _playPhase; }
    // Whether the last frame was drawn and shown (false headless, and when no system's picture
    // had changed).
    bool lastFrameDrawn() const { return _times.drawn; }
    // Whether the last frame drawn was drawn only where it changed (frame()).
    bool lastFrameDrawnInPart() const { return _drawnInPart; }
    // Has the next frame drawn even if no system's picture changed (something outside the
    // systems changed what the window should show).
    void redraw() { _redraw = true; }
    // The refresh rate run() paces the window to, in hertz.
    double refreshRate() const { return _refreshHz; }
    void quit(int exitStatus = 0);
    bool quitting() const { return _quitting; }

    // Called for every SDL event polled in step 1, before the engine's own handling.
    void addEventListener(std::function<void(const SDL_Event&)> listener);
    // The app gains or loses focus as a driver or a test says: every active component hears
    // the change. The window's own focus (its focus, minimise and hide events) counts apart:
    // the app has the focus while both say so, so that a driver's focus loss holds whatever
    // the window manager does meanwhile, and the other way round.
    void setFocus(bool focused);
    // setFocus at the start of the next frame, with the window's events, where a focus change of
    // the window lands: the frame that asks for it runs to its end as it began, and the next one
    // is paused (or running) as a whole. For a driver that asks from inside a frame.
    void setFocusNextFrame(bool focused) { _focusRequest = focused; }
    bool focused() const { return _focused; }
    // Paused: the app is in the background (it has no focus).
    bool paused() const { return !_focused; }
    // The component's update() also runs in paused frames (after the events are polled): a
    // driver that stands for the player, who acts while the game is in the background. It stops
    // when the component is gone.
    void updateWhilePaused(Component* component);

private:
    // Whether run() goes on: no quit() yet and frames left.
    bool running() const;
    // One frame of run(), paced to the display.
    void runFrame();
    // What run() does after its last frame; returns the exit status.
    int finishRun();
    void pollEvents();
    void handleWindowEvent(const SDL_Event& event);
    void setWindowFocus(bool focused);
    // Makes _focused what the two sources say together; tells the systems and components.
    void applyFocus();
    double realSeconds() const;
    // Adds the frame in progress to the frame log, ending it at the clock reading now.
    void finishFrameTimes(double now);
    void readRefreshRate();

    static inline Engine* _current = nullptr;

    EngineConfig _config;
    std::unique_ptr<World> _world;
    TweenManager _tweens;
    std::vector<std::unique_ptr<EngineSystem>> _systems;
    std::unique_ptr<Window> _window;
    std::vector<std::function<void(const SDL_Event&)>> _eventListeners;
    float _accumulator = 0;
    int64_t _framesRun = 0;
    double _sinceStartup = 0;
    double _lastRealSeconds = -1;
    bool _quitting = false;
    int _exitStatus = 0;
    bool _focused = true;
    bool _focusSaid = true;
    std::optional<bool> _focusRequest;
    bool _windowFocused = true;
    std::vector<Handle<Component>> _pausedUpdates;
    std::unique_ptr<FrameLog> _frameLog;
    // The frame whose times wait for the next frame's start; when it started on the real clock.
    FrameTimes _times;
    const char* _playPhase = "-";
    double _frameStart = -1;
    double _refreshHz = 60.0;
    // What the last paced frame waited for (FramePacer::paceFrom).
    double _paceDeadline = -1;
    // The window needs a drawn frame whatever the systems say (the first frame, a resize, an
    // expose); the number of the last frame drawn.
    bool _redraw = true;
    // A frame was drawn and handed to the driver, and waits to be shown (see frame()).
    bool _swapPending = false;
    int64_t _lastDrawn = -1;
    bool _drawnInPart = false;
    // Each system's prepareDraw answer of the frame being drawn.
    std::vector<char> _changed;
};

} // namespace engine
