#include "engine/app/Engine.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cstdio>

#include "engine/app/FramePacer.h"
#include "engine/app/Window.h"
#include "engine/log/Log.h"
#include "engine/render/Gl.h"
#include "engine/scene/Component.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

// Most frames in a row a window goes undrawn while nothing changes (a second at 60 Hz).
constexpr int64_t REDRAW_FRAMES = 60;
// A changed area wider or taller than this share of the window is drawn as a whole frame: a
// window-sized area saves nothing.
constexpr float PARTIAL_SHARE = 0.75f;

} // namespace

Engine::Engine(EngineConfig config) : _config(std::move(config)), _world(std::make_unique<World>()) {
    _current = this;
    Time::reset();
    if (_config.seed) Random::seed(*_config.seed);
    if (!_config.frameLogPath.empty() || _config.frameSummary) {
        _frameLog = std::make_unique<FrameLog>();
        if (!_config.frameLogPath.empty()) _frameLog->open(_config.frameLogPath);
    }
}

Engine::~Engine() {
    if (_frameStart >= 0) finishFrameTimes(realSeconds());
    for (auto it = _systems.rbegin(); it != _systems.rend(); ++it) (*it)->shutdown();
    // Scenes go first (their components' onDestroy may still use the systems), then the
    // systems in reverse order of adding, then the window.
    _world.reset();
    while (!_systems.empty()) _systems.pop_back();
    _window.reset();
    if (_current == this) _current = nullptr;
}

bool Engine::openWindow() {
    if (_config.headless) return false;
    _window = Window::open(_config.title, _config.windowWidth, _config.windowHeight, _config.fullscreen,
                           _config.shrinkWindowToFit);
    readRefreshRate();
    return _window != nullptr;
}

void Engine::readRefreshRate() { _refreshHz = FramePacer::refreshOrDefault(_window ? _window->refreshRate() : 0.0); }

void Engine::addEventListener(std::function<void(const SDL_Event&)> listener) {
    _eventListeners.push_back(std::move(listener));
}

void Engine::setFocus(bool focused) {
    _focusSaid = focused;
    applyFocus();
}

void Engine::setWindowFocus(bool focused) {
    _windowFocused = focused;
    applyFocus();
}

void Engine::applyFocus() {
    const bool focused = _focusSaid && _windowFocused;
    if (focused == _focused) return;
    _focused = focused;
    // The mixer first: the focus handlers may play or stop sounds, which the device then
    // already treats as paused or running.
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->onPause(!focused);
    _world->broadcastFocus(focused);
    // The frame after a pause continues the real clock from there: the time away is no frame time.
    _lastRealSeconds = -1;
}

void Engine::updateWhilePaused(Component* component) {
    if (component) _pausedUpdates.emplace_back(component);
}

void Engine::quit(int exitStatus) {
    _quitting = true;
    _exitStatus = exitStatus;
}

double Engine::realSeconds() const { return FramePacer::now(); }

void Engine::pollEvents() {
    if (!_window) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        for (size_t i = 0; i < _eventListeners.size(); ++i) _eventListeners[i](event);
        switch (event.type) {
        case SDL_QUIT: quit(0); break;
        case SDL_WINDOWEVENT: handleWindowEvent(event); break;
        default: break;
        }
    }
}

void Engine::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // A minimised window that gets the keyboard focus still shows nothing: it comes back
        // with the restore, whose focus event follows.
        if (!(SDL_GetWindowFlags(_window->sdlWindow()) & SDL_WINDOW_MINIMIZED)) setWindowFocus(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: setWindowFocus(false); break;
    case SDL_WINDOWEVENT_RESTORED:
        if (SDL_GetWindowFlags(_window->sdlWindow()) & SDL_WINDOW_INPUT_FOCUS) setWindowFocus(true);
        break;
    default: break;
    }
    // What the window showed may be gone, or no longer fit it.
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESTORED ||
        event.window.event == SDL_WINDOWEVENT_MAXIMIZED)
        _redraw = true;
    // The window may now be on a display with another rate.
    if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
        readRefreshRate();
}

void Engine::frame() {
    if (_config.headless || !_window) {
        frame(_config.headlessFrameTime);
        return;
    }
    double now = realSeconds();
    float dt = _lastRealSeconds < 0 ? 1.0f / 60.0f : static_cast<float>(now - _lastRealSeconds);
    _lastRealSeconds = now;
    frame(std::clamp(dt, 0.0f, _config.maxFrameTime));
}

