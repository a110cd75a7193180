// UiPriceLook: how a price tells the player whether he can pay it. A price he cannot afford is
// drawn in red and its button look is dimmed; the button keeps working (a press then offers the
// missing currency). The screens apply it whenever the price or the balance on show changes:
//   UiPriceLook::apply(txtCost.get(), lookNode, shownGold >= cost);
#pragma once

#include <glm/glm.hpp>

namespace engine {
class Node;
}
class ImageText;

class UiPriceLook {
public:
    // The glyphs of a price too high, and the opacity of its button look.
    static constexpr glm::vec4 SHORT_COLOR{1.0f, 0.28f, 0.22f, 1.0f};
    static constexpr float SHORT_ALPHA = 0.6f;

    // Colours the price's glyphs and sets the look's group opacity (adding the group when the
    // look has none). Either may be null.
    static void apply(ImageText* price, engine::Node* look, bool affordable);
};
