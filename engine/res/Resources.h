// Resources: the game's packaged data, loaded asynchronously by path. A path is relative to the
// resources root, uses '/', and names no extension ("ui/UiGame", "data/proto/LevelMap"); the asset
// type decides which file extensions it stands for. Files are read and decoded on a small pool of
// loader threads; completions are handed out on the main thread by pump(), which the frame loop
// calls once at the start of every frame, so a request made in frame N completes in frame N + 1 at
// the earliest and never inside the load call. Loaded assets are cached by (type, path, options)
// and shared; releaseUnused() drops what nobody else holds any more.
//
// Paths are confined to the root: an empty or absolute path, a "." or ".." component, a backslash,
// or a file that resolves (through symlinks) outside the root fails without touching the disk
// beyond the root. A file larger than its type's limit (ResourceLimits) is refused before it is
// read. Every failure completes the request, with an empty result and the reason in error().
//
// A Resources is used from the thread that made it (the main thread); only the decoders run on
// the loader threads, and they must not touch main-thread state. The static helpers work anywhere.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/app/Platform.h"
#include "engine/res/LoadOptions.h"
#include "engine/res/ResourceLimits.h"
#include "engine/res/ResourceRequest.h"

namespace engine {

class Resources {
public:
    using Bytes = std::vector<uint8_t>;

    // root: the folder the paths are relative to; it may be missing (then every load fails).
    // loaderThreads 0 reads and decodes on the main thread, in pump().
    // Registers the built-in types TextAsset, BytesAsset and ImageAsset.
    explicit Resources(std::filesystem::path root, int loaderThreads = platform::LOADER_THREADS);
    // Stops the loader threads; pending requests are dropped without calling their callbacks.
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // The root as given, made absolute.
    const std::filesystem::path& root() const;

    // Starts loading the resource of type T at path. The request completes in a later pump(),
    // also when it fails (unknown file, refused path, bad data). Loads of one (type, path, options)
    // made before the first completes share one read and decode; each request still completes once.
    template <class T>
    std::shared_ptr<ResourceRequest<T>> load(std::string_view path, const LoadOptions& options = {});

    // Starts loading every resource of type T in folder and in its subfolders (hidden files and
    // folders, starting with '.', are skipped). Completes once, with one entry per file the type
    // takes, sorted by path; the paths are relative to the root like any load path
    // ("data/model/tower"). Two files of one path (tower.json and tower.txt) are both listed, the
    // one a load of that path would read first, so a caller that needs names of their own can
    // tell (NamedResource::file). A file of the folder that fails to decode is left out and named
    // in error(), while the request still succeeds; a missing or refused folder fails the request.
    template <class T>
    std::shared_ptr<ResourceRequest<ResourceList<T>>> loadAll(std::string_view folder);

    // Completes every request whose work finished before this call: stores results in the cache
    // and runs callbacks. Requests made by those callbacks complete in a later pump(). Returns the
    // number of requests completed.
    size_t pump();

    // Blocks until every load started so far has been read and decoded, so that the next pump()
    // completes all of them. Headless runs use it to make load times a fixed number of frames.
    void waitForLoaders();

    // Drops the cached assets that only the cache still holds. Returns how many were dropped.
    size_t releaseUnused();
    // Assets in the cache, in use or not.
    size_t cachedCount() const;
    // Requests made and not yet completed.
    size_t pendingCount() const;

    // Makes T loadable. name is what error messages show ("TextAsset", "AudioClip"); extensions
    // (".wav", with the dot, matched exactly) are tried in order, and "*" stands for any other file
    // of that name. decode(bytes, file, options) -> std::shared_ptr<T> (or one taking only
    // (bytes, file)) runs on a loader thread; it fails by throwing (its message becomes the
    // request's error()) or by returning empty. A file larger than maxBytes fails unread.
    // Registering a type again replaces it for the loads that start afterwards.
    template <class T, class Decode>
    void registerType(std::string name, std::vector<std::string> extensions, Decode decode,
                      uint64_t maxBytes = ResourceLimits::DEFAULT_BYTES);

    template <class T>
    bool hasType() const {
        return hasTypeOf(typeid(T));
    }
    // The registered name of T, or "" when T is not registered.
    template <class T>
    std::string typeName() const {
        return typeNameOf(typeid(T));
    }

    // The file a load of T at path would read, found now on the calling thread (for tools), as
    // a canonical path; empty when the path is refused or nothing matches.
    template <class T>
    std::filesystem::path resolveFile(std::string_view path) const {
        return resolveFileOf(typeid(T), path);
    }

