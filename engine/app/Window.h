// Window: the SDL window with its OpenGL 3.3 core context (functions loaded through epoxy).
// Portrait by default; resizable. Used by the Engine in windowed mode only.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct ImageAsset;

class Window {
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and its context; nullptr, with an error logged, when that fails.
    static std::unique_ptr<Window> open(const std::string& title, int width, int height, bool fullscreen);

    // The colour the Engine clears every drawn frame to, before anything is drawn (r, g, b).
    static constexpr float CLEAR_COLOR[3] = {0.36f, 0.62f, 0.86f};

    // Size of the drawable area in pixels.
    int width() const;
    int height() const;
    void clear(float r, float g, float b);
    // Runs the before-present callback, then shows the frame.
    void present();
    // Called at the end of every frame's drawing, right before it is shown: the one moment the
    // whole frame can be read back (screenshots). One callback; an empty one removes it.
    void setBeforePresent(std::function<void()> callback) { _beforePresent = std::move(callback); }
    // The refresh rate of the display the window is on, in hertz; 0 when the display does not say.
    double refreshRate() const;
    SDL_Window* sdlWindow() const { return _window; }
    // Shows image as the window's icon (title bar, task switcher). False, with an error logged,
    // when SDL cannot take the picture.
    bool setIcon(const ImageAsset& image);

private:
    Window() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    std::function<void()> _beforePresent;
};

} // namespace engine
