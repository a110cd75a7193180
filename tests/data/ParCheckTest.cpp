/*
 * Tests for the par table: reading it from text, and holding it against the level configuration.
 * One test feeds short texts to readParTable and looks at the result, the number of entries and
 * the line named in the error; the other hands checkPar a small map and table built in memory and
 * reads its warnings back from a string stream.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "data/ParCheck.h"

namespace {

// Each pair is a level number and its swings, stored as the hammer count; the other fields stay
// unset.
LevelMap levelsWithSwings(const std::vector<std::pair<int32_t, int32_t>>& levels) {
    LevelMap map;
    for (const auto& [number, swings] : levels) {
        ProtoLevel* level = map.add_levels();
        level->set_level(number);
        level->set_hammercount(swings);
    }
    return map;
}

} // namespace

TEST(ParCheckTest, ReadsTheTableAndRefusesWhatIsNotThreeNumbers) {
    struct Case {
        const char* text;
        bool ok;
        size_t entries;
        const char* error;
    } cases[] = {
        {"# level swings par\n1 4 2\n\n  2 4 1\r\n", true, 2, ""},
        {"", true, 0, ""},
        {"1 4\n", false, 0, "line 1:"},
        {"1 4 2\n2 4 2 9\n", false, 0, "line 2:"},
        {"0 4 2\n", false, 0, "line 1:"},
        {"1 4 -1\n", false, 0, "line 1:"},
        {"one 4 2\n", false, 0, "line 1:"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<ParEntry> table;
        std::string error;
        EXPECT_EQ(readParTable(in, table, error), c.ok) << c.text;
        // The entry count is compared for accepted texts only, so the 0 of a refused case says
        // nothing about what the table then holds.
        if (c.ok)
            EXPECT_EQ(table.size(), c.entries) << c.text;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(ParCheckTest, WarnsWhereParIsMissingNoneOrAboveTheSwings) {
    const LevelMap map = levelsWithSwings({{1, 4}, {2, 4}, {3, 5}, {4, 5}, {5, 6}});
    // Level 1 at its swings, level 2 below: fine. Level 3 above, level 4 not cleared, level 5 not listed.
    const std::vector<ParEntry> table = {{1, 4, 4}, {2, 4, 1}, {3, 5, 6}, {4, 5, 0}, {9, 5, 1}};
    std::ostringstream report;
    // The entry for level 9, which the map lacks, adds nothing to the count.
    EXPECT_EQ(checkPar(map, table, report), 3) << report.str();
    const std::string text = report.str();
    EXPECT_EQ(text.find("level 1:"), std::string::npos) << text;
    EXPECT_EQ(text.find("level 2:"), std::string::npos) << text;
    EXPECT_NE(text.find("warning: level 3: par 6 exceeds its 5 swings"), std::string::npos) << text;
    EXPECT_NE(text.find("warning: level 4: the solver cleared it in none of its 5 swings"), std::string::npos) << text;
    EXPECT_NE(text.find("warning: level 5: the par table has no par for it"), std::string::npos) << text;
}
