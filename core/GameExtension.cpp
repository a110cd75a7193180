/*
 * Forwards placement requests to the bridge under their text names, and shortens large numbers for
 * display. The number helpers form a chain: setUnitText writes what GetUnitText builds, and
 * GetUnitText relies on GetUnitString to pick the suffix and scale the value in place. Nothing is
 * kept between calls except the answered flag that a reward callback carries.
 */
#include "core/GameExtension.h"

#include <cassert>
#include <memory>
#include <utility>

#include "core/NumberFormat.h"
#include "core/VaskSdkUtil.h"
#include "engine/render/TextLabel3D.h"

// --- placements ----------------------------------------------------------------------------

void GameExtension::CreateAd(VaskSdkUtil* self, GameAd value, std::function<void(bool)> callback) {
    assert(self && "CreateAd needs the bridge (VaskSdkUtil::GetInstance())");
    self->CreateAd(gameAdName(value), std::move(callback));
}

void GameExtension::CreateRewardAd(VaskSdkUtil* self, GameAd value, std::function<void(bool)> callback) {
    // Shared because std::function may copy the lambda; every copy must see the same flag. Each
    // request gets its own.
    auto answered = std::make_shared<bool>(false);
    CreateAd(self, value, [answered, callback = std::move(callback)](bool succ) {
        // The flag is set before callback runs, so an answer arriving from inside callback is
        // dropped too.
        if (std::exchange(*answered, true)) return;
        if (callback) callback(succ);
    });
}

// --- number units --------------------------------------------------------------------------

std::string GameExtension::GetUnitString(double& value) {
    struct Unit {
        double below;
        double divisor;
        const char* name;
    };
    // Ascending, since the first match wins: 1500 fails 1e3, passes 1e6, and becomes 1.5 with "K".
    static const Unit UNITS[] = {
        {1e3, 1, ""},       {1e6, 1e3, "K"},    {1e9, 1e6, "M"},    {1e12, 1e9, "B"},
        {1e15, 1e12, "T"},  {1e18, 1e15, "AA"}, {1e21, 1e18, "AB"}, {1e24, 1e21, "AC"},
        {1e27, 1e24, "AD"}, {1e30, 1e27, "AE"}, {1e33, 1e30, "AF"}, {1e36, 1e33, "AG"},
        {1e39, 1e36, "AH"}, {1e42, 1e39, "AI"}, {1e45, 1e42, "AJ"}, {1e48, 1e45, "AK"},
    };
    // NaN fails every comparison and so falls through to "##" with the rest.
    for (const Unit& unit : UNITS) {
        if (value < unit.below) {
            if (unit.divisor != 1) value /= unit.divisor;
            return unit.name;
        }
    }
    return "##";
}

std::string GameExtension::GetUnitText(double value, std::string_view format) {
    // Must come first: it rescales the local value formatted below.
    const std::string unit = GetUnitString(value);
    if (unit.empty()) return NumberFormat::formatText(format, NumberFormat::format("{0:0}", value));
    // Rounding follows the choice of unit, so 999999 with "{0:N1}" gives "1,000.0K", not "1.0M".
    return NumberFormat::format(format, value) + unit;
}

void GameExtension::setUnitText(engine::TextLabel3D* self, double value, std::string_view format) {
    if (self) self->setText(GetUnitText(value, format));
}
