#include "ui/UiPriceLook.h"

#include "engine/scene/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "ui/ImageText.h"

namespace {

constexpr glm::vec4 WHITE{1.0f};

} // namespace

void UiPriceLook::apply(ImageText* price, engine::Node* look, bool affordable) {
    if (price) {
        // Hidden glyphs too: a longer price later shows them again, and clones copy them.
        for (engine::Image* glyph : price->node()->getComponentsInChildren<engine::Image>(true))
            glyph->setColor(affordable ? WHITE : SHORT_COLOR);
    }
    if (look) {
        auto* group = look->getComponent<engine::CanvasGroup>();
        if (!group && affordable) return;
        if (!group) group = look->addComponent<engine::CanvasGroup>();
        group->alpha = affordable ? 1.0f : SHORT_ALPHA;
    }
}
