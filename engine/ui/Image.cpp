/*
 * Turns a sprite into tinted rectangles for the draw list. The node's local rectangle and the
 * sprite's texture coordinates are worked out first, then aspect fitting, slicing or filling
 * adjusts them before addRect. Slicing emits nine cells and returns; otherwise one rectangle is
 * drawn, also for a sliced image whose sprite has no usable borders.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/ui/UiDrawList.h"

namespace engine {

void Image::setNativeSize() {
    if (!_sprite) return;
    if (RectTransform* rt = rectTransform()) rt->setSize(_sprite->size);
}

glm::vec2 Image::preferredSize() const { return _sprite ? _sprite->size : Graphic::preferredSize(); }

void Image::populate(UiDrawList& out, const UiDrawState& state) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const glm::vec4 drawn = drawColor();
    const float alpha = drawn.a * state.alpha;
    if (alpha <= 0.0f) return;
    const uint32_t color = packColor({glm::vec3(drawn), alpha});
    Rect r = rt->rect();

    std::shared_ptr<const ImageAsset> texture;
    glm::vec4 uv(0.0f, 0.0f, 1.0f, 1.0f);
    glm::vec2 imageSize(1.0f);
    if (_sprite && _sprite->sheet) {
        texture = _sprite->sheet->image();
        // At least 1 per axis, as the pixel rectangle is divided by it below.
        imageSize = glm::max(glm::vec2(_sprite->sheet->imageSize()), glm::vec2(1.0f));
        const glm::vec4& px = _sprite->rect;
        uv = {px.x / imageSize.x, px.y / imageSize.y, (px.x + px.z) / imageSize.x, (px.y + px.w) / imageSize.y};
    }

    if (preserveAspect && _sprite && _sprite->size.x > 0 && _sprite->size.y > 0 && type != Type::Sliced) {
        const float aspect = _sprite->size.x / _sprite->size.y;
        glm::vec2 fitted = r.size;
        if (fitted.x / std::max(fitted.y, 1e-6f) > aspect)
            fitted.x = fitted.y * aspect;
        else
            fitted.y = fitted.x / aspect;
        // Keeps the pivot point in place: a square sprite in a 200 x 100 rectangle is fitted to
        // 100 x 100, and pivot 0.5 moves its left edge in by 50.
        r.min += (r.size - fitted) * rt->pivot();
        r.size = fitted;
    }

    if (type == Type::Sliced && _sprite && _sprite->sliced()) {
        // Borders in canvas units (l, b, r, t), shrunk together when the rectangle is smaller.
        glm::vec4 b = _sprite->border;
        // Borders adding up to 40 in a width of 20 are halved, so they meet and the middle column
        // has no width.
        const float sx = (b.x + b.z) > r.size.x ? r.size.x / (b.x + b.z) : 1.0f;
        const float sy = (b.y + b.w) > r.size.y ? r.size.y / (b.y + b.w) : 1.0f;
        b *= glm::vec4(sx, sy, sx, sy);
        const float xs[4] = {r.min.x, r.min.x + b.x, r.max().x - b.z, r.max().x};
        const float ys[4] = {r.min.y, r.min.y + b.y, r.max().y - b.w, r.max().y};
        // The same borders in texture space; v grows downwards, so the bottom border is at v1.
        const glm::vec2 spriteUv(uv.z - uv.x, uv.w - uv.y);
        // Taken from the unshrunk border, so corners in a small rectangle are scaled down, not
        // cropped.
        const glm::vec4 f = _sprite->border / glm::vec4(_sprite->size, _sprite->size);
        const float us[4] = {uv.x, uv.x + f.x * spriteUv.x, uv.z - f.z * spriteUv.x, uv.z};
        const float vs[4] = {uv.w, uv.w - f.y * spriteUv.y, uv.y + f.w * spriteUv.y, uv.y};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const Rect cell{{xs[x], ys[y]}, {xs[x + 1] - xs[x], ys[y + 1] - ys[y]}};
                // ys rises with y while vs falls, so a cell's upper edge takes vs[y + 1].
                addRect(out, state, cell, {us[x], vs[y + 1], us[x + 1], vs[y]}, texture, color, true);
            }
        return;
    }

    if (type == Type::Filled) {
        const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
        if (amount <= 0.0f) return;
        if (fillMethod == FillMethod::Horizontal) {
            // Rectangle and texture range are cut by the same share, which crops the picture
            // instead of squeezing it: 0.25 of a 200 wide bar draws 50 units with a quarter of the
            // sprite.
            const float w = r.size.x * amount, du = (uv.z - uv.x) * amount;
            if (fillOrigin == 0) {
                r.size.x = w;
                uv.z = uv.x + du;
            } else {
                // Must come before the width changes, because max() is computed from min and size.
                r.min.x = r.max().x - w;
                r.size.x = w;
                uv.x = uv.z - du;
            }
        } else {
            const float h = r.size.y * amount, dv = (uv.w - uv.y) * amount;
            if (fillOrigin == 0) {
                r.size.y = h;
                // The bottom edge is at uv.w, so filling from the bottom keeps it and moves uv.y.
                uv.y = uv.w - dv;
            } else {
                r.min.y = r.max().y - h;
                r.size.y = h;
                uv.w = uv.y + dv;
            }
        }
    }
    addRect(out, state, r, uv, texture, color, true);
}

} // namespace engine