void Engine::finishFrameTimes(double now) {
    if (_frameLog) {
        _times.wallMs = (now - _frameStart) * 1000.0;
        _times.play = _playPhase;
        _frameLog->add(_times);
    }
    _frameStart = -1;
}

void Engine::frame(float deltaSeconds) {
    _current = this;
    // Phase times are taken around the steps below; the clock reads cost some 20 ns each.
    const double start = realSeconds();
    if (_frameStart >= 0) finishFrameTimes(start);
    _frameStart = start;
    _times = {};
    // The events first: a focus change among them decides whether this frame is paused.
    pollEvents();
    if (_focusRequest) {
        const bool focused = *_focusRequest;
        _focusRequest.reset();
        setFocus(focused);
    }
    // The run's clock goes on while paused; game time does not.
    _sinceStartup += deltaSeconds;
    const bool paused = !_focused;
    Time::beginFrame(deltaSeconds, _sinceStartup, paused);
    _times.frame = Time::frameCount();
    _times.gameTime = Time::time();

    double updateDone = 0, physicsDone = 0, inputDone = 0, swapDone = 0;
    double swapMs = 0;
    if (paused) {
        std::erase_if(_pausedUpdates, [](const Handle<Component>& h) { return !h.get(); });
        const std::vector<Handle<Component>> drivers = _pausedUpdates;
        for (const Handle<Component>& h : drivers)
            if (Component* c = h.get(); c && c->isActiveAndEnabled()) c->update();
        inputDone = physicsDone = swapDone = realSeconds();
        if (_swapPending) {
            _window->swap();
            _swapPending = false;
            swapDone = realSeconds();
            swapMs = (swapDone - physicsDone) * 1000.0;
        }
        updateDone = swapDone;
    } else {
        // 1. input, scene loads, finished asynchronous work
        _world->performPendingLoads();
        for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->beginFrame();
        inputDone = realSeconds();

        // 2. fixed steps
        _accumulator += deltaSeconds;
        int steps = 0;
        while (_accumulator >= Time::fixedDeltaTime && steps < _config.maxFixedStepsPerFrame) {
            _world->fixedUpdate();
            for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->fixedStep(Time::fixedDeltaTime);
            _accumulator -= Time::fixedDeltaTime;
            ++steps;
        }
        // A frame that needed more steps than allowed drops the backlog instead of carrying it.
        if (steps == _config.maxFixedStepsPerFrame) _accumulator = std::min(_accumulator, Time::fixedDeltaTime);
        physicsDone = realSeconds();
        _times.fixedSteps = steps;
        // The picture drawn last frame is shown only now: the software renderer rasterises on
        // threads of its own, and it has done so while the fixed steps ran, instead of the swap
        // waiting for it after the drawing. The picture shows the fixed steps' time later, not a
        // frame later.
        swapDone = physicsDone;
        if (_swapPending) {
            _window->swap();
            _swapPending = false;
            swapDone = realSeconds();
            swapMs = (swapDone - physicsDone) * 1000.0;
        }

        // 3. updates
        _world->startAndUpdate();
        _world->resumeRoutines();
        _tweens.update(deltaSeconds);
        for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->afterUpdate(deltaSeconds);
        _world->lateUpdate();
        updateDone = realSeconds();
    }

    // 4. draw
    double drawDone = updateDone;
    if (_window) {
        // Every system prepares, so none may be cut short by another's answer. A frame is drawn
        // every REDRAW_FRAMES all the same: a picture gone stale through something no system
        // sees (a window manager's glitch) mends itself within a second.
        const bool forced = _redraw || _lastDrawn < 0 || _times.frame - _lastDrawn >= REDRAW_FRAMES;
        bool changed = forced;
        _changed.assign(_systems.size(), 0);
        for (size_t i = 0; i < _systems.size(); ++i) {
            _changed[i] = _systems[i]->prepareDraw();
            changed = _changed[i] || changed;
        }
        if (changed) {
            // Where only a small part changed (a pulsing button over a scene at rest), only that
            // part is drawn, over the last frame, when the back buffer still holds it; the rest
            // of the window would come out the same pixel for pixel.
            ScreenArea area = forced ? ScreenArea::all() : ScreenArea{};
            for (size_t i = 0; i < _systems.size() && !area.whole; ++i)
                area.include(_systems[i]->changedArea(_changed[i] != 0));
            const glm::ivec2 size{_window->width(), _window->height()};
            area.min = glm::clamp(area.min, glm::ivec2(0), size);
            area.max = glm::clamp(area.max, glm::ivec2(0), size);
            _drawnInPart = !area.whole && area.max.x - area.min.x < size.x * PARTIAL_SHARE &&
                           area.max.y - area.min.y < size.y * PARTIAL_SHARE && _window->holdsLastFrame();
            if (_drawnInPart) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(area.min.x, area.min.y, std::max(area.max.x - area.min.x, 0),
                          std::max(area.max.y - area.min.y, 0));
            }
            _window->clear(Window::CLEAR_COLOR[0], Window::CLEAR_COLOR[1], Window::CLEAR_COLOR[2]);
            for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->draw();
            if (_drawnInPart) glDisable(GL_SCISSOR_TEST);
            _window->finishDrawing(_drawnInPart ? area : ScreenArea::all());
            _swapPending = true;
            drawDone = realSeconds();
            _times.drawn = true;
            _redraw = false;
            _lastDrawn = _times.frame;
        } else {
            drawDone = realSeconds();
        }
    }

    // 5. free the destroyed, commit the frame
    _world->processDestroyed();
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->endFrame();
    const double end = realSeconds();
    _times.updateMs = ((inputDone - start) + (updateDone - swapDone) + (end - drawDone)) * 1000.0;
    _times.physicsMs = (physicsDone - inputDone) * 1000.0;
    _times.renderMs = (drawDone - updateDone) * 1000.0;
    _times.swapMs = swapMs;
}

