// 3D text labels without a window: the bitmap cache (hits, styles, the byte budget), what a
// bitmap holds (white fill, outline, shadow), the CJK fallback, the label's size in the world,
// and that headless labels never render unless asked. Also the sprite renderer's picture source.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel3D.h"
#include "engine/render/TextRasterizer.h"
#include "engine/res/ImageAsset.h"
#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

using engine::LabelStyle;
using engine::TextBitmap;
using engine::TextLabel3D;
using engine::TextRasterizer;

// Pixel tallies for one bitmap. Pixels in none of the three bands, such as half-covered glyph
// edges, are not counted, so the sums stay below the pixel total.
struct Counts {
    int fill = 0, outline = 0, shadow = 0;
};

// Opaque white (the fill), opaque near-black (the outline), and see-through dark (the shadow).
Counts classify(const engine::ImageAsset& image) {
    Counts c;
    // Four bytes a pixel, in the order red, green, blue, alpha. The three bands do not overlap, so
    // a pixel adds to one count at most.
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const uint8_t r = image.pixels[i], g = image.pixels[i + 1], b = image.pixels[i + 2], a = image.pixels[i + 3];
        if (a > 250 && r > 240 && g > 240 && b > 240) ++c.fill;
        if (a > 250 && r < 20 && g < 20 && b < 20) ++c.outline;
        if (a > 100 && a < 200 && r < 20 && g < 20 && b < 20) ++c.shadow;
    }
    return c;
}

TEST(TextRasterizerTest, TheSameTextAndStyleAreRenderedOnceAndThenServedFromTheCache) {
    TextRasterizer raster;
    LabelStyle style = TextLabel3D::defaultStyle();
    auto first = raster.get("-123.456K", style);
    ASSERT_TRUE(first);
    EXPECT_EQ(raster.misses(), 1u);
    auto again = raster.get("-123.456K", style);
    // This compares pointers, so it proves that the same bitmap object came back and not merely an
    // equal one.
    EXPECT_EQ(again, first);
    EXPECT_EQ(raster.hits(), 1u);
    EXPECT_EQ(raster.misses(), 1u);

    LabelStyle thicker = style;
    thicker.outline = 6;
    auto other = raster.get("-123.456K", thicker);
    EXPECT_NE(other, first) << "another style is another bitmap";
    EXPECT_EQ(raster.misses(), 2u);
    EXPECT_EQ(raster.entryCount(), 2u);
    // Empty text has no bitmap, so callers of get must be ready for null.
    EXPECT_EQ(raster.get("", style), nullptr);
}

TEST(TextRasterizerTest, PastItsBudgetTheLeastRecentlyUsedBitmapGoesButStaysAliveWithItsUsers) {
    TextRasterizer probe;
    // Measured in a rasterizer of its own, so that the one under test starts with an empty cache.
    const size_t one = probe.get("-1.000K", TextLabel3D::defaultStyle())->image->pixels.size();
    // Room for two and a half bitmaps: two fit and a third goes over. This relies on the three
    // texts, which differ in one digit, giving bitmaps of nearly the same size.
    TextRasterizer raster(one * 5 / 2);
    const LabelStyle style = TextLabel3D::defaultStyle();
    auto a = raster.get("-1.000K", style);
    raster.get("-2.000K", style);
    raster.get("-1.000K", style); // a is now the most recent
    // The third bitmap exceeds the budget. "-2.000K" was used longest ago, because the line before
    // touched "-1.000K" again, so it is the one to go.
    raster.get("-3.000K", style);
    EXPECT_EQ(raster.entryCount(), 2u);
    EXPECT_LE(raster.bytes(), one * 5 / 2);
    const uint64_t misses = raster.misses();
    // The test still holds a, so a bitmap rendered anew would have another address and fail this
    // comparison.
    EXPECT_EQ(raster.get("-1.000K", style), a) << "the recent one stayed";
    raster.get("-2.000K", style);
    EXPECT_EQ(raster.misses(), misses + 1) << "the old one had to be rendered again";
    EXPECT_FALSE(a->image->pixels.empty());
}

