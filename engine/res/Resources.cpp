#include "engine/res/Resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <limits>
#include <map>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "engine/res/BytesAsset.h"
#include "engine/res/ImageAsset.h"
#include "engine/res/ResourceWorkers.h"
#include "engine/res/TextAsset.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct AssetType {
    std::string name;
    std::vector<std::string> extensions; // in order of preference; "*" is any other file
    uint64_t maxBytes = ResourceLimits::DEFAULT_BYTES;
    std::function<std::shared_ptr<const void>(const Resources::Bytes&, const fs::path&, const LoadOptions&)> decode;
};

// What the cache and the in-flight table are keyed by.
struct Key {
    std::type_index type;
    std::string path;
    LoadOptions options;

    friend bool operator<(const Key& a, const Key& b) {
        return std::tie(a.type, a.path, a.options) < std::tie(b.type, b.path, b.options);
    }
};

// One file of a folder load.
struct FolderItem {
    std::string path;
    std::string file;
    bool preferred = false; // the file a single load of path reads: only it goes into the cache
    std::shared_ptr<const void> asset;
};

// What a loader thread hands back for one job.
struct Finished {
    uint64_t job = 0;
    bool ok = false;
    std::shared_ptr<const void> asset; // single loads
    std::vector<FolderItem> items;     // folder loads
    std::string error;
};

// Shared with the loader tasks, which may still run while the Resources goes away.
struct Inbox {
    std::mutex mutex;
    std::condition_variable posted;
    std::vector<Finished> finished;
    uint64_t postedCount = 0; // every job posts exactly once

    void post(Finished result) {
        {
            std::lock_guard lock(mutex);
            finished.push_back(std::move(result));
            ++postedCount;
        }
        posted.notify_all();
    }
};

std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return parts;
        start = slash + 1;
    }
}

// True when canonical lies in canonicalRoot (or is it, when allowRoot).
bool isInside(const fs::path& canonicalRoot, const fs::path& canonical, bool allowRoot) {
    auto root = canonicalRoot.begin();
    auto it = canonical.begin();
    for (; root != canonicalRoot.end(); ++root, ++it) {
        // A trailing separator of the root shows up as an empty last element.
        if (root->empty() && std::next(root) == canonicalRoot.end()) break;
        if (it == canonical.end() || *it != *root) return false;
    }
    return allowRoot || it != canonical.end();
}

// The canonical form of an existing file or folder, or empty when it leaves the root.
fs::path confine(const fs::path& root, const fs::path& canonicalRoot, const fs::path& target, bool allowRoot,
                 std::string& error) {
    std::error_code ec;
    fs::path canonical = fs::canonical(target, ec);
    if (ec) {
        error = "cannot resolve " + Resources::shownPath(root, target) + ": " + ec.message();
        return {};
    }
    if (!isInside(canonicalRoot, canonical, allowRoot)) {
        error = "refused: " + Resources::shownPath(root, target) + " resolves outside the resources root";
        return {};
    }
    return canonical;
}

bool isRegularFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec); // follows symlinks; the root check comes after
}

// Rank of a file name among a type's extensions; -1 when the type does not take it.
int rankOf(const fs::path& file, const std::vector<std::string>& extensions) {
    const std::string ext = file.extension().string();
    int wildcard = -1;
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (extensions[i] == "*") {
            if (wildcard < 0) wildcard = static_cast<int>(i);
        } else if (extensions[i] == ext) {
            return static_cast<int>(i);
        }
    }
    return wildcard;
}

// A file found for a resource: as named in its folder (its extension picks the decoder) and its
// canonical form (what is read, once it has been checked to lie inside the root).
struct Located {
    fs::path named;
    fs::path canonical;
    bool found() const { return !canonical.empty(); }
};

Located locate(const fs::path& root, const fs::path& canonicalRoot, const fs::path& named, std::string& error) {
    return Located{named, confine(root, canonicalRoot, named, false, error)};
}

// The file a valid resource path stands for; not found() with the reason in error.
Located resolve(const fs::path& root, const fs::path& canonicalRoot, std::string_view path, const AssetType& type,
                std::string& error) {
    const auto parts = splitPath(path);
    fs::path folder = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) folder /= fs::path(parts[i]);
    const std::string stem(parts.back());

    for (const std::string& ext : type.extensions) {
        if (ext != "*") {
            fs::path candidate = folder / (stem + ext);
            if (isRegularFile(candidate)) return locate(root, canonicalRoot, candidate, error);
            continue;
        }
        // Any other file of that name; the first by file name keeps the choice stable.
        fs::path best;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& file = it->path();
            if (file.stem() != stem || !isRegularFile(file)) continue;
            if (best.empty() || file.filename() < best.filename()) best = file;
        }
        if (!best.empty()) return locate(root, canonicalRoot, best, error);
    }
    error = "no " + type.name + " file for " + std::string(path);
    return {};
}

