// Platform: the few things that differ between the desktop program and the browser page, named
// in one place so that the rest of the engine asks here instead of testing for a platform.
// The game never asks: it sees only the engine's services.
//
// The page is built without threads (it cannot count on being cross-origin isolated, which
// shared memory needs), keeps its save in the browser's IndexedDB through a folder of its
// virtual file system, and reads its resources and fonts from the data packed beside it.
#pragma once

namespace engine::platform {

#ifdef __EMSCRIPTEN__
inline constexpr bool BROWSER = true;
#else
inline constexpr bool BROWSER = false;
#endif

// Threads that read and decode resources off the main thread; 0 reads them on the main thread,
// a request at a time, at the next pump.
inline constexpr int LOADER_THREADS = BROWSER ? 0 : 2;

// The page's folders in its virtual file system: the packed resources, the fonts packed with
// them (there is no fontconfig), and the folder kept in IndexedDB for the save.
inline constexpr const char* WEB_RESOURCES = "/resources";
inline constexpr const char* WEB_FONTS = "/fonts";
inline constexpr const char* WEB_DATA = "/data";

// Writes the page's persistent folder (WEB_DATA) back to IndexedDB, soon and at most one write
// at a time; call it after the store committed. Does nothing on the desktop, where a commit is
// on disk already.
void persistUserData();

// Hands the memory the allocator still keeps from freed blocks back to the system (glibc's
// malloc_trim), after a large batch of frees such as the last level's building. Does nothing
// where the allocator has no such call.
void releaseFreedMemory();

} // namespace engine::platform
