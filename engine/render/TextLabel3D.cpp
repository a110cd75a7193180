/*
 * Keeps a label's text and style and turns them into a bitmap and a material only on request.
 * setText() and setStyle() just mark the bitmap stale; bitmap() then fetches it from the shared
 * rasterizer, and material() and worldSize() go through bitmap() so that they see the current one.
 * Enabled labels stand in one shared list, where _slot is each label's index.
 */
#include "engine/render/TextLabel3D.h"

#include <cmath>

#include "engine/render/Material.h"
#include "engine/res/ImageAsset.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

std::vector<TextLabel3D*>& activeList() {
    static std::vector<TextLabel3D*> list;
    return list;
}

} // namespace

LabelStyle TextLabel3D::defaultStyle() {
    LabelStyle style;
    style.outline = 4;
    style.shadowOffset = {3, 4};
    return style;
}

TextLabel3D::TextLabel3D() = default;

TextLabel3D::TextLabel3D(std::string text) : _text(std::move(text)) {}

TextLabel3D::TextLabel3D(const TextLabel3D& other)
    : Component(other), color(other.color), pivot(other.pivot), depthTest(other.depthTest), _text(other._text),
      _size(other._size), _style(other._style), _bitmap(other._bitmap), _bitmapValid(other._bitmapValid),
      _material(other._material) {}

TextLabel3D::~TextLabel3D() { TextLabel3D::onDisable(); }

const std::vector<TextLabel3D*>& TextLabel3D::active() { return activeList(); }

void TextLabel3D::onEnable() {
    if (_slot < 0) {
        auto& list = activeList();
        _slot = static_cast<int>(list.size());
        list.push_back(this);
    }
}

void TextLabel3D::onDisable() {
    if (_slot < 0) return;
    auto& list = activeList();
    // When this label is itself the last entry, the two writes change nothing and pop_back()
    // removes it.
    TextLabel3D* last = list.back();
    list[static_cast<size_t>(_slot)] = last;
    last->_slot = _slot;
    list.pop_back();
    _slot = -1;
}

void TextLabel3D::setText(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    _bitmapValid = false;
}

void TextLabel3D::setStyle(const LabelStyle& style) {
    if (style == _style) return;
    _style = style;
    _bitmapValid = false;
}

std::shared_ptr<const TextBitmap> TextLabel3D::bitmap() {
    if (!_bitmapValid) {
        // Set whatever the result, so an empty text or a failed render is not tried again until
        // the text or style changes.
        _bitmapValid = true;
        _bitmap = TextRasterizer::shared().get(_text, _style);
        _material.reset();
    }
    return _bitmap;
}

std::shared_ptr<const Material> TextLabel3D::material() {
    if (!bitmap()) return nullptr;
    if (!_material) {
        _material = std::make_shared<Material>();
        _material->image = _bitmap->image;
    }
    return _material;
}

glm::vec2 TextLabel3D::worldSize() {
    const auto b = bitmap();
    if (!b || !node()) return glm::vec2(0.0f);
    const glm::vec3 scale = node()->lossyScale();
    // World units per bitmap pixel: size 2 with a line height of 80 gives 0.025, so a 120 x 90
    // bitmap, margins included, measures 3 x 2.25 at scale 1.
    const float unit = _size / static_cast<float>(b->lineHeight);
    return {static_cast<float>(b->image->width) * unit * std::abs(scale.x),
            static_cast<float>(b->image->height) * unit * std::abs(scale.y)};
}

} // namespace engine