TEST(TextRasterizerTest, BitmapsHaveAWhiteFillADarkOutlineAndAShadowBelowRight) {
    TextRasterizer raster;
    LabelStyle plain = TextLabel3D::defaultStyle();
    // Each of the three styles changes one thing against the one before it, so a difference
    // between two bitmaps can be put down to the outline or the shadow alone.
    plain.outline = 0;
    plain.shadowOffset = {0, 0};
    LabelStyle outlined = plain;
    outlined.outline = 4;
    LabelStyle shadowed = outlined;
    shadowed.shadowOffset = {3, 5};

    auto p = raster.get("HIT", plain), o = raster.get("HIT", outlined), s = raster.get("HIT", shadowed);
    ASSERT_TRUE(p && o && s);
    const Counts cp = classify(*p->image), co = classify(*o->image), cs = classify(*s->image);
    EXPECT_GT(cp.fill, 200);
    EXPECT_EQ(cp.outline, 0);
    EXPECT_GT(co.outline, cp.fill / 4) << "an outline rings the letters";
    EXPECT_NEAR(co.fill, cp.fill, cp.fill / 5) << "the letters themselves stay white";
    // Measured against the outlined bitmap rather than zero, since the soft rim of an outline can
    // also be dark and half transparent.
    EXPECT_GT(cs.shadow, co.shadow + 50) << "a see-through dark copy lies under the letters";
    // The outline adds its width all round, the shadow its offset.
    EXPECT_GE(o->image->width, p->image->width + 2 * 4);
    EXPECT_EQ(s->image->width, o->image->width + 3);
    EXPECT_EQ(s->image->height, o->image->height + 5);
    // The shadow reaches 3 pixels further right and 5 further down than the opaque letters.
    const auto& image = *s->image;
    int opaqueRight = 0, opaqueBottom = 0, anyRight = 0, anyBottom = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Rows are stored one after another and alpha is the fourth byte: in an image 10 wide,
            // x = 2, y = 1 gives (10 + 2) * 4 + 3 = 51.
            const uint8_t alpha = image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 3];
            // The high threshold finds the letters with their outline, the low one also takes in
            // the see-through shadow, so the gap between the two extents is the shadow's offset.
            if (alpha > 250) opaqueRight = std::max(opaqueRight, x), opaqueBottom = std::max(opaqueBottom, y);
            if (alpha > 10) anyRight = std::max(anyRight, x), anyBottom = std::max(anyBottom, y);
        }
    // One pixel of tolerance, because soft edges may cross the two thresholds at different pixels.
    EXPECT_NEAR(anyRight - opaqueRight, 3, 1);
    EXPECT_NEAR(anyBottom - opaqueBottom, 5, 1);
    EXPECT_GT(p->lineHeight, plain.pixelSize) << "a line is taller than the font size";
}

TEST(TextRasterizerTest, ChineseTextFallsBackToAFaceThatHasItsCharacters) {
    TextRasterizer raster;
    const std::string latin = raster.fontFileFor("sans-serif", true, "Hit");
    const std::string chinese = raster.fontFileFor("sans-serif", true, "当前无广告");
    ASSERT_FALSE(latin.empty());
    ASSERT_FALSE(chinese.empty());
    EXPECT_NE(chinese, latin) << "the default sans has no CJK: another face draws it";
    auto bitmap = raster.get("当前无广告", TextLabel3D::defaultStyle());
    ASSERT_TRUE(bitmap);
    // Five square glyphs at 64 pixels: wider than four of them.
    EXPECT_GT(bitmap->image->width, 4 * 64);
    // Width alone would also pass for a blank bitmap; the white pixels show that something was
    // drawn.
    EXPECT_GT(classify(*bitmap->image).fill, 1000);
}

class TextLabel3DTest : public testing_support::TestEngine {
protected:
    TextLabel3D* label(const std::string& text) { return world().createNode("label")->addComponent<TextLabel3D>(text); }
};

