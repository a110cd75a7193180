// Image: draws a sprite (or plain colour without one) tinted by its colour, over the node's
// rectangle. Simple stretches the sprite over the rectangle; Sliced keeps the sprite's 9-slice
// borders at their native size and stretches only the middle (panels and buttons of any size
// from one picture); Filled shows the part given by fillAmount along one axis (bars).
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/SpriteSheet.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };

    const std::shared_ptr<const Sprite>& sprite() const { return _sprite; }
    void setSprite(std::shared_ptr<const Sprite> sprite) { _sprite = std::move(sprite); }

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // 0 to 1: the share shown from the fill origin.
    float fillAmount = 1.0f;
    // Fill from the left or bottom (0) or from the right or top (1).
    int fillOrigin = 0;
    // Keeps the sprite's aspect ratio inside the rectangle (Simple and Filled).
    bool preserveAspect = false;

    // Sizes the rectangle to the sprite's native size (nothing without a sprite).
    void setNativeSize();

    glm::vec2 preferredSize() const override;
    void populate(UiDrawList& out, const UiDrawState& state) override;

private:
    std::shared_ptr<const Sprite> _sprite;
};

} // namespace engine
