#include "ui/SpriteText.h"

#include <algorithm>

#include "core/CommonExtension.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Node.h"

void SpriteText::setText(std::string_view text) {
    _text = std::string(text);
    _layoutPending = false;
    refreshSpriteMap();

    engine::Node* n = node();
    if (n->childCount() == 0) {
        engine::Node* first = n->createChild("SpriteRenderer");
        first->setLocalScale(glm::vec3(1.0f));
        first->setLocalPosition(glm::vec3(0.0f));
        first->addComponent<engine::SpriteRenderer>();
    }

    const auto chars = characters(_text);
    const auto glyphs = CommonExtension::CloneInner<engine::SpriteRenderer>(this, static_cast<int>(chars.size()));
    // Edge to edge: each glyph's centre half its own width past the previous glyph's right edge.
    float x = 0;
    float total = 0;
    float previous = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const float width = showGlyph(*glyphs[i], glyph(chars[i]));
        if (i > 0) x += previous * 0.5f;
        x += width * 0.5f;
        glyphs[i]->node()->setLocalPosition(glm::vec3(x, 0.0f, 0.0f));
        total += width;
        previous = width;
    }
    // Centred on the node.
    for (engine::SpriteRenderer* g : glyphs) {
        engine::Node* glyphNode = g->node();
        glyphNode->setLocalPosition(glyphNode->localPosition() - glm::vec3(total * 0.5f, 0.0f, 0.0f));
    }
}

float SpriteText::showGlyph(engine::SpriteRenderer& renderer, const std::shared_ptr<const engine::Sprite>& sprite) const {
    if (!sprite) {
        renderer.setImage(nullptr);
        renderer.setSprite("");
        return 0.0f;
    }
    const engine::SpriteSheet* sheet = sprite->sheet;
    // A glyph made in code has no sheet: its size still counts, it just has no picture.
    const auto& image = sheet ? sheet->image() : nullptr;
    if (renderer.image() != image) renderer.setImage(image);
    if (sheet && sheet->imageSize().x > 0 && sheet->imageSize().y > 0) {
        const glm::vec2 imageSize(sheet->imageSize());
        renderer.uvRect = {sprite->rect.x / imageSize.x, sprite->rect.y / imageSize.y, sprite->rect.z / imageSize.x,
                           sprite->rect.w / imageSize.y};
    }
    renderer.size = sprite->size / std::max(pixelsPerUnit, 1e-6f);
    renderer.pivot = sprite->pivot;
    // The drawn width in the text's node: the glyph node's own scale applies, the text node's
    // does not (positions are set in the text node's space too).
    return renderer.size.x * renderer.node()->localScale().x;
}

void SpriteText::setTextLater(std::string_view text) {
    _text = std::string(text);
    _layoutPending = true;
}

void SpriteText::start() {
    if (_layoutPending) setText(std::string(_text));
}