TEST_F(TextLabel3DTest, LabelsWithTheSameTextShareOneBitmapAndColourNeverRerenders) {
    // The shared rasterizer may already have been used by other tests in the process, so its
    // counters are compared with values read here and never with fixed numbers.
    TextRasterizer& shared = TextRasterizer::shared();
    TextLabel3D* a = label("-42.125K");
    TextLabel3D* b = label("-42.125K");
    const uint64_t hits = shared.hits();
    auto bitmapA = a->bitmap();
    ASSERT_TRUE(bitmapA);
    EXPECT_EQ(b->bitmap(), bitmapA);
    EXPECT_GE(shared.hits(), hits + 1);

    b->color = {1, 0, 0, 0.5f};
    EXPECT_EQ(b->bitmap(), bitmapA);
    b->setText("-7.500K");
    auto other = b->bitmap();
    EXPECT_NE(other, bitmapA);
    // Read after "-7.500K" was rendered, so that only the return to the first text is measured.
    const uint64_t misses = shared.misses();
    b->setText("-42.125K");
    EXPECT_EQ(b->bitmap(), bitmapA);
    EXPECT_EQ(shared.misses(), misses) << "back to a text seen before: a cache hit";

    engine::Node* copy = a->node()->clone(nullptr);
    EXPECT_EQ(copy->getComponent<TextLabel3D>()->text(), "-42.125K");
    EXPECT_EQ(copy->getComponent<TextLabel3D>()->bitmap(), bitmapA);
}

TEST_F(TextLabel3DTest, ASizeIsTheHeightOfALineInTheWorldTimesTheNodeScale) {
    TextLabel3D* l = label("Hit");
    l->setSize(2.0f);
    auto b = l->bitmap();
    ASSERT_TRUE(b);
    const glm::vec2 size = l->worldSize();
    // The size sets the line height, not the image height. With an image 90 pixels high and a line
    // of 75, size 2 gives 2 * 90 / 75 = 2.4 units.
    EXPECT_NEAR(size.y, 2.0f * static_cast<float>(b->image->height) / static_cast<float>(b->lineHeight), 1e-4f);
    EXPECT_NEAR(size.x / size.y, static_cast<float>(b->image->width) / static_cast<float>(b->image->height), 1e-4f);
    l->node()->setLocalScale({3, 3, 1});
    EXPECT_NEAR(l->worldSize().y, 3.0f * size.y, 1e-4f);
    // Without text there is no bitmap to measure or draw: the size is zero and the material null.
    l->setText("");
    EXPECT_EQ(l->worldSize(), glm::vec2(0.0f));
    EXPECT_EQ(l->material(), nullptr);
}

TEST_F(TextLabel3DTest, HeadlessLabelsKeepTheirStateAndRenderNothingUntilAsked) {
    TextRasterizer& shared = TextRasterizer::shared();
    // Both texts must be used nowhere else in the process, or the shared cache could already hold
    // them and the miss expected at the end would not come.
    TextLabel3D* l = label("only asked for once");
    const uint64_t misses = shared.misses(), hits = shared.hits();
    frames(10);
    l->setText("-9.999K headless");
    frames(10);
    EXPECT_EQ(shared.misses(), misses);
    // Hits must stand still too: even a lookup served from the cache would mean that a frame had
    // asked for the bitmap.
    EXPECT_EQ(shared.hits(), hits);
    EXPECT_EQ(l->text(), "-9.999K headless");
    // Asking for the size needs the bitmap, so this call causes the single miss checked below and
    // must come after the checks that nothing was rendered.
    EXPECT_GT(l->worldSize().x, 0.0f);
    EXPECT_EQ(shared.misses(), misses + 1);
}

TEST_F(TextLabel3DTest, ASpriteShowsItsImageInMemoryOverItsResourceAndFallsBackToIt) {
    auto* sprite = world().createNode("sprite")->addComponent<engine::SpriteRenderer>();
    EXPECT_EQ(sprite->material(), nullptr);
    sprite->setSprite("img/fx/star");
    ASSERT_TRUE(sprite->material());
    // The material is fetched again after every change instead of being kept, so the test does not
    // depend on whether the sprite updates it or replaces it.
    EXPECT_EQ(sprite->material()->texture, "img/fx/star");
    auto image = std::make_shared<engine::ImageAsset>();
    image->width = image->height = 1;
    image->pixels = {1, 2, 3, 4};
    sprite->setImage(image);
    EXPECT_EQ(sprite->material()->image, image);
    // Clearing the image must bring back the resource set earlier, so setImage may not discard the
    // sprite's path.
    sprite->setImage(nullptr);
    ASSERT_TRUE(sprite->material());
    EXPECT_EQ(sprite->material()->texture, "img/fx/star");
    EXPECT_EQ(sprite->material()->image, nullptr);
}

} // namespace
