// The text catalogue: reading a language over the English texts when its file is missing, broken
// or incomplete (with what and where logged), placeholders, the language chosen from a list of
// preferred locales (and from the system's, through SDL), and UI texts that name a key following
// a change of language.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/text/Catalogue.h"
#include "engine/ui/Text.h"
#include "support/EnvironmentOverride.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"

namespace {

using engine::Catalogue;

// The log checks rest on these three keys: a language file that lacks one of them gets a line
// logged for it, so the case that expects an empty log has to translate all three, "wait"
// included.
const char* const ENGLISH = R"({"name": "English", "texts": {"a": "Apple", "b": "Bread", "wait": "{seconds} s left"}})";

// Adds a folder for catalogue files to the engine fixture. The tests that use it write their JSON
// under text/ first and only then build a Catalogue on its path.
class CatalogueTest : public testing_support::TestEngine {
protected:
    testing_support::TempFolder resources;
};

// Asks for "zh" with a different pair of files each time. A Chinese file that fails as a whole
// leaves "en" as the language in use, while one that merely has gaps keeps "zh" and borrows the
// English text for each gap. With no English either, a key without a text comes back as itself,
// which is why the last case expects "b".
TEST_F(CatalogueTest, ALanguageThatCannotBeReadOrLacksTextsFallsBackToEnglishAndSaysWhatAndWhere) {
    struct Case {
        const char* name;
        // An absent optional means the file isn't written at all, which differs from a file that
        // is there but can't be used.
        std::optional<std::string> english; // nullopt: no file
        std::optional<std::string> chinese;
        // The language in use afterwards, and the texts of "a" and "b".
        std::string language;
        std::string a, b;
        // A line the log must hold.
        std::string logged;
    };
    // The number 1e999 follows JSON's grammar but lies beyond the largest double, about 1.8e308,
    // so the whole file counts as not JSON. The number 7 is a valid value of the wrong kind, so
    // only that entry is dropped and "a" still reads in Chinese.
    const std::vector<Case> cases = {
        {"a complete language", ENGLISH, R"({"texts": {"a": "苹果", "b": "面包", "wait": "还剩 {seconds} 秒"}})", "zh",
         "苹果", "面包", ""},
        {"a missing file", ENGLISH, std::nullopt, "en", "Apple", "Bread", "text/zh.json: cannot be read"},
        {"a file that is not JSON", ENGLISH, R"({"texts": {"a": "苹果",)", "en", "Apple", "Bread",
         "text/zh.json: not JSON at byte"},
        {"a number too large for any text", ENGLISH, R"({"texts": {"a": 1e999}})", "en", "Apple", "Bread",
         "text/zh.json: not JSON"},
        {"a file without texts", ENGLISH, R"({"name": "中文"})", "en", "Apple", "Bread",
         "text/zh.json: needs an object with the member \"texts\""},
        {"a missing key", ENGLISH, R"({"texts": {"a": "苹果", "wait": "还剩 {seconds} 秒"}})", "zh", "苹果", "Bread",
         "text/zh.json: no text for \"b\"; the English one stands in"},
        {"a text that is not a string", ENGLISH, R"({"texts": {"a": "苹果", "b": 7, "wait": "{seconds}"}})", "zh", "苹果",
         "Bread", "text/zh.json: texts/\"b\" is number, not a text; left out"},
        {"no English at all", std::nullopt, R"({"texts": {"a": "苹果"}})", "zh", "苹果", "b",
         "text/en.json: cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, because the fixture's folder lasts for the whole test and a
        // file left by one case would spoil the next one that needs it absent.
        testing_support::TempFolder folder;
        if (c.english) folder.write("text/en.json", *c.english);
        if (c.chinese) folder.write("text/zh.json", *c.chinese);
        // Capturing starts before the catalogue is built, so lines logged while it loads are
        // caught too.
        engine::LogCapture log;
        Catalogue catalogue(folder.path(), "zh");
        EXPECT_EQ(catalogue.language(), c.language);
        EXPECT_EQ(catalogue.text("a"), c.a);
        EXPECT_EQ(catalogue.text("b"), c.b);
        // An empty expectation means that nothing at all may be logged. The call to front() is
        // reached only when the check fails, and then there is at least one line.
        if (c.logged.empty())
            EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        else
            EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "nothing logged" : log.lines().front());
    }
}

// Looks the same missing key up twice, as a screen that redraws would, and expects a single line
// in the log.
TEST_F(CatalogueTest, AKeyNoCatalogueHasShowsItselfAndIsLoggedOnce) {
    resources.write("text/en.json", ENGLISH);
    engine::LogCapture log;
    Catalogue catalogue(resources.path(), "en");
    EXPECT_EQ(catalogue.text("nowhere"), "nowhere");
    EXPECT_EQ(catalogue.text("nowhere"), "nowhere");
    EXPECT_FALSE(catalogue.has("nowhere"));
    // Comparing the whole list, not searching it, shows both that the second lookup added nothing
    // and that loading a sound English file logs nothing.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"text: no catalogue has a text for \"nowhere\""});
}

// A refused switch must change neither the language, nor the texts, nor the revision.
TEST_F(CatalogueTest, AnUnknownOrUnfitLanguageLeavesTheTextsAsTheyWere) {
    resources.write("text/en.json", ENGLISH);
    resources.write("text/zh.json", R"({"texts": {"a": "苹果"}})");
    engine::LogCapture log;
    Catalogue catalogue(resources.path(), "zh");
    // Kept from before the refused switches, as the number that they must leave alone and that the
    // successful one must raise.
    const uint64_t revision = catalogue.revision();
    // "fr" has the form of a code but no file. "zh/../en", once normalised as a path, leads to
    // text/en.json, which does exist, so it has to be refused for its form.
    for (const char* code : {"fr", "../en", "zh/../en", ""}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(catalogue.setLanguage(code));
        EXPECT_EQ(catalogue.language(), "zh");
        EXPECT_EQ(catalogue.text("a"), "苹果");
        EXPECT_EQ(catalogue.revision(), revision);
    }
    EXPECT_TRUE(catalogue.setLanguage("en"));
    EXPECT_EQ(catalogue.text("a"), "Apple");
    // Only a rise is required, not a step of exactly one, so a switch may count more than once.
    EXPECT_GT(catalogue.revision(), revision);
}

// Filling is a single pass over the pattern. A value that itself reads "{seconds}" comes out
// unchanged, where scanning the result again would never end. A name may occur more than once:
// "{a}{b}{a}" with 1 and 2 gives "121". Unknown names, numbered ones without a value and an
// unclosed brace are copied through.
TEST(CatalogueFill, PlaceholdersTakeTheirValuesAndAnythingElseStaysAsWritten) {
    struct Case {
        const char* pattern;
        Catalogue::Args args;
        const char* filled;
    };
    const std::vector<Case> cases = {
        {"{seconds} s left", {{"seconds", "3"}}, "3 s left"},
        {"还剩 {seconds} 秒", {{"seconds", "12"}}, "还剩 12 秒"},
        {"{a}{b}{a}", {{"a", "1"}, {"b", "2"}}, "121"},
        {"{unknown} and {seconds}", {{"seconds", "5"}}, "{unknown} and 5"},
        {"an open { brace", {{"seconds", "5"}}, "an open { brace"},
        {"{0}.{1}", {}, "{0}.{1}"},
        {"{seconds}", {{"seconds", "{seconds}"}}, "{seconds}"},
        {"", {{"seconds", "1"}}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Catalogue::fill(c.pattern, c.args), c.filled) << c.pattern;
}

// The order of preference outranks the closeness of a match: with fr_FR, zh_TW, en the answer is
// "zh", although "en" would match exactly further on. Within one preference the fuller code wins,
// so pt_BR takes "pt-BR" over "pt", while pt_PT has to settle for "pt".
TEST(CatalogueChoice, TheFirstPreferredLocaleTheGameHasWinsElseEnglish) {
    const std::vector<std::string> game = {"en", "zh"};
    struct Case {
        std::vector<std::string> preferred;
        std::vector<std::string> available;
        const char* chosen;
    };
    // Case, the separator and an encoding suffix don't count in matching, but the answer is
    // spelled as in the available list. "C" and "POSIX" match nothing and are passed over, so "zh"
    // after "POSIX" still wins instead of English.
    const std::vector<Case> cases = {
        {{"zh_CN"}, game, "zh"},
        {{"zh-Hans-CN"}, game, "zh"},
        {{"zh_CN.UTF-8"}, game, "zh"},
        {{"ZH"}, game, "zh"},
        {{"fr_FR", "zh_TW", "en"}, game, "zh"},
        {{"en_US", "zh"}, game, "en"},
        {{"fr_FR", "de"}, game, "en"},
        {{"C"}, game, "en"},
        {{"POSIX", "zh"}, game, "zh"},
        {{}, game, "en"},
        {{"pt_BR"}, {"en", "pt", "pt-BR"}, "pt-BR"},
        {{"pt_PT"}, {"en", "pt", "pt-BR"}, "pt"},
        {{"zh_TW"}, {"en", "zh", "zh_TW"}, "zh_TW"},
    };
    for (const Case& c : cases) {
        // Joins the preferences into one line, so that a failure shows which case it was.
        std::string shown;
        for (const std::string& p : c.preferred) shown += p + " ";
        EXPECT_EQ(Catalogue::choose(c.preferred, c.available), c.chosen) << shown;
    }
}

// The code becomes part of a file name, so path separators, dots and spaces are refused. Two and
// three letters pass as the first part, one and seven don't. Further parts follow a single - or _,
// may not be empty, and have a limit that 14 letters exceed.
TEST(CatalogueChoice, OnlyLanguageCodesNameACatalogueFile) {
    for (const char* code : {"en", "zh", "pt-BR", "zh_TW", "zh-Hans-CN", "fil"})
        EXPECT_TRUE(Catalogue::isLanguageCode(code)) << code;
    for (const char* code : {"", "e", "english", "../en", "zh/..", "en.json", "zh--CN", "zh-", "-zh", "zh CN", "/etc/passwd",
                             "en\\x", "zh-ABCDEFGHIJKLMN"})
        EXPECT_FALSE(Catalogue::isLanguageCode(code)) << code;
}

TEST(CatalogueChoice, TheSystemsLocaleComesFromTheEnvironmentThroughSdl) {
    // By the usual POSIX and gettext rules these three outrank LANG, so values from the shell that
    // runs the test could hide the one set below. The overrides are named objects because a
    // temporary would be gone at the end of its own line.
    testing_support::EnvironmentOverride language("LANGUAGE", std::nullopt);
    testing_support::EnvironmentOverride all("LC_ALL", std::nullopt);
    testing_support::EnvironmentOverride messages("LC_MESSAGES", std::nullopt);
    testing_support::EnvironmentOverride lang("LANG", "zh_CN.UTF-8");
    const std::vector<std::string> locales = Catalogue::systemLocales();
    // Stops the test here when the list is empty, since the message of the next check reads its
    // first element.
    ASSERT_FALSE(locales.empty());
    EXPECT_EQ(Catalogue::choose(locales, {"en", "zh"}), "zh") << locales.front();
    testing_support::EnvironmentOverride german("LANG", "de_DE.UTF-8");
    // Asks for the locales again, because the list above still holds the answer for the Chinese
    // setting. German isn't among the languages offered, so English is chosen.
    EXPECT_EQ(Catalogue::choose(Catalogue::systemLocales(), {"en", "zh"}), "en");
}

// No frame runs between a change of language and the reads after it, so a text with a key has to
// give the new wording at once.
TEST_F(CatalogueTest, AUiTextThatNamesAKeyFollowsTheLanguageAndAnOwnTextDropsTheKey) {
    resources.write("text/en.json", ENGLISH);
    resources.write("text/zh.json", R"({"texts": {"a": "苹果", "b": "面包", "wait": "{seconds}"}})");
    // The engine takes ownership and hands back a plain pointer for the switches below. Neither
    // the Text component nor the static tr() is given the catalogue; both find it through the
    // engine.
    auto* catalogue = engine.addSystem(std::make_unique<Catalogue>(resources.path(), "en"));
    engine::Node* node = world().createNode("label");
    auto* text = node->addComponent<engine::Text>();
    text->setKey("a");
    EXPECT_EQ(text->text(), "Apple");
    ASSERT_TRUE(catalogue->setLanguage("zh"));
    EXPECT_EQ(text->text(), "苹果");
    EXPECT_EQ(Catalogue::tr("b"), "面包");
    // An own text clears the key. Were the key "a" kept, the next switch would turn this text into
    // "Apple".
    text->setText("3.hut");
    ASSERT_TRUE(catalogue->setLanguage("en"));
    EXPECT_EQ(text->text(), "3.hut");
    EXPECT_TRUE(text->key().empty());
}

// A plain TEST without the engine fixture, so no catalogue is registered: the key comes back as it
// is, and the arguments given to tr() have nothing to fill.
TEST(CatalogueLookup, WithoutACatalogueAKeyShowsItself) {
    engine::Text text;
    text.setKey("start.play");
    EXPECT_EQ(text.text(), "start.play");
    EXPECT_EQ(Catalogue::tr("ad.reward", {{"seconds", "2"}}), "ad.reward");
}

} // namespace
