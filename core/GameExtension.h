// GameExtension: small helpers the screens and the level scene call on game types: placements,
// and the display of large numbers with a unit suffix ("1.5K", "2.0AA"). Static functions taking
// the object they extend as their first argument. The UI's own number displays (UI texts,
// ImageText, SpriteText) get their setUnitText overloads from UiGameExtension in ui/, which
// builds on the same unit table and formatting; the 3D text label's is here, for gameplay.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/GameAd.h"

class VaskSdkUtil;
namespace engine {
class TextLabel3D;
}

class GameExtension {
public:
    // --- placements ------------------------------------------------------------------------
    // Asks the bridge to show the placement named after value, with callback as its result
    // handler (may be empty).
    static void CreateAd(VaskSdkUtil* self, GameAd value, std::function<void(bool)> callback = {});
    // CreateAd for a rewarded advertisement: callback hears the first answer only. The bridge
    // keeps a handler until its placement is asked for again, so a host that answers twice (or
    // again later) would otherwise pay the player twice for one advertisement.
    static void CreateRewardAd(VaskSdkUtil* self, GameAd value, std::function<void(bool)> callback);

    // --- number units ----------------------------------------------------------------------
    // The unit of value and value scaled into it: below 1e3 (negatives included) "" and value
    // unchanged; then "K" (÷1e3), "M", "B", "T", "AA" (÷1e15), "AB", ... "AK" (÷1e45) for each
    // factor of 1000 below 1e48; from 1e48 up, and for NaN, "##" with value unchanged.
    static std::string GetUnitString(double& value);

    // The text setUnitText writes: without a unit, value rounded to a whole number (halves away
    // from zero) and put into format as text, so a numeric spec in format has no effect
    // ("{0:N1}" shows "999", "+{0:N1}" "+999"); with one, the scaled value formatted by format
    // and the unit appended ("{0:N1}": "1.5K", "1,000.0K"). See NumberFormat for the formats.
    static std::string GetUnitText(double value, std::string_view format);
    // Sets a 3D text label's text to GetUnitText(value, format) (the level's floating hit-point
    // loss: "-{0:N3}"); nothing when self is null.
    static void setUnitText(engine::TextLabel3D* self, double value, std::string_view format);
};