std::shared_ptr<const void> readAndDecode(const fs::path& root, const AssetType& type, const Located& located,
                                          const LoadOptions& options, std::string& error) {
    const fs::path& file = located.named;
    const std::string name = Resources::shownPath(root, file);
    Resources::Bytes bytes;
    std::string why;
    if (!Resources::readFile(located.canonical, type.maxBytes, bytes, why)) {
        error = name + ": " + why;
        return nullptr;
    }
    try {
        auto asset = type.decode(bytes, file, options);
        if (!asset) error = "cannot decode " + name + " as " + type.name;
        return asset;
    } catch (const std::bad_alloc&) {
        error = "cannot decode " + name + " as " + type.name + ": out of memory";
    } catch (const std::exception& e) {
        error = "cannot decode " + name + " as " + type.name + ": " + e.what();
    } catch (...) {
        error = "cannot decode " + name + " as " + type.name;
    }
    return nullptr;
}

// A file of a folder that a type takes, with its resource path and its rank among the type's
// extensions (lower is preferred).
struct Listed {
    std::string path;
    int rank;
    fs::path file;
    bool preferred = false;
};

// Every file of a type in folder and below, sorted by path and, within one path, in the order a
// single load prefers them (the first of each path is marked preferred).
std::vector<Listed> listFolder(const fs::path& root, const fs::path& folder, const AssetType& type) {
    std::vector<Listed> files;
    std::error_code ec;
    // Folder symlinks are not followed: a folder load stays within the tree it names.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        if (file.filename().string().starts_with('.')) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!isRegularFile(file)) continue;
        const int rank = rankOf(file, type.extensions);
        if (rank < 0) continue;
        const fs::path relative = file.lexically_relative(root);
        std::string path = (relative.parent_path() / relative.stem()).generic_string();
        if (!Resources::isValidPath(path)) continue;
        files.push_back({std::move(path), rank, file});
    }
    std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) {
        const fs::path aName = a.file.filename(), bName = b.file.filename();
        return std::tie(a.path, a.rank, aName) < std::tie(b.path, b.rank, bName);
    });
    for (size_t i = 0; i < files.size(); ++i) files[i].preferred = i == 0 || files[i - 1].path != files[i].path;
    return files;
}

} // namespace

struct Resources::State {
    struct Job {
        Key key;
        ListBuilder build; // set for folder loads
        std::vector<std::shared_ptr<ResourceRequestBase>> waiters;
    };
    struct Ready {
        std::shared_ptr<ResourceRequestBase> request;
        ErasedAsset asset;
        std::string error;
    };

    fs::path root;
    fs::path canonicalRoot;
    std::thread::id mainThread = std::this_thread::get_id();
    std::map<std::type_index, std::shared_ptr<const AssetType>> types;
    std::map<Key, ErasedAsset> cache;
    std::map<Key, uint64_t> inFlight; // single loads only
    std::unordered_map<uint64_t, Job> jobs;
    uint64_t nextJob = 1;
    std::vector<Ready> ready; // completions that need no loader: cache hits and refused requests
    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    // Declared last so it is destroyed first: the threads are joined before anything they post to goes.
    ResourceWorkers workers;

    State(fs::path rootIn, int threads) : root(std::move(rootIn)), workers(threads) {}

    bool onMainThread() const { return std::this_thread::get_id() == mainThread; }

    std::shared_ptr<const AssetType> typeOf(std::type_index type) const {
        auto found = types.find(type);
        return found == types.end() ? nullptr : found->second;
    }

    // The cached asset of key, stored first when absent, so every request of a key shares one asset.
    ErasedAsset share(const Key& key, ErasedAsset asset) { return cache.try_emplace(key, std::move(asset)).first->second; }
};

Resources::Resources(fs::path root, int loaderThreads) {
    std::error_code ec;
    fs::path absolute = fs::absolute(root, ec);
    if (ec) absolute = root;
    _state = std::make_unique<State>(absolute, loaderThreads);
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    _state->canonicalRoot = ec ? absolute.lexically_normal() : canonical;

    // Decoders call into SDL on the loader threads, and SDL sets up two things lazily without
    // proper locking: its per-thread error slot (until it exists, racing threads share one global
    // error buffer) and SDL_image's PNG decoder. Both are set up here, before any loader runs.
    // (SDL_image is never shut down here: other modules may still use it.)
    SDL_GetError();
    IMG_Init(IMG_INIT_PNG);

    // Any file can be read as text (a model record may carry any extension); the listed ones win
    // when several files share a name.
    registerType<TextAsset>("TextAsset", {".json", ".txt", ".txtpb", ".xml", ".csv", "*"}, &TextAsset::decode,
                            ResourceLimits::TEXT_BYTES);
    registerType<BytesAsset>("BytesAsset", {".bytes", ".bin", ".pb", "*"}, &BytesAsset::decode,
                             ResourceLimits::BINARY_BYTES);
    registerType<ImageAsset>("ImageAsset", {".png", ".svg"}, &ImageAsset::decode, ResourceLimits::IMAGE_BYTES);
}

