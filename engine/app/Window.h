// Window: the SDL window with its OpenGL context: 3.3 core on the desktop (functions loaded through
// epoxy), OpenGL ES 3.0 (WebGL 2) in the browser.
// Portrait by default; resizable. Used by the Engine in windowed mode only.
//
// Fullscreen is the desktop's (no mode change). Going fullscreen first moves and sizes the window
// over the whole display, then asks for fullscreen: without a window manager nobody would resize
// the window, and SDL would report the display's size for a window that still has its old one
// (the picture laid out for the display, and only a corner of it shown).
#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/app/ScreenArea.h"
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

    // Opens the window and its context; nullptr, with an error logged, when that fails. A width
    // or height below 1 asks for the size that fits the display (fitSize of its usable bounds).
    // width and height are the windowed size also when it opens fullscreen (the size it gets when
    // it leaves fullscreen).
    // shrinkToFit: a size larger than the display's usable area is brought down to fit it,
    // keeping its shape (a remembered size, from a larger display than this one).
    static std::unique_ptr<Window> open(const std::string& title, int width, int height, bool fullscreen,
                                        bool shrinkToFit = false);

    // The largest portrait 9:16 window that fits a display's usable area (screen coordinates,
    // without panels and docks) with room for the window's frame: FIT_SHARE of its height, or of
    // its width when that is what limits. Never below MIN_SIZE.
    static glm::ivec2 fitSize(int usableWidth, int usableHeight);
    static constexpr float FIT_SHARE = 0.9f;
    // size when it fits within the usable area; otherwise scaled down, keeping its shape, to
    // what fitSize allows for it.
    static glm::ivec2 shrinkToFit(glm::ivec2 size, int usableWidth, int usableHeight);
    static constexpr glm::ivec2 MIN_SIZE{90, 160};

    bool fullscreen() const;
    void setFullscreen(bool fullscreen);
    // The size the window has, or had before it went fullscreen (screen coordinates).
    glm::ivec2 windowedSize() const;

    // The colour the Engine clears every drawn frame to, before anything is drawn (r, g, b).
    static constexpr float CLEAR_COLOR[3] = {0.36f, 0.62f, 0.86f};

    // Size of the drawable area in pixels.
    int width() const;
    int height() const;
    void clear(float r, float g, float b);
    // Runs the before-present callback, then shows the frame.
    void present();
    // present() in two halves: finishDrawing() runs the before-present callback and hands the
    // frame's drawing to the driver (glFlush), so that a software renderer rasterises it on its
    // own threads while the caller goes on; swap() then shows it. Nothing may be drawn between
    // the two.
    // area: the part of the frame drawn anew; only it need be shown.
    void finishDrawing(const ScreenArea& area = ScreenArea::all());
    void swap();
    // Whether the back buffer still holds the frame last shown, so that the next one may be
    // drawn over it only where it changed. With a software renderer whose GLX copies part of the
    // back buffer to the window (GLX_MESA_copy_sub_buffer), frames are shown by copying what was
    // drawn: its swap is a copy of the whole buffer anyway, with no display refresh to wait
    // for, and the copy leaves the back buffer as it was. Otherwise by swapping, and the back
    // buffer holds the last frame when its age says 1 (GLX_EXT_buffer_age).
    bool holdsLastFrame() const;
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
    // Where the window was and how big before it went fullscreen.
    glm::ivec2 _windowedPos{0, 0};
    glm::ivec2 _windowedSize{0, 0};
    bool _hasWindowedPos = false;
    std::function<void()> _beforePresent;
    // Finds out how frames are shown (holdsLastFrame), once the context is current.
    void choosePresentation() const;
    mutable bool _presentationChosen = false;
    mutable bool _presentByCopy = false;
    mutable bool _bufferAge = false;
    // What the frame drawn last changed, and the drawable's size when a frame was last shown.
    ScreenArea _drawnArea = ScreenArea::all();
    glm::ivec2 _shownSize{-1, -1};
};

} // namespace engine