    // Reads a whole file into bytes. Fails, with the reason in error, when it cannot be read or
    // is larger than maxBytes (checked before anything is read or allocated). Any thread.
    static bool readFile(const std::filesystem::path& file, uint64_t maxBytes, Bytes& bytes, std::string& error);

    // Whether path has the form of a resource path (no file access): non-empty, relative, '/'
    // separated, no empty, "." or ".." component, no backslash or NUL.
    static bool isValidPath(std::string_view path);
    // How messages name a file: relative to root when it lies there ("ui/UiGame.json"), else whole.
    static std::string shownPath(const std::filesystem::path& root, const std::filesystem::path& file);

    // "<executable's folder>/resources" when that folder exists (a build tree, an unpacked copy),
    // else "<executable's folder>/<installed>" when installed is given and that folder exists (an
    // installed program, e.g. "../share/NAME" from its bin/), else empty. The installed root is
    // returned in canonical form. executable is the program file (argv[0]) or its folder; when
    // empty or without a folder, SDL_GetBasePath() is used.
    static std::filesystem::path findDefaultRoot(const std::filesystem::path& executable = {},
                                                 const std::filesystem::path& installed = {});

private:
    using ErasedAsset = std::shared_ptr<const void>;
    using ErasedDecoder = std::function<ErasedAsset(const Bytes&, const std::filesystem::path&, const LoadOptions&)>;
    struct ErasedItem {
        std::string path;
        std::string file;
        ErasedAsset asset;
    };
    using ErasedList = std::vector<ErasedItem>;
    using ListBuilder = std::function<ErasedAsset(const ErasedList&)>;
    struct State;

    void registerErased(std::type_index type, std::string name, std::vector<std::string> extensions, ErasedDecoder decode,
                        uint64_t maxBytes);
    bool hasTypeOf(std::type_index type) const;
    std::string typeNameOf(std::type_index type) const;
    std::filesystem::path resolveFileOf(std::type_index type, std::string_view path) const;
    void startLoad(std::type_index type, const std::string& path, const LoadOptions& options,
                   std::shared_ptr<ResourceRequestBase> request);
    void startLoadAll(std::type_index type, const std::string& folder, ListBuilder build,
                      std::shared_ptr<ResourceRequestBase> request);

    std::unique_ptr<State> _state;
};

template <class T>
std::shared_ptr<ResourceRequest<T>> Resources::load(std::string_view path, const LoadOptions& options) {
    auto request = std::make_shared<ResourceRequest<T>>(std::string(path));
    startLoad(typeid(T), request->path(), options, request);
    return request;
}

template <class T>
std::shared_ptr<ResourceRequest<ResourceList<T>>> Resources::loadAll(std::string_view folder) {
    auto request = std::make_shared<ResourceRequest<ResourceList<T>>>(std::string(folder));
    ListBuilder build = [](const ErasedList& items) -> ErasedAsset {
        auto list = std::make_shared<ResourceList<T>>();
        list->reserve(items.size());
        for (const auto& item : items)
            list->push_back({item.path, std::static_pointer_cast<const T>(item.asset), item.file});
        return list;
    };
    startLoadAll(typeid(T), request->path(), std::move(build), request);
    return request;
}

template <class T, class Decode>
void Resources::registerType(std::string name, std::vector<std::string> extensions, Decode decode, uint64_t maxBytes) {
    ErasedDecoder erased;
    if constexpr (std::is_invocable_v<Decode&, const Bytes&, const std::filesystem::path&, const LoadOptions&>) {
        erased = [decode = std::move(decode)](const Bytes& bytes, const std::filesystem::path& file,
                                              const LoadOptions& options) -> ErasedAsset {
            return std::shared_ptr<const T>(decode(bytes, file, options));
        };
    } else {
        static_assert(std::is_invocable_v<Decode&, const Bytes&, const std::filesystem::path&>,
                      "decode takes (bytes, file[, options]) and returns std::shared_ptr<T>");
        erased = [decode = std::move(decode)](const Bytes& bytes, const std::filesystem::path& file,
                                              const LoadOptions&) -> ErasedAsset {
            return std::shared_ptr<const T>(decode(bytes, file));
        };
    }
    registerErased(typeid(T), std::move(name), std::move(extensions), std::move(erased), maxBytes);
}

} // namespace engine
