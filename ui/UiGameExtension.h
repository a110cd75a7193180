// UiGameExtension: GameExtension's number display on the UI: setUnitText onto a UI text, an
// ImageText and a SpriteText, and through GameExtension onto a 3D text label, so that screens call
// one name for every kind of target:
//   UiGameExtension::setUnitText(txtGold, gold, "{0:N1}");     // "1.5K"
// The text is GameExtension::GetUnitText(value, format): one unit table and one formatting for the
// gameplay labels and the screens.
#pragma once

#include <string_view>

#include "core/GameExtension.h"

namespace engine {
class Text;
}
class ImageText;
class SpriteText;

class UiGameExtension : public GameExtension {
public:
    // The 3D text label's, from GameExtension.
    using GameExtension::setUnitText;
    // Sets self's text to the value with its unit; nothing when self is null.
    static void setUnitText(engine::Text* self, double value, std::string_view format);
    static void setUnitText(ImageText* self, double value, std::string_view format);
    static void setUnitText(SpriteText* self, double value, std::string_view format);
};
