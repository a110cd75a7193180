// Sprite sheets from SVG files: sizes, borders and pivot read from the root element however long
// its attributes, and sizes beyond the limits refused with a reason before anything converts them
// to whole pixels.
#include "engine/ui/SpriteSheet.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/res/ImageAsset.h"
#include "engine/ui/TemplateSources.h"
#include "support/TempFolder.h"

namespace {

using engine::SpriteSheet;

// Decodes SVG text held in memory and checks either the sprite that comes out or the message of
// the exception. The fixture's decode passes the text as bytes, with a path inside a temporary
// folder and a TemplateSources carrying the density under test. Its reason wraps decode and turns
// a runtime_error into its text, so that a table of bad sizes can be matched against phrases.
std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

class SpriteSheetTest : public testing::Test {
protected:
    std::shared_ptr<SpriteSheet> decode(const std::string& svg, float density) {
        return SpriteSheet::decode(bytesOf(svg), folder.path() / "ui/panel.svg", "ui/panel",
                                   engine::TemplateSources(folder.path(), density));
    }
    std::string reason(const std::string& svg, float density) {
        try {
            decode(svg, density);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        // No expected phrase contains this word, so a sheet that decodes by mistake fails its case
        // and the word is printed.
        return "accepted";
    }

    testing_support::TempFolder folder;
};

TEST_F(SpriteSheetTest, AnAttributeOfFiftyThousandCharactersIsReadLikeAShortOne) {
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" data-border="4 6 4 6" )"
                            R"(data-pivot="0 1" data-note=")" +
                            std::string(50000, 'x') +
                            R"("><rect width="40" )"
                            R"(height="20" fill="#3a8"/></svg>)";
    // Density 0 still has to give size, border and pivot but no image; density 1 gives the same
    // numbers together with pixels.
    for (float density : {0.0f, 1.0f}) {
        SCOPED_TRACE(density);
        auto sheet = decode(svg, density);
        ASSERT_EQ(sheet->sprites().size(), 1u);
        const engine::Sprite& sprite = sheet->sprites()[0];
        EXPECT_EQ(sprite.size, glm::vec2(40, 20));
        EXPECT_EQ(sprite.border, glm::vec4(6, 4, 6, 4));
        EXPECT_EQ(sprite.pivot, glm::vec2(0, 1));
        EXPECT_EQ(sheet->imageSize(), glm::ivec2(40, 20));
        EXPECT_EQ(sheet->image() != nullptr, density > 0);
    }
}

TEST_F(SpriteSheetTest, SizesBeyondTheLimitsAreRefusedWithTheReason) {
    struct Case {
        const char* size;
        float density;
        const char* reason;
    };
    // The limits are separate: 1e30 still fits in a float and 1e40 does not, while 4000 units pass
    // the 4096 limit but become 16000 pixels at density 4.
    const Case cases[] = {
        {R"(width="1e30" height="10")", 0.0f, "exceed the limit of 4096 units"},
        {R"(width="1e30" height="10")", 1.0f, "exceed the limit of 4096 units"},
        {R"(width="10" height="1e40")", 0.0f, "a number too large"},
        {R"(width="4000" height="10")", 4.0f, "over the limit of 8192"},
        {R"(viewBox="0 0 -5 5")", 0.0f, "no area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string text = reason(std::string("<svg ") + c.size + "><rect/></svg>", c.density);
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}

} // namespace
