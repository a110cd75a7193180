/*
 * Holds what one sprite shows and keeps the list of enabled sprites handed out by active().
 * setSprite() and setImage() replace the material as a whole and never edit it, and an image in
 * memory wins over a path. onEnable() and onDisable() use _slot, the sprite's index in that list
 * or -1, to join and leave without a search.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/Material.h"

namespace engine {
namespace {

std::vector<SpriteRenderer*>& activeList() {
    static std::vector<SpriteRenderer*> list;
    return list;
}

} // namespace

// _slot stays -1, so a copy is not listed until its own onEnable().
SpriteRenderer::SpriteRenderer(const SpriteRenderer& other)
    : Component(other), uvRect(other.uvRect), color(other.color), size(other.size), pivot(other.pivot),
      billboard(other.billboard), depthTest(other.depthTest), _sprite(other._sprite), _image(other._image),
      _material(other._material) {}

SpriteRenderer::~SpriteRenderer() { SpriteRenderer::onDisable(); }

const std::vector<SpriteRenderer*>& SpriteRenderer::active() { return activeList(); }

void SpriteRenderer::onEnable() {
    if (_slot < 0) {
        auto& list = activeList();
        _slot = static_cast<int>(list.size());
        list.push_back(this);
    }
}

void SpriteRenderer::onDisable() {
    if (_slot < 0) return;
    auto& list = activeList();
    // The last entry fills the gap: removing A from [A, B, C] leaves [C, B]. _slot is cleared at
    // the end because last may be this sprite.
    SpriteRenderer* last = list.back();
    list[static_cast<size_t>(_slot)] = last;
    last->_slot = _slot;
    list.pop_back();
    _slot = -1;
}

void SpriteRenderer::setSprite(std::string path) {
    if (path == _sprite && (_material || path.empty())) return;
    _sprite = std::move(path);
    // While an image is set the path is only remembered; setImage(nullptr) returns to it.
    if (_image) return;
    if (_sprite.empty()) {
        _material.reset();
        return;
    }
    auto material = std::make_shared<Material>();
    material->texture = _sprite;
    _material = std::move(material);
}

void SpriteRenderer::setImage(std::shared_ptr<const ImageAsset> image) {
    _image = std::move(image);
    if (!_image) {
        _material.reset();
        // Back to the resource, if one was named.
        std::string path = std::move(_sprite);
        _sprite.clear();
        setSprite(std::move(path));
        return;
    }
    auto material = std::make_shared<Material>();
    material->image = _image;
    _material = std::move(material);
}

} // namespace engine
