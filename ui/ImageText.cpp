/*
 * Draws a text as a row of images. setText refreshes the sprite map, makes sure there is a first
 * child to clone, gets the images from CloneInner and gives each the glyph at the same index.
 * setTextLater only stores the text and raises _layoutPending, which start turns into a setText
 * call.
 */
#include "ui/ImageText.h"

#include "core/CommonExtension.h"
#include "engine/scene/Node.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

void ImageText::setText(std::string_view text) {
    _text = std::string(text);
    // A text set directly replaces a pending one, so start does not lay it out again.
    _layoutPending = false;
    if (refreshSpriteMap()) ensureLayout();

    engine::Node* n = node();
    if (n->childCount() == 0) {
        engine::Node* first = n->createChild("Image");
        first->setLocalScale(glm::vec3(1.0f));
        first->setLocalPosition(glm::vec3(0.0f));
        first->addComponent<engine::RectTransform>();
        first->addComponent<engine::Image>();
    }

    const auto chars = characters(_text);
    const auto images = CommonExtension::CloneInner<engine::Image>(this, static_cast<int>(chars.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        images[i]->setSprite(glyph(chars[i]));
        // Without a sprite nothing changes: the blank keeps the size it had.
        images[i]->setNativeSize();
    }
}

void ImageText::setTextLater(std::string_view text) {
    _text = std::string(text);
    _layoutPending = true;
}

void ImageText::start() {
    // Passes a copy because setText overwrites _text, which its view would otherwise point into.
    if (_layoutPending) setText(std::string(_text));
}

void ImageText::ensureLayout() {
    engine::Node* n = node();
    // A group or fitter already on the node keeps its own settings; these values apply only to one
    // added here.
    if (!n->getComponent<engine::HorizontalLayoutGroup>()) {
        auto* group = n->addComponent<engine::HorizontalLayoutGroup>();
        group->childAlignment = engine::Alignment::MiddleCenter;
        group->childForceExpandWidth = true;
        group->childForceExpandHeight = true;
    }
    if (!n->getComponent<engine::ContentSizeFitter>()) {
        auto* fitter = n->addComponent<engine::ContentSizeFitter>();
        fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
        fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    }
}
