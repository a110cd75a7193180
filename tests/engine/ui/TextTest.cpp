// Text through fontconfig and SDL2_ttf: a Chinese line finds a face that has its characters and
// draws real glyphs; rendered bitmaps come from the cache until the text or its style changes.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include "engine/res/ImageAsset.h"
#include "engine/scene/Node.h"
#include "engine/text/FontLibrary.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextCache.h"
#include "UiFixture.h"

namespace {

using engine::FontLibrary;
using engine::TextCache;
using engine::TextStyle;

// Pixels are four bytes each with alpha last, so the scan starts at byte 3 and steps by 4. The
// limit of 128 leaves out the faint rim of smoothed edges.
int opaquePixels(const engine::ImageAsset& image) {
    int count = 0;
    for (size_t i = 3; i < image.pixels.size(); i += 4) count += image.pixels[i] > 128;
    return count;
}

class TextTest : public testing_support::UiFixture {};

TEST_F(TextTest, AChineseLineFallsBackToAFaceThatHasItsCharactersAndDrawsThem) {
    const std::string line = "当前无广告";
    // The line itself is passed along with the family, since the choice of face depends on the
    // characters it must hold.
    const engine::FontFace face = FontLibrary::instance().faceFor("sans-serif", false, line);
    ASSERT_TRUE(face.valid());
    TTF_Font* font = FontLibrary::instance().font(face, 40, 0, false);
    ASSERT_NE(font, nullptr);
    // Checks the characters one by one, because a face could be chosen that covers only part of
    // the line.
    for (char32_t c : FontLibrary::codePoints(line))
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(c))) << "U+" << std::hex << static_cast<unsigned>(c);

    TextStyle style;
    style.pixelSize = 40;
    auto image = TextCache::render(line, style);
    ASSERT_TRUE(image);
    // Five full-width characters side by side, each with real strokes in it.
    EXPECT_GE(image->width, 5 * 36);
    EXPECT_GE(opaquePixels(*image), 5 * 60);
    // The division rounds down, so up to four columns at the right end are not looked at.
    const int glyphWidth = image->width / 5;
    for (int g = 0; g < 5; ++g) {
        int inGlyph = 0;
        for (int y = 0; y < image->height; ++y)
            for (int x = g * glyphWidth; x < (g + 1) * glyphWidth; ++x)
                inGlyph += image->pixels[(static_cast<size_t>(y) * image->width + x) * 4 + 3] > 128;
        // Counted per character because a blank glyph still takes up its width, and the total
        // alone could be reached by the other four.
        EXPECT_GT(inGlyph, 40) << "character " << g;
    }
    // Mixed scripts in one line render too, with the Latin characters from the same face.
    auto mixed = TextCache::render("金币 x 1200", style);
    ASSERT_TRUE(mixed);
    EXPECT_GT(opaquePixels(*mixed), 100);
}

TEST_F(TextTest, AnOutlineSurroundsTheFillAndBakesBothColours) {
    TextStyle plain;
    plain.pixelSize = 48;
    plain.bold = true;
    // Copied from plain so that size and weight agree, and any difference in width comes from the
    // outline.
    TextStyle outlined = plain;
    outlined.outline = 4;
    outlined.fill = {255, 220, 0, 255};
    outlined.outlineColor = {60, 20, 0, 255};
    auto a = TextCache::render("88", plain);
    auto b = TextCache::render("88", outlined);
    ASSERT_TRUE(a && b);
    // An outline of 4 adds 4 pixels on the left and 4 on the right.
    EXPECT_EQ(b->width, a->width + 8);
    int fill = 0, edge = 0;
    for (size_t i = 0; i < b->pixels.size(); i += 4) {
        // Partly transparent pixels are skipped: only solid ones are judged by colour.
        if (b->pixels[i + 3] < 250) continue;
        if (b->pixels[i] > 240 && b->pixels[i + 1] > 200 && b->pixels[i + 2] < 30) ++fill;
        // Dark red and green values near 60 and 20 can only be the outline, as the fill has 255
        // and 220 there.
        if (b->pixels[i] < 80 && b->pixels[i + 1] < 40) ++edge;
    }
    EXPECT_GT(fill, 100);
    EXPECT_GT(edge, 100);
}

TEST_F(TextTest, ATextIsRenderedOnceAndAgainOnlyWhenItChanges) {
    // The cache is shared by the whole process, so a bitmap left by an earlier test could turn the
    // expected miss into a hit. The counters are compared as differences from here on.
    TextCache::shared().clear();
    auto* label = box("label", nullptr, {0, 0}, {600, 100})->node()->addComponent<engine::Text>();
    label->setText("Level 12");
    label->fontSize = 50;
    const uint64_t missesBefore = TextCache::shared().misses();
    const uint64_t hitsBefore = TextCache::shared().hits();
    for (int i = 0; i < 5; ++i) ui->buildDrawList();
    // Five builds cost one miss, from the first of them.
    EXPECT_EQ(TextCache::shared().misses(), missesBefore + 1);
    EXPECT_EQ(TextCache::shared().hits(), hitsBefore) << "an unchanged text does not even look the bitmap up";
    ASSERT_EQ(ui->buildDrawList().quadCount(), 1u);
    EXPECT_TRUE(ui->buildDrawList().batches()[0].texture);

    label->setText("Level 13");
    ui->buildDrawList();
    label->setText("Level 12");
    ui->buildDrawList();
    // "Level 13" is new and misses. "Level 12" returns to a bitmap still held from the start and
    // hits, giving two misses and one hit in all.
    EXPECT_EQ(TextCache::shared().misses(), missesBefore + 2);
    EXPECT_EQ(TextCache::shared().hits(), hitsBefore + 1);

    // The preferred size is the rendered extent, in canvas units.
    const glm::vec2 preferred = label->preferredSize();
    EXPECT_GT(preferred.x, 150);
    EXPECT_GT(preferred.y, 40);
    EXPECT_LT(preferred.y, 90);
}

TEST_F(TextTest, AlignmentPlacesTheTextInItsRectangleAndShrinkToFitKeepsItInside) {
    auto* label = box("label", nullptr, {0, 0}, {600, 100})->node()->addComponent<engine::Text>();
    label->setText("Hi");
    // Builds the list anew on each call, so it sees the settings just made, and returns copies of
    // the positions that a later build cannot change.
    auto quad = [&]() {
        const auto& v = ui->buildDrawList().vertices();
        return std::make_pair(v[0].position, v[2].position); // lower-left, upper-right
    };
    label->alignment = engine::Alignment::MiddleLeft;
    // The box is 600 × 100 around (540, 960): its left edge is at 240, its right edge at 840 and
    // its lower edge at 910.
    EXPECT_NEAR(quad().first.x, 540 - 300, 1.0);
    label->alignment = engine::Alignment::LowerRight;
    EXPECT_NEAR(quad().second.x, 540 + 300, 1.0);
    EXPECT_NEAR(quad().first.y, 960 - 50, 1.0);

    label->setText("A much longer line than the box can hold");
    label->shrinkToFit = true;
    label->alignment = engine::Alignment::MiddleCenter;
    const auto [lo, hi] = quad();
    // Half a unit of slack on either side allows for rounding to whole pixels.
    EXPECT_GE(lo.x, 540 - 300 - 0.5f);
    EXPECT_LE(hi.x, 540 + 300 + 0.5f);
}

} // namespace
