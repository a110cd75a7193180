// Screen: the size of the picture in pixels, for cameras, input and layout. In windowed mode it
// is the window's drawable size (it follows resizes); without a window (headless, or before the
// window opens) it is a virtual screen, 1080 × 1920 unless set, so that cameras still project
// and the game's screen-space logic runs the same way.
#pragma once

#include <glm/glm.hpp>

namespace engine {

class Screen {
public:
    static constexpr int DEFAULT_VIRTUAL_WIDTH = 1080;
    static constexpr int DEFAULT_VIRTUAL_HEIGHT = 1920;

    // Pixels; always at least 1.
    static int width() { return size().x; }
    static int height() { return size().y; }
    // The window's drawable size when the running engine has a window; otherwise the virtual size.
    static glm::ivec2 size();
    // Whether size() comes from a real window.
    static bool hasWindow();

    // The size used without a window. Values below 1 are raised to 1.
    static void setVirtualSize(int width, int height);
    static glm::ivec2 virtualSize() { return _virtualSize; }

private:
    static inline glm::ivec2 _virtualSize{DEFAULT_VIRTUAL_WIDTH, DEFAULT_VIRTUAL_HEIGHT};
};

} // namespace engine
