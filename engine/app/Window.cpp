/*
 * Opens an SDL window with an OpenGL context and looks after its size, fullscreen state, icon and
 * the end of each frame. Opening starts video first, then sets the GL attributes, which SDL reads
 * when it creates the window, and only then creates window and context. A failure on the way is
 * logged and gives null, and the destructor undoes whatever was already made. The windowed size
 * and position are kept aside while fullscreen, so that leaving it can restore them.
 */
#include "engine/app/Window.h"

#include <SDL.h>
#include "engine/render/Gl.h"

#include <algorithm>
#include <string_view>

#include "engine/app/Platform.h"
#include "engine/log/Log.h"
#include "engine/res/ImageAsset.h"

namespace engine {
namespace {

// SDL falls back to these by itself when it cannot reach a display (an X server that turned the
// connection away for a moment, on a loaded machine): the game would then run on with no window
// on any screen. They count only when SDL_VIDEODRIVER names them.
bool showsNoWindow(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

bool driverAsked(std::string_view driver) {
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!hint) return false;
    // A list of names, separated by commas.
    for (std::string_view names(hint); !names.empty();) {
        // Without a comma this is npos, and substr then takes all that remains, so the last name
        // is compared too: "x11,dummy" is tested as "x11", then "dummy". A name has to match
        // exactly, spaces included.
        const size_t comma = names.find(',');
        if (names.substr(0, comma) == driver) return true;
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 1);
    }
    return false;
}

// Tries to reach the display a few times: a refused connection is often gone a moment later.
constexpr int VIDEO_TRIES = 5;
// The pause doubles after each failed try, 100, 200, 400 and 800 ms, so giving up takes 1.5 s of
// waiting besides the tries themselves.
constexpr Uint32 FIRST_RETRY_MS = 100;

bool startVideo() {
    std::string problem;
    Uint32 pause = FIRST_RETRY_MS;
    for (int attempt = 1; attempt <= VIDEO_TRIES; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            problem = std::string("SDL video could not start: ") + SDL_GetError();
        } else {
            const char* driver = SDL_GetCurrentVideoDriver();
            if (!driver || !showsNoWindow(driver) || driverAsked(driver)) {
                Log::info(std::string("window: video through SDL's \"") + (driver ? driver : "?") + "\" driver");
                return true;
            }
            problem = std::string("no display to open it on (SDL's video fell back to \"") + driver + "\")";
            // The fallback driver did start. Unless it is shut down, the next SDL_InitSubSystem
            // would only raise a count and keep the same driver.
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
        if (attempt < VIDEO_TRIES) {
            Log::info("window: " + problem + "; trying again");
            SDL_Delay(pause);
            pause *= 2;
        }
    }
    Log::error("window: " + problem + " (no display? try --headless)");
    return false;
}

} // namespace

Window::~Window() {
    // The context goes before the window it was made for, and video last, as both depend on it.
    // Either pointer may be null when open gave up half way.
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Window> Window::open(const std::string& title, int width, int height, bool fullscreen, bool shrinkToFit) {
    if (!startVideo()) return nullptr;
#ifdef __EMSCRIPTEN__
    // WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    // Made only after video has started: from here an early return destroys this object, and its
    // destructor gives back the subsystem startVideo took.
    auto window = std::unique_ptr<Window>(new Window());
    SDL_Rect display{0, 0, 0, 0};
    // A size below 1 on either axis leaves both to be chosen from the display.
    if (width < 1 || height < 1) {
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
            Log::info(std::string("window: the display's usable size is unknown (") + SDL_GetError() +
                      "); opening at 540x960");
            // An assumed usable area, not the window's size: fitSize still takes its share of it.
            usable = {0, 0, 600, 1067};
        }
        const glm::ivec2 fitted = fitSize(usable.w, usable.h);
        width = fitted.x;
        height = fitted.y;
    }
    SDL_Rect usable{0, 0, 0, 0};
    // When the usable area is unknown, the size stays as it is.
    if (shrinkToFit && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const glm::ivec2 fitted = Window::shrinkToFit({width, height}, usable.w, usable.h);
        width = fitted.x;
        height = fitted.y;
    }
    // Noted before fullscreen is considered, so a window that opens fullscreen still has a size to
    // return to.
    window->_windowedSize = {width, height};
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A resizable canvas is stretched over the whole browser window by SDL; the page keeps the
    // portrait size it was opened at and scales it to fit instead (web/page.js).
    if constexpr (platform::BROWSER) flags &= ~static_cast<Uint32>(SDL_WINDOW_RESIZABLE);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = width, h = height;
    // Opened over the whole display, so that it covers it also where no window manager does it.
    if (fullscreen && SDL_GetDisplayBounds(0, &display) == 0) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        x = display.x;
        y = display.y;
        w = display.w;
        h = display.h;
    } else if (fullscreen) {
        // Without the display's bounds the window keeps its windowed size and centred position,
        // and SDL is left to enlarge it.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window->_window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
    if (!window->_window) {
        Log::error(std::string("window: could not open: ") + SDL_GetError());
        return nullptr;
    }
    window->_context = SDL_GL_CreateContext(window->_window);
    if (!window->_context) {
        Log::error(std::string("window: no OpenGL 3.3 core context: ") + SDL_GetError());
        return nullptr;
    }
    // Vsync keeps a windowed game at the display's rate without burning a core.
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    return window;
}

