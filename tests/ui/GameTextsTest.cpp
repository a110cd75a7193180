// The shipped catalogues: the no-advertisement toast keeps its fixed Chinese text and has an
// English one, and every text the code names is there in each language.
#include "ui/GameTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/log/Log.h"
#include "engine/text/Catalogue.h"

namespace {

std::filesystem::path shippedResources() { return std::filesystem::path(std::getenv("VH_SOURCE_DIR")) / "resources"; }

TEST(GameTextsTest, TheNoAdvertisementToastIsTheFixedChineseTextAndPlainEnglish) {
    struct Case {
        const char* language;
        const char* text;
    };
    for (const Case& c : {Case{"zh", "当前无广告"}, Case{"en", "No ad available right now"}}) {
        engine::LogCapture log;
        engine::Catalogue catalogue(shippedResources(), c.language);
        EXPECT_EQ(catalogue.language(), c.language);
        EXPECT_EQ(catalogue.text(GameTexts::NO_AD), c.text);
        for (const char* key : GameTexts::ALL) EXPECT_TRUE(catalogue.has(key)) << c.language << " " << key;
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
}

} // namespace
