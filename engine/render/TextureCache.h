// TextureCache: the GPU textures of the materials the Renderer draws (internal to engine/render).
// A material's texture path is loaded through the running engine's Resources the first time it
// is drawn; until the image arrives (a later frame) or when it fails, the material draws without
// a texture. Images a material holds in memory are uploaded directly and freed once the image is.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

struct ImageAsset;
struct Material;

class TextureCache {
public:
    TextureCache() = default;
    // Frees every texture; the GL context must still be current.
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of material, or 0 when it has none or it is not loaded (yet).
    unsigned get(const Material& material);
    // Frees the textures of in-memory images that are gone.
    void collect();
    // Textures uploaded so far. A texture name freed by collect() may come back for another
    // image, so a frame that uploaded anything is not the frame before, whatever names it uses.
    uint64_t uploads() const { return _uploads; }

private:
    // Shared with the load's callback, which may complete after the cache is gone.
    struct PathEntry {
        unsigned texture = 0;
        bool requested = false;
        std::shared_ptr<const ImageAsset> arrived;
    };
    struct ImageEntry {
        std::weak_ptr<const ImageAsset> image;
        unsigned texture = 0;
    };

    std::map<std::string, std::shared_ptr<PathEntry>> _byPath;
    std::unordered_map<const ImageAsset*, ImageEntry> _byImage;
    uint64_t _uploads = 0;
};

} // namespace engine
