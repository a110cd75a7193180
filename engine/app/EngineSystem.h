// EngineSystem: a service that takes part in the frame (physics, resources, storage, host
// messages, audio, rendering). The Engine calls the hooks at fixed points of the frame order;
// see Engine.h. Systems are owned by the Engine and torn down in reverse order of adding,
// after the scenes are gone.
#pragma once

#include "engine/app/ScreenArea.h"

namespace engine {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Frame step 1, after input and window events: deliver finished work to the game.
    virtual void beginFrame() {}
    // Frame step 2, once per fixed step, after the components' fixedUpdate.
    virtual void fixedStep(float /*fixedDeltaTime*/) {}
    // Frame step 3, after updates, routines and tweens, before lateUpdate.
    virtual void afterUpdate(float /*deltaTime*/) {}
    // Windowed run() only, once before the first frame: make the GL objects the system will draw
    // with and draw with each of them once where nothing shows, so that no frame of play waits
    // for a shader to compile (a software renderer compiles a shader again for each new
    // combination of state at its first draw).
    virtual void warmUp() {}
    // Frame step 4, windowed mode only, before any system draws: get ready to draw (gather what
    // draw() will draw) and say whether the picture would differ from the one the window shows.
    // When no system says so, the frame is neither drawn nor swapped and the window keeps its
    // picture, so a game at rest costs next to nothing. A system that draws must override this
    // and answer true whenever it cannot tell; the default is for systems that draw nothing.
    virtual bool prepareDraw() { return false; }
    // Frame step 4, in a frame that is drawn, after every system prepared; changed is this
    // system's prepareDraw answer. Where in the window this system's drawing would differ from
    // the picture the window shows. The Engine may then draw only that part of the frame (the
    // union of every system's answer, with the GL scissor test on around it, over the last
    // frame still in the window's back buffer), so a system may answer less than the whole
    // window only when its draw() keeps to the scissor and leaves the test on. The default
    // suits a system that cannot tell: the whole window when it changed, nothing when not.
    virtual ScreenArea changedArea(bool changed) const { return changed ? ScreenArea::all() : ScreenArea{}; }
    // Frame step 4, windowed mode only, when the frame is drawn.
    virtual void draw() {}
    // Frame step 5, after the destroyed objects are freed: commit the frame's writes.
    virtual void endFrame() {}
    // The app went to the background (paused true: the window lost focus or was minimised, or
    // the driver said so) or came back. While paused no frame step but input polling, the
    // drawing of an unchanged picture and endFrame runs, so only what runs on a clock of its own
    // (the mixer) needs to stop here.
    virtual void onPause(bool /*paused*/) {}
    // Called when the scenes are about to be torn down at shutdown.
    virtual void shutdown() {}
};

} // namespace engine
