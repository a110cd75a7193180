// UiGameExtension: GameExtension's number display on the UI: setUnitText onto a UI text, an
// ImageText and a SpriteText, and through GameExtension onto a 3D text label, so that screens call
// one name for every kind of target:
//   UiGameExtension::setUnitText(txtGold, gold, "{0:N1}");     // "1.5K"
// The text is GameExtension::GetUnitText(value, format): one unit table and one formatting for the
// gameplay labels and the screens. Also the icons the screens pick by path (rewards, skins).
#pragma once

#include <string>
#include <string_view>

#include "core/GameExtension.h"

namespace engine {
class Image;
class RectTransform;
class Text;
} // namespace engine
class ImageText;
class SpriteText;

class UiGameExtension : public GameExtension {
public:
    // Shows the catalogue's text of GameTexts::NO_AD as a toast ("当前无广告" in Chinese).
    static void toastNoAd();

    // The 3D text label's, from GameExtension.
    using GameExtension::setUnitText;
    // Sets self's text to the value with its unit; nothing when self is null.
    static void setUnitText(engine::Text* self, double value, std::string_view format);
    static void setUnitText(ImageText* self, double value, std::string_view format);
    static void setUnitText(SpriteText* self, double value, std::string_view format);

    // Loads the picture at path into image once it has arrived and turns the image on (an image
    // without a picture draws a plain box, so the templates keep such icons off until then);
    // nativeSize sizes the image to the picture. A missing picture is logged by the loader and
    // changes nothing.
    static void loadIcon(const std::string& path, engine::Image* image, bool nativeSize);

    // Moves rect's node as little as it takes for its rectangle to lie within bounds' (in world
    // space, both axes); a rectangle wider or taller than bounds is centred on them along that
    // axis. Markers and hints put at a point near the screen's edge stay readable so.
    static void keepInside(engine::RectTransform* rect, const engine::RectTransform* bounds);
};
