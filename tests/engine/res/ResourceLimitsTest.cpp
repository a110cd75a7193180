// Resource limits: the nesting of JSON text is measured without parsing it, and every JSON kind
// of resource refuses text nested past the limit with a reason, instead of handing it to code
// that recurses.
#include "engine/res/ResourceLimits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/ParticleSettings.h"
#include "engine/ui/AnimationClip.h"
#include "engine/ui/SpriteSheet.h"
#include "engine/ui/Template.h"
#include "engine/ui/TemplateSources.h"
#include "support/TempFolder.h"

namespace {

using engine::ResourceLimits;

std::string nested(size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(ResourceLimitsTest, JsonDepthCountsBracketsOutsideStrings) {
    struct Case {
        std::string text;
        size_t depth;
    };
    const std::vector<Case> cases = {
        {"1", 0},
        {"{}", 1},
        {R"({"a": [1, {"b": []}]})", 4},
        {R"({"a": "[[[[{{{{"})", 1},                   // brackets in a string do not count
        {R"({"a": "quote \" [[[[ still inside"})", 1}, // nor after an escaped quote
        {R"(["\\", [[]]])", 3},                        // an escaped backslash ends its escape
        {"]]]]{", 1},                                  // stray closers do not go below zero
        {nested(12000), 12000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(ResourceLimits::jsonDepth(c.text, 1'000'000), c.depth);
    }
    // The scan stops one level past the limit it is given.
    EXPECT_EQ(ResourceLimits::jsonDepth(nested(12000), 10), 11u);
    EXPECT_TRUE(ResourceLimits::checkJsonDepth(nested(ResourceLimits::JSON_DEPTH), "x").empty());
    EXPECT_NE(ResourceLimits::checkJsonDepth(nested(ResourceLimits::JSON_DEPTH + 1), "the file").find("the file"),
              std::string::npos);
}

// Each kind parses on a loader thread; text 12,000 levels deep would overflow its stack in any
// recursive step (copying, printing, walking the tree).
TEST(ResourceLimitsTest, EveryJsonKindRefusesTextNestedPastTheLimit) {
    testing_support::TempFolder folder;
    const engine::TemplateSources sources(folder.path(), 0.0f);
    const std::string deep = nested(12000);
    const std::string deepChildren = [] {
        std::string text;
        for (int i = 0; i < 12000; ++i) text += R"({"name": "n", "children": [)";
        text += "{}";
        for (int i = 0; i < 12000; ++i) text += "]}";
        return text;
    }();
    struct Case {
        const char* kind;
        std::function<void()> parse;
    };
    const std::vector<Case> cases = {
        {"Material", [&] { engine::Material::parse(R"({"color": )" + deep + "}", "m.json"); }},
        {"ParticleSettings", [&] { engine::ParticleSettings::parse(R"({"bursts": )" + deep + "}", "p.json"); }},
        {"AnimationClip",
         [&] {
             const std::string text = R"({"curves": )" + deep + "}";
             engine::AnimationClip::parseFile(std::vector<uint8_t>(text.begin(), text.end()), "clip");
         }},
        {"Template children", [&] { engine::Template::parse(deepChildren, "ui/Deep", sources); }},
        {"Template value", [&] { engine::Template::parse(R"({"name": "x", "extra": )" + deep + "}", "ui/Deep", sources); }},
        {"SpriteSheet atlas",
         [&] {
             const std::string text = R"({"image": "a.png", "sprites": )" + deep + "}";
             engine::SpriteSheet::decode(std::vector<uint8_t>(text.begin(), text.end()), folder.path() / "font.atlas",
                                         "font", sources);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        try {
            c.parse();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("deeper than 128 levels"), std::string::npos) << e.what();
        }
    }
}

} // namespace
