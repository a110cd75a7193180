// Harness: what every test fixture does with a running engine, written once: run frames until a
// condition holds (always with a frame cap, so a test that waits in vain fails instead of
// hanging), tap the screen through the real input and find where a UI node is on it. Screens have theirs in ScreenHarness.h,
// temporary folders are TempFolder.h and the colours pixel tests look for are Palette.h.
#pragma once

#include <chrono>
#include <thread>

#include <glm/glm.hpp>

#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"

namespace testing_support {

// The frame time every fixture runs at, in seconds.
inline constexpr float FRAME_SECONDS = 1.0f / 60.0f;

// A headless engine finishes the loads of its loader threads at the start of each frame
// (ResourceSystem::beginFrame waits for them), so it runs frames back to back. A windowed one
// does not wait: a run that waits for a load there lets the loader threads work between frames.
enum class Pace { Headless, WaitForLoaders };

// Runs frames of FRAME_SECONDS until done() holds or frameCap frames have run; true when it held.
template <class Done>
bool runUntil(engine::Engine& engine, Done&& done, int frameCap, Pace pace = Pace::Headless) {
    for (int i = 0; i < frameCap && !done(); ++i) {
        engine.frame(FRAME_SECONDS);
        if (pace == Pace::WaitForLoaders) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Taps a screen point (pixels, origin bottom-left) through the input and runs the frame that takes it.
inline void tapAt(engine::Engine& engine, glm::vec2 at) {
    engine::Input::current()->injectTap(at.x, at.y);
    engine.frame(FRAME_SECONDS);
}

// The screen point of a UI node's centre (UI world positions are screen pixels).
inline glm::vec2 centreOf(const engine::Node* node) {
    glm::vec3 c[4];
    node->getComponent<engine::RectTransform>()->worldCorners(c);
    return glm::vec2(c[0] + c[2]) * 0.5f;
}

} // namespace testing_support
