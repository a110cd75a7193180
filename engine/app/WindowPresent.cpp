// How the Window shows its frames, apart from the rest of it: GLX brings Xlib's header, whose
// macros (None, Bool, Status...) must not reach other code.
#include "engine/app/Window.h"

#include <SDL.h>

#include <cstring>

#include "engine/render/Gl.h"
#ifndef __EMSCRIPTEN__
#include <epoxy/glx.h>
#endif

namespace engine {

void Window::choosePresentation() const {
    if (_presentationChosen) return;
    _presentationChosen = true;
#ifndef __EMSCRIPTEN__
    // SDL draws through GLX on X11 (also under XWayland); through EGL there is no current GLX
    // drawable, and every frame is drawn whole and swapped.
    Display* display = glXGetCurrentDisplay();
    if (!display || !glXGetCurrentDrawable()) return;
    const int screen = DefaultScreen(display);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool software = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                                       std::strstr(renderer, "swrast"));
    _presentByCopy = software && epoxy_has_glx_extension(display, screen, "GLX_MESA_copy_sub_buffer");
    _bufferAge = epoxy_has_glx_extension(display, screen, "GLX_EXT_buffer_age");
#endif
}

bool Window::holdsLastFrame() const {
    choosePresentation();
    if (_shownSize != glm::ivec2(width(), height())) return false;
    if (_presentByCopy) return true;
#ifndef __EMSCRIPTEN__
    if (_bufferAge) {
        unsigned int age = 0;
        glXQueryDrawable(glXGetCurrentDisplay(), glXGetCurrentDrawable(), GLX_BACK_BUFFER_AGE_EXT, &age);
        return age == 1;
    }
#endif
    return false;
}

void Window::swap() {
    choosePresentation();
    const glm::ivec2 size{width(), height()};
#ifndef __EMSCRIPTEN__
    // A frame of a new size is swapped all the same: the window system learns the drawable's
    // new size from a swap.
    if (_presentByCopy && _shownSize == size) {
        ScreenArea area = _drawnArea;
        if (area.whole) area = {false, {0, 0}, size};
        if (!area.empty())
            glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), area.min.x, area.min.y,
                                 area.max.x - area.min.x, area.max.y - area.min.y);
        _shownSize = size;
        return;
    }
#endif
    SDL_GL_SwapWindow(_window);
    _shownSize = size;
}

} // namespace engine