Resources::~Resources() = default;

const fs::path& Resources::root() const { return _state->root; }

void Resources::registerErased(std::type_index type, std::string name, std::vector<std::string> extensions,
                               ErasedDecoder decode, uint64_t maxBytes) {
    assert(_state->onMainThread() && "Resources is used from the main thread");
    assert(decode && "a resource type needs a decode function");
    auto entry = std::make_shared<AssetType>();
    entry->name = std::move(name);
    entry->extensions = std::move(extensions);
    entry->decode = std::move(decode);
    entry->maxBytes = maxBytes;
    _state->types[type] = std::move(entry);
}

bool Resources::hasTypeOf(std::type_index type) const { return _state->typeOf(type) != nullptr; }

std::string Resources::typeNameOf(std::type_index type) const {
    auto entry = _state->typeOf(type);
    return entry ? entry->name : std::string();
}

bool Resources::readFile(const fs::path& file, uint64_t maxBytes, Bytes& bytes, std::string& error) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        error = "cannot read: " + ec.message();
        return false;
    }
    // Checked before anything is allocated: a file larger than memory must fail, not abort.
    if (size > maxBytes) {
        error = std::to_string(size) + " bytes, over the limit of " + ResourceLimits::bytesText(maxBytes) +
                " for this kind of file";
        return false;
    }
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = "cannot open the file";
            return false;
        }
        bytes.resize(static_cast<size_t>(size));
        if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
            error = "cannot read the file to its end";
            return false;
        }
        // A file that grew since its size was taken is read only up to that size.
    } catch (const std::exception& e) {
        error = std::string("cannot read the file: ") + e.what();
        return false;
    }
    return true;
}

std::string Resources::shownPath(const fs::path& root, const fs::path& file) {
    const fs::path relative = file.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return file.string();
    return relative.generic_string();
}

bool Resources::isValidPath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    for (std::string_view part : splitPath(path))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

fs::path Resources::resolveFileOf(std::type_index type, std::string_view path) const {
    auto entry = _state->typeOf(type);
    if (!entry || !isValidPath(path)) return {};
    std::string error;
    return resolve(_state->root, _state->canonicalRoot, path, *entry, error).canonical;
}

void Resources::startLoad(std::type_index type, const std::string& path, const LoadOptions& options,
                          std::shared_ptr<ResourceRequestBase> request) {
    State& s = *_state;
    assert(s.onMainThread() && "Resources is used from the main thread");
    auto entry = s.typeOf(type);
    assert(entry && "load of a resource type that was never registered");
    if (!entry) {
        s.ready.push_back({std::move(request), nullptr, "resource type not registered"});
        return;
    }
    if (!isValidPath(path)) {
        s.ready.push_back({std::move(request), nullptr, "refused path \"" + path + "\""});
        return;
    }
    Key key{type, path, options};
    if (auto cached = s.cache.find(key); cached != s.cache.end()) {
        s.ready.push_back({std::move(request), cached->second, {}});
        return;
    }
    if (auto running = s.inFlight.find(key); running != s.inFlight.end()) {
        s.jobs.at(running->second).waiters.push_back(std::move(request));
        return;
    }

    const uint64_t id = s.nextJob++;
    s.inFlight.emplace(key, id);
    s.jobs.emplace(id, State::Job{key, nullptr, {std::move(request)}});
    s.workers.submit([id, entry, path, options, root = s.root, canonicalRoot = s.canonicalRoot, inbox = s.inbox] {
        Finished result;
        result.job = id;
        const Located file = resolve(root, canonicalRoot, path, *entry, result.error);
        if (file.found()) result.asset = readAndDecode(root, *entry, file, options, result.error);
        result.ok = result.asset != nullptr;
        inbox->post(std::move(result));
    });
}

