#include "engine/app/Platform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine::platform {

void persistUserData() {
#ifdef __EMSCRIPTEN__
    // The page's script (web/page.js) mounts the folder and owns the queue of writes.
    EM_ASM({
        if (Module.vhPersist) Module.vhPersist();
    });
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace engine::platform
