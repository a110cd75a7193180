/*
 * Turns a material's picture into a GL texture and remembers it, by image address for pictures in
 * memory and by path for resources. For a path, get() starts the load once, the callback leaves
 * the image in the entry, and a later get() uploads it. collect() drops textures whose in-memory
 * image has died, while those loaded by path stay until the cache is destroyed.
 */
#include "engine/render/TextureCache.h"

#include "engine/render/Gl.h"

#include <cstring>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/res/ImageAsset.h"
#include "engine/res/ResourceSystem.h"

namespace engine {
namespace {

unsigned upload(const ImageAsset& image) {
    // A pixel buffer shorter than the stated size is refused, since the row copies below would
    // read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return 0;
    // Images come top row first; texture coordinate v = 0 is the bottom row.
    const size_t row = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> flipped(image.pixels.size());
    for (int y = 0; y < image.height; ++y)
        std::memcpy(flipped.data() + row * static_cast<size_t>(y),
                    image.pixels.data() + row * static_cast<size_t>(image.height - 1 - y), row);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

} // namespace

TextureCache::~TextureCache() {
    for (auto& [path, entry] : _byPath)
        if (entry->texture) glDeleteTextures(1, &entry->texture);
    for (auto& [image, entry] : _byImage)
        if (entry.texture) glDeleteTextures(1, &entry.texture);
}

unsigned TextureCache::get(const Material& material) {
    if (material.image) {
        ImageEntry& entry = _byImage[material.image.get()];
        // The map key is only an address, which a new image may reuse after the old one is freed.
        // The weak pointer tells them apart: it no longer locks to the same image, so the old
        // texture is deleted and the new image uploaded.
        if (entry.image.lock() != material.image) {
            if (entry.texture) glDeleteTextures(1, &entry.texture);
            entry.image = material.image;
            entry.texture = upload(*material.image);
            ++_uploads;
        }
        return entry.texture;
    }
    if (material.texture.empty()) return 0;
    std::shared_ptr<PathEntry>& slot = _byPath[material.texture];
    if (!slot) slot = std::make_shared<PathEntry>();
    PathEntry& entry = *slot;
    // The callback only stores the image; the GL work waits for this call. Releasing arrived
    // afterwards keeps the upload from repeating.
    if (entry.arrived) {
        entry.texture = upload(*entry.arrived);
        entry.arrived.reset();
        ++_uploads;
    }
    if (!entry.requested) {
        entry.requested = true;
        if (Resources* resources = ResourceSystem::current()) {
            // The callback holds the entry weakly and its own copy of the path, so it touches
            // nothing of the cache if it runs after the cache is gone.
            std::weak_ptr<PathEntry> weak = slot;
            const std::string path = material.texture;
            resources->load<ImageAsset>(path)->then([weak, path](const std::shared_ptr<const ImageAsset>& image) {
                if (!image) {
                    Log::error("render: texture \"" + path + "\" could not be loaded; drawing without it");
                    return;
                }
                if (auto target = weak.lock()) target->arrived = image;
            });
        }
    }
    return entry.texture;
}

void TextureCache::collect() {
    for (auto it = _byImage.begin(); it != _byImage.end();) {
        // The address in the key may dangle by now, so only the weak pointer is asked.
        if (it->second.image.expired()) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = _byImage.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