void Resources::startLoadAll(std::type_index type, const std::string& folder, ListBuilder build,
                             std::shared_ptr<ResourceRequestBase> request) {
    State& s = *_state;
    assert(s.onMainThread() && "Resources is used from the main thread");
    auto entry = s.typeOf(type);
    assert(entry && "load of a resource type that was never registered");
    if (!entry) {
        s.ready.push_back({std::move(request), nullptr, "resource type not registered"});
        return;
    }
    if (!isValidPath(folder)) {
        s.ready.push_back({std::move(request), nullptr, "refused path \"" + folder + "\""});
        return;
    }

    const uint64_t id = s.nextJob++;
    s.jobs.emplace(id, State::Job{Key{type, folder, {}}, std::move(build), {std::move(request)}});
    s.workers.submit([id, entry, folder, root = s.root, canonicalRoot = s.canonicalRoot, inbox = s.inbox] {
        Finished result;
        result.job = id;
        const fs::path dir = root / fs::path(folder);
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            result.error = "no folder " + folder;
        } else if (!confine(root, canonicalRoot, dir, true, result.error).empty()) {
            result.ok = true;
            for (const Listed& listed : listFolder(root, dir, *entry)) {
                std::string error;
                std::shared_ptr<const void> asset;
                if (const Located located = locate(root, canonicalRoot, listed.file, error); located.found())
                    asset = readAndDecode(root, *entry, located, {}, error);
                if (asset) {
                    result.items.push_back(
                        {listed.path, Resources::shownPath(root, listed.file), listed.preferred, std::move(asset)});
                } else {
                    if (!result.error.empty()) result.error += "; ";
                    result.error += "skipped " + listed.path + ": " + error;
                }
            }
        }
        inbox->post(std::move(result));
    });
}

size_t Resources::pump() {
    State& s = *_state;
    assert(s.onMainThread() && "Resources is used from the main thread");
    // Without loader threads the loads requested before this pump are read and decoded now.
    s.workers.runQueued();
    // Both lists are taken before any callback runs, so what the callbacks start waits for the next pump.
    std::vector<State::Ready> ready = std::move(s.ready);
    s.ready.clear();
    std::vector<Finished> finished;
    {
        std::lock_guard lock(s.inbox->mutex);
        finished.swap(s.inbox->finished);
    }

    size_t completed = 0;
    for (auto& item : ready) {
        item.request->complete(std::move(item.asset), std::move(item.error));
        ++completed;
    }
    for (auto& result : finished) {
        auto found = s.jobs.find(result.job);
        if (found == s.jobs.end()) continue;
        State::Job job = std::move(found->second);
        s.jobs.erase(found);

        ErasedAsset asset;
        if (job.build) {
            if (result.ok) {
                ErasedList items;
                items.reserve(result.items.size());
                for (auto& item : result.items) {
                    // Only the file a single load would read stands for the path in the cache.
                    if (item.preferred) item.asset = s.share(Key{job.key.type, item.path, {}}, std::move(item.asset));
                    items.push_back({std::move(item.path), std::move(item.file), std::move(item.asset)});
                }
                asset = job.build(items);
            }
        } else {
            s.inFlight.erase(job.key);
            if (result.ok) asset = s.share(job.key, std::move(result.asset));
        }
        for (auto& waiter : job.waiters) {
            waiter->complete(asset, result.error);
            ++completed;
        }
    }
    return completed;
}

void Resources::waitForLoaders() {
    State& s = *_state;
    const uint64_t submitted = s.nextJob - 1;
    s.workers.runQueued();
    std::unique_lock lock(s.inbox->mutex);
    s.inbox->posted.wait(lock, [&] { return s.inbox->postedCount >= submitted; });
}

size_t Resources::releaseUnused() {
    State& s = *_state;
    assert(s.onMainThread() && "Resources is used from the main thread");
    return std::erase_if(s.cache, [](const auto& entry) { return entry.second.use_count() == 1; });
}

size_t Resources::cachedCount() const { return _state->cache.size(); }

size_t Resources::pendingCount() const {
    size_t pending = _state->ready.size();
    for (const auto& [id, job] : _state->jobs) pending += job.waiters.size();
    return pending;
}

fs::path Resources::findDefaultRoot(const fs::path& executable, const fs::path& installed) {
    fs::path folder;
    std::error_code ec;
    if (!executable.empty()) folder = fs::is_directory(executable, ec) ? executable : executable.parent_path();
    if (folder.empty()) {
        if (char* base = SDL_GetBasePath()) {
            folder = base;
            SDL_free(base);
        }
    }
    if (folder.empty()) return {};
    fs::path candidate = fs::absolute(folder / "resources", ec);
    if (!ec && fs::is_directory(candidate, ec)) return candidate;
    if (installed.empty()) return {};
    // Canonical, so that a root reached through "bin/../share" reads as the folder it is.
    candidate = fs::canonical(folder / installed, ec);
    if (ec || !fs::is_directory(candidate, ec)) return {};
    return candidate;
}

} // namespace engine