// The tighter axis decides, and the height is rounded down to whole units of 16: 970 gives 60
// units, so 540 by 960. The minimum wins over the fit, so on a very small display the result can
// exceed the usable area.
glm::ivec2 Window::fitSize(int usableWidth, int usableHeight) {
    const float height = std::min(static_cast<float>(usableHeight) * FIT_SHARE,
                                  static_cast<float>(usableWidth) * FIT_SHARE * 16.0f / 9.0f);
    // Whole pixels, 9:16 to the pixel: the height a multiple of 16.
    const int units = std::max(static_cast<int>(height / 16.0f), MIN_SIZE.y / 16);
    return {units * 9, units * 16};
}

// Both axes get the same scale, taken from the tighter one: 1080 by 1920 in an area of 1920 by
// 1040 is scaled by the height. The minimum is applied to each axis separately and can change the
// proportions. The size must be above 0, as it is divided by; open sees to that beforehand.
glm::ivec2 Window::shrinkToFit(glm::ivec2 size, int usableWidth, int usableHeight) {
    if (size.x <= usableWidth && size.y <= usableHeight) return size;
    const float scale = std::min(static_cast<float>(usableWidth) * FIT_SHARE / static_cast<float>(size.x),
                                 static_cast<float>(usableHeight) * FIT_SHARE / static_cast<float>(size.y));
    return {std::max(static_cast<int>(static_cast<float>(size.x) * scale), MIN_SIZE.x),
            std::max(static_cast<int>(static_cast<float>(size.y) * scale), MIN_SIZE.y)};
}

// The desktop flag contains SDL's plain fullscreen bit, so either kind of fullscreen counts.
// Asking SDL avoids a copy of the state that could go stale.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

glm::ivec2 Window::windowedSize() const {
    if (fullscreen()) return _windowedSize;
    glm::ivec2 size{0, 0};
    SDL_GetWindowSize(_window, &size.x, &size.y);
    return size;
}

void Window::setFullscreen(bool on) {
    if (on == fullscreen()) return;
    if (on) {
        // Read before the window is moved and resized below, or the display's own bounds would be
        // remembered as the windowed ones.
        SDL_GetWindowSize(_window, &_windowedSize.x, &_windowedSize.y);
        SDL_GetWindowPosition(_window, &_windowedPos.x, &_windowedPos.y);
        _hasWindowedPos = true;
        // A negative index means SDL could not tell the display; the first one is used then.
        const int index = std::max(SDL_GetWindowDisplayIndex(_window), 0);
        SDL_Rect display{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(index, &display) == 0) {
            SDL_SetWindowPosition(_window, display.x, display.y);
            SDL_SetWindowSize(_window, display.w, display.h);
        }
        if (SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            Log::error(std::string("window: could not go fullscreen: ") + SDL_GetError());
        return;
    }
    if (SDL_SetWindowFullscreen(_window, 0) != 0)
        Log::error(std::string("window: could not leave fullscreen: ") + SDL_GetError());
    // Going fullscreen resized the window to the display beforehand, so the size SDL itself would
    // return to may be the display's.
    SDL_SetWindowSize(_window, _windowedSize.x, _windowedSize.y);
    // False when the window was opened fullscreen and has never had a windowed position to go back
    // to.
    if (_hasWindowedPos)
        SDL_SetWindowPosition(_window, _windowedPos.x, _windowedPos.y);
    else
        SDL_SetWindowPosition(_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

bool Window::setIcon(const ImageAsset& image) {
    // Four bytes a pixel with no padding between rows, as the pitch below assumes: 64 by 64 needs
    // 16384 bytes. The casts come before the multiplication so that it cannot overflow an int.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        Log::error("window: the icon is not a whole RGBA picture");
        return false;
    }
    // The surface only borrows the pixels; SDL copies them into the window's icon.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                              image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::error(std::string("window: the icon could not be set: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(_window, surface);
    SDL_FreeSurface(surface);
    return true;
}

// Pixels, not the window points SDL_GetWindowSize gives: at a display scale of 2, a window 540
// points wide is 1080 here.
int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return h;
}

double Window::refreshRate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(_window);
    // 0 stands for an unknown rate, which FramePacer::refreshOrDefault replaces with its default.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0.0;
    return mode.refresh_rate;
}

void Window::clear(float r, float g, float b) {
    // Set again at each clear, so that drawing follows a resized window.
    glViewport(0, 0, width(), height());
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Window::present() {
    finishDrawing();
    swap();
}

void Window::finishDrawing(const ScreenArea& area) {
    // Stored before the hook runs, so the hook can already rely on this frame's area. The flush
    // comes last so that GL commands issued by the hook are sent along with the frame.
    _drawnArea = area;
    if (_beforePresent) _beforePresent();
    glFlush();
}

} // namespace engine