bool Engine::running() const { return !_quitting && (_config.frames < 0 || _framesRun < _config.frames); }

void Engine::runFrame() {
    frame();
    ++_framesRun;
    if (_window && _config.paceToDisplay && !_quitting) {
        const double waitStart = realSeconds();
        const double from = FramePacer::paceFrom(_frameStart, _paceDeadline, _refreshHz);
        _paceDeadline = waitStart + FramePacer::sleepTime(from, waitStart, _refreshHz);
        FramePacer::sleepUntil(_paceDeadline);
        _times.idleMs += (realSeconds() - waitStart) * 1000.0;
    }
}

int Engine::finishRun() {
    // The last picture drawn is shown before the end.
    if (_swapPending) {
        _window->swap();
        _swapPending = false;
    }
    // Quitting is the app going to the background for good: components hear the focus loss
    // (the offline clock is written then), and the frame's writes are committed.
    if (_focused) {
        setFocus(false);
        for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->endFrame();
    }
    if (_frameStart >= 0) finishFrameTimes(realSeconds());
    if (_frameLog) {
        _frameLog->flush();
        if (_config.frameSummary) std::fputs(_frameLog->summary().c_str(), stderr);
    }
    return _exitStatus;
}

int Engine::run() {
    _framesRun = 0;
    if (_window)
        for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->warmUp();
#ifdef __EMSCRIPTEN__
    if (_window) {
        // The browser paces the frames (its animation frame) and must get control back between
        // them: the loop is handed to it and run() returns at once, the engine living on.
        _config.paceToDisplay = false;
        emscripten_set_visibilitychange_callback(
            this, false, [](int, const EmscriptenVisibilityChangeEvent* event, void* engine) -> EM_BOOL {
                auto* self = static_cast<Engine*>(engine);
                // A page in the background gets no more animation frames: the focus loss is
                // handled, and the save written, in a frame of its own right now, as a phone
                // does when the app leaves the screen.
                self->setWindowFocus(!event->hidden);
                if (event->hidden && !self->_quitting) self->frame();
                return false;
            });
        emscripten_set_main_loop_arg(
            [](void* engine) {
                auto* self = static_cast<Engine*>(engine);
                if (self->running()) {
                    self->runFrame();
                    return;
                }
                emscripten_cancel_main_loop();
                self->finishRun();
            },
            this, 0, false);
        return 0;
    }
#endif
    while (running()) runFrame();
    return finishRun();
}

} // namespace engine
