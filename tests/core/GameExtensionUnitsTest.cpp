// Number units: the unit table of GetUnitString and the texts setUnitText writes with the formats
// the game uses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/GameExtension.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

TEST(GameExtensionUnits, TheUnitIsChosenByStrictComparisonsFromTheTopAndTheValueScaledIntoIt) {
    struct Case {
        double value;
        const char* unit;
        double scaled;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0, "", 0},           {999.999, "", 999.999}, {-5e30, "", -5e30}, {-inf, "", -inf},
        {1e3, "K", 1},        {999999, "K", 999.999}, {1e6, "M", 1},      {2.5e9, "B", 2.5},
        {1e12, "T", 1},       {1e15, "AA", 1},        {1e18, "AB", 1},    {1e21, "AC", 1},
        {1e24, "AD", 1},      {1e27, "AE", 1},        {1e30, "AF", 1},    {1e33, "AG", 1},
        {1e36, "AH", 1},      {1e39, "AI", 1},        {1e42, "AJ", 1},    {1e45, "AK", 1},
        {9.99e47, "AK", 999}, {1e48, "##", 1e48},     {inf, "##", inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        double value = c.value;
        EXPECT_EQ(GameExtension::GetUnitString(value), c.unit);
        EXPECT_DOUBLE_EQ(value, c.scaled);
    }
}

TEST(GameExtensionUnits, NotANumberHasTheUnitOfTooLargeAndStaysUnchanged) {
    double value = std::nan("");
    EXPECT_EQ(GameExtension::GetUnitString(value), "##");
    EXPECT_TRUE(std::isnan(value));
}

TEST(GameExtensionUnits, UnitTextsOfTheGamesFormats) {
    struct Case {
        double value;
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {999, "{0:N1}", "999"},
        // Without a unit the value is rounded first, halves away from zero, and the format's
        // numeric spec has no effect on that text.
        {999.5, "{0:N1}", "1000"},
        {999.4, "{0:N1}", "999"},
        {1000, "{0:N1}", "1.0K"},
        {1500, "{0:N1}", "1.5K"},
        // The unit is chosen before rounding.
        {999999, "{0:N1}", "1,000.0K"},
        // An exact half of the last decimal rounds away from zero.
        {1250, "{0:N1}", "1.3K"},
        {1e15, "{0:N1}", "1.0AA"},
        {1e45, "{0:N1}", "1.0AK"},
        // From 1e48 the unscaled value, every digit of the double, and "##".
        {1e48, "{0:N1}", "1,000,000,000,000,000,043,845,843,045,076,197,354,634,047,651,840.0##"},
        {-1500, "{0:N1}", "-1500"},
        {-999.5, "{0:N1}", "-1000"},
        {-2.5e20, "{0:N1}", "-250000000000000000000"},
        {-0.4, "{0:N1}", "0"},
        {std::nan(""), "{0:N1}", "NaN##"},
        {999, "+{0:N1}", "+999"},
        {2500, "+{0:N1}", "+2.5K"},
        {123456789, "{0:N3}", "123.457M"},
        {987.6, "{0:N3}", "988"},
        {4500, "-{0:N3}", "-4.500K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
        EXPECT_EQ(GameExtension::GetUnitText(c.value, c.format), c.text);
    }
}

class GameExtensionLabelTest : public testing_support::TestEngine {};

TEST_F(GameExtensionLabelTest, SetUnitTextWritesTheUnitTextOntoA3DLabel) {
    auto* label = world().createNode("loss")->addComponent<engine::TextLabel3D>();
    GameExtension::setUnitText(label, 4500, "-{0:N3}");
    EXPECT_EQ(label->text(), "-4.500K");
    GameExtension::setUnitText(label, 12.5, "-{0:N3}");
    EXPECT_EQ(label->text(), "-13");
    GameExtension::setUnitText(nullptr, 1, "{0:N1}");
}

} // namespace
