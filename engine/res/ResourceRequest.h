// ResourceRequest<T>: the handle of one asynchronous load made through Resources. The caller keeps
// it (a routine polls done() once per frame) or just attaches callbacks and lets it go: Resources
// holds every request until it completes. Completion always happens on the main thread, inside
// Resources::pump(), in a frame after the one that made the request. A failed load completes too,
// with an empty result and a reason in error().
#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Resources;

// The type-independent part of a request; Resources completes requests through it.
class ResourceRequestBase {
public:
    explicit ResourceRequestBase(std::string path) : _path(std::move(path)) {}
    virtual ~ResourceRequestBase() = default;
    ResourceRequestBase(const ResourceRequestBase&) = delete;
    ResourceRequestBase& operator=(const ResourceRequestBase&) = delete;

    // The path as requested (relative to the resources root, no extension).
    const std::string& path() const { return _path; }
    // True once the request has completed, loaded or failed. Never true inside the load call.
    bool done() const { return _done; }
    // True once the request has completed without a resource.
    bool failed() const { return _done && !hasResult(); }
    // Why the load failed, in words that name the file or path ("cannot decode ui/UiGame.json as
    // Template: ..."; "refused path \"../x\""); empty while pending and on success. A folder load
    // that succeeds names here the files it left out. The game logs it after its own fixed text.
    const std::string& error() const { return _error; }

protected:
    virtual bool hasResult() const = 0;
    // Stores the type-erased asset (empty on failure) and runs the callbacks.
    virtual void deliver(std::shared_ptr<const void> asset) = 0;

private:
    friend class Resources;
    void complete(std::shared_ptr<const void> asset, std::string error) {
        assert(!_done && "a resource request completes once");
        _done = true;
        _error = std::move(error);
        deliver(std::move(asset));
    }

    std::string _path;
    std::string _error;
    bool _done = false;
};

template <class T>
class ResourceRequest final : public ResourceRequestBase {
public:
    // Receives the loaded resource, or an empty pointer when the load failed.
    using Callback = std::function<void(const std::shared_ptr<const T>&)>;

    using ResourceRequestBase::ResourceRequestBase;

    // The loaded resource; empty while pending and after a failure.
    const std::shared_ptr<const T>& result() const { return _result; }

    // Adds a callback, called once on the main thread when the request completes. On a request
    // that is already done it is called at once. Callbacks run in the order they were added.
    void then(Callback callback) {
        if (!callback) return;
        if (done()) {
            callback(_result);
            return;
        }
        _callbacks.push_back(std::move(callback));
    }

private:
    bool hasResult() const override { return _result != nullptr; }

    void deliver(std::shared_ptr<const void> asset) override {
        _result = std::static_pointer_cast<const T>(std::move(asset));
        // Moved out first: a callback may add another one, which then runs at once.
        std::vector<Callback> callbacks = std::move(_callbacks);
        _callbacks.clear();
        for (auto& callback : callbacks) callback(_result);
    }

    std::shared_ptr<const T> _result;
    std::vector<Callback> _callbacks;
};

// One entry of a folder load: the resource's path (relative to the root, no extension), the asset
// and the file it was read from (relative to the root, with its extension: "data/model/tower.json").
template <class T>
struct NamedResource {
    std::string path;
    std::shared_ptr<const T> asset;
    std::string file;
};

// The result of Resources::loadAll<T>: every resource of the folder, sorted by path.
template <class T>
using ResourceList = std::vector<NamedResource<T>>;

} // namespace engine
