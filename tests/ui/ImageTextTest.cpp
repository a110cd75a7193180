// ImageText: glyph images per character, their reuse and hiding, the layout they get, the glyph map
// rebuilt only when the number of sprites changed, templates, and setUnitText onto UI targets.
#include <memory>
#include <string>
#include <vector>

#include "UiLayerFixture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Template.h"
#include "engine/ui/Text.h"
#include "ui/ImageText.h"
#include "ui/UiGameExtension.h"

namespace ui_test {
namespace {

// Builds an ImageText by code under the normal UI root, hands it one sprite per character and
// checks the child nodes that setText leaves behind. Glyph widths are the measuring stick: they
// all differ, so a node's size tells which sprite it was given. Sprites, sizes and active flags
// are read straight after setText; a frame is run where the fitted size and the positions matter,
// since those come from the layout pass. The last test goes in by the other door, a template
// loaded from resources it writes itself, whose text appears on start without a call to setText.
std::shared_ptr<const engine::Sprite> makeGlyph(const std::string& name, glm::vec2 size) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = name;
    s->size = size;
    return s;
}

class ImageTextTest : public UiLayerFixture {
protected:
    ImageTextTest() {
        // Each glyph a different width, so that sizes tell them apart.
        const std::string names = "0123456789.,K-";
        // Width is 20 plus the index: '0' is 20, '8' is 28, 'K' is 32. The height is 50
        // throughout.
        for (size_t i = 0; i < names.size(); ++i)
            glyphs.push_back(makeGlyph(names.substr(i, 1), {20.0f + static_cast<float>(i), 50.0f}));
        engine::Node* n = ui->objNormalRoot->createChild("imgGold");
        n->addComponent<engine::RectTransform>();
        text = n->addComponent<ImageText>();
        text->sprites = glyphs;
    }

    // Looks in the fixture's list, not in text->sprites, so a test that swaps a sprite there can
    // still ask for the old width. The -1 for an unknown character matches no real glyph.
    float widthOf(char c) const {
        for (const auto& g : glyphs)
            if (g->name == std::string(1, c)) return g->size.x;
        return -1;
    }

    // Child order is character order, so entry i belongs to character i. Hidden glyph nodes stay
    // children, which is why tests check childCount separately.
    std::vector<engine::Node*> shown() const {
        std::vector<engine::Node*> result;
        for (engine::Node* child : text->node()->children())
            if (child->activeSelf()) result.push_back(child);
        return result;
    }

    std::vector<std::shared_ptr<const engine::Sprite>> glyphs;
    ImageText* text = nullptr;
};

TEST_F(ImageTextTest, EachCharacterGetsItsGlyphAtNativeSizeLinedUpByTheLayout) {
    text->setText("1.5K");
    EXPECT_EQ(text->text(), "1.5K");
    const auto children = shown();
    // Fatal on a mismatch, because the loop below indexes the text by child number.
    ASSERT_EQ(children.size(), 4u);
    const std::string chars = "1.5K";
    float total = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        auto* image = children[i]->getComponent<engine::Image>();
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->sprite());
        EXPECT_EQ(image->sprite()->name, chars.substr(i, 1));
        EXPECT_EQ(children[i]->getComponent<engine::RectTransform>()->size(), glm::vec2(widthOf(chars[i]), 50.0f));
        total += widthOf(chars[i]);
    }

    // The fixture added no more than a RectTransform and the ImageText, so the group and the
    // fitter come from ImageText itself.
    auto* group = text->node()->getComponent<engine::HorizontalLayoutGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->childAlignment, engine::Alignment::MiddleCenter);
    EXPECT_TRUE(group->childForceExpandWidth);
    EXPECT_TRUE(group->childForceExpandHeight);
    auto* fitter = text->node()->getComponent<engine::ContentSizeFitter>();
    ASSERT_NE(fitter, nullptr);
    EXPECT_EQ(fitter->horizontalFit, engine::ContentSizeFitter::FitMode::PreferredSize);
    EXPECT_EQ(fitter->verticalFit, engine::ContentSizeFitter::FitMode::PreferredSize);

    // After the layout pass: the node is as wide as its glyphs, which stand left to right.
    frames(1);
    // 21 + 30 + 25 + 32 = 108, so the layout adds no spacing or padding.
    EXPECT_FLOAT_EQ(text->node()->getComponent<engine::RectTransform>()->size().x, total);
    for (size_t i = 1; i < children.size(); ++i) EXPECT_LT(children[i - 1]->position().x, children[i]->position().x);
}

TEST_F(ImageTextTest, GlyphNodesAreReusedAndHiddenAndClonedOnlyBeyondTheLongestText) {
    text->setText("1234");
    // Kept as identities: the comparisons below are by pointer and fail if a node is replaced by
    // an equal one.
    const std::vector<engine::Node*> four = shown();
    ASSERT_EQ(four.size(), 4u);

    text->setText("12");
    EXPECT_EQ(shown(), (std::vector<engine::Node*>{four[0], four[1]}));
    EXPECT_EQ(text->node()->childCount(), 4u);
    EXPECT_FALSE(four[2]->activeSelf());
    EXPECT_FALSE(four[3]->activeSelf());

    // Longer again: the hidden ones come back before anything is cloned.
    text->setText("987");
    EXPECT_EQ(shown(), (std::vector<engine::Node*>{four[0], four[1], four[2]}));
    EXPECT_EQ(text->node()->childCount(), 4u);
    // This node showed "3" at first; a node that comes back must take the new sprite, not just
    // turn active.
    EXPECT_EQ(four[2]->getComponent<engine::Image>()->sprite()->name, "7");

    text->setText("12345");
    // Four nodes exist and five are needed, so exactly one is cloned, and it goes last.
    EXPECT_EQ(text->node()->childCount(), 5u);
    EXPECT_EQ(shown().size(), 5u);
    EXPECT_EQ(shown()[4]->getComponent<engine::Image>()->sprite()->name, "5");
}

TEST_F(ImageTextTest, AnEmptyTextHidesEveryGlyphAndStillMakesTheFirstGlyphChild) {
    ASSERT_EQ(text->node()->childCount(), 0u);
    text->setText("");
    ASSERT_EQ(text->node()->childCount(), 1u);
    EXPECT_FALSE(text->node()->child(0)->activeSelf());
    EXPECT_NE(text->node()->child(0)->getComponent<engine::Image>(), nullptr);

    text->setText("55");
    text->setText("");
    EXPECT_TRUE(shown().empty());
    // The child made for the first empty text serves the first '5', and one clone serves the
    // second.
    EXPECT_EQ(text->node()->childCount(), 2u);
}

TEST_F(ImageTextTest, ACharacterWithoutAGlyphIsABlankThatKeepsTheSizeItsImageHad) {
    // Gives three nodes the width 28 first, so the middle one has a size to keep when its sprite
    // goes.
    text->setText("888");
    const float eight = widthOf('8');
    text->setText("8?8");
    const auto children = shown();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_FALSE(children[1]->getComponent<engine::Image>()->sprite());
    EXPECT_EQ(children[1]->getComponent<engine::RectTransform>()->size(), glm::vec2(eight, 50.0f));
}

TEST_F(ImageTextTest, TheGlyphMapIsRebuiltOnlyWhenTheNumberOfSpritesChanged) {
    text->setText("1");
    // Same number of sprites, one replaced: the map keeps the glyph it had.
    text->sprites[1] = makeGlyph("1", {99.0f, 50.0f});
    text->setText("1");
    // The list still holds 14 sprites, so the 99 wide replacement goes unnoticed and the width
    // stays 21.
    EXPECT_EQ(shown()[0]->getComponent<engine::RectTransform>()->size().x, widthOf('1'));
    // One more sprite: the map is built anew from the current list.
    text->sprites.push_back(makeGlyph("x", {10.0f, 50.0f}));
    text->setText("1x");
    // The 15th sprite triggers the rebuild, which also picks up the replacement made earlier.
    EXPECT_EQ(shown()[0]->getComponent<engine::RectTransform>()->size().x, 99.0f);
    EXPECT_EQ(shown()[1]->getComponent<engine::Image>()->sprite()->name, "x");
    // Names in the list are unique, so there is one map entry per sprite.
    EXPECT_EQ(text->spriteMap.size(), text->sprites.size());
}

TEST_F(ImageTextTest, SetUnitTextWritesTheUnitTextOntoImageTextsAndUiTexts) {
    UiGameExtension::setUnitText(text, 1500, "{0:N1}");
    // 1500 / 1000 = 1.5, written with one decimal and the unit.
    EXPECT_EQ(text->text(), "1.5K");
    EXPECT_EQ(shown().size(), 4u);

    auto* label = ui->objNormalRoot->createChild("txtGold")->addComponent<engine::Text>();
    UiGameExtension::setUnitText(label, 999999, "{0:N1}");
    // 999.999 rounds to 1,000.0 yet keeps its K: the unit is chosen before rounding.
    EXPECT_EQ(label->text(), "1,000.0K");
    UiGameExtension::setUnitText(label, 999.5, "+{0:N1}");
    // Below 1000 there is no unit and the decimal of the format is dropped: 999.5 rounds to 1000,
    // without a separator. The text around the placeholder stays.
    EXPECT_EQ(label->text(), "+1000");
    // Null targets are left alone.
    UiGameExtension::setUnitText(static_cast<engine::Text*>(nullptr), 1, "{0:N1}");
    UiGameExtension::setUnitText(static_cast<ImageText*>(nullptr), 1, "{0:N1}");
}

TEST_F(ImageTextTest, ATemplatesImageTextTakesItsGlyphsFromAnAtlasAndShowsItsTextWhenItStarts) {
    resources.write(
        "img/glyphs.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40"><rect width="120" height="40" fill="#fff"/></svg>)");
    resources.write("img/num.atlas", R"({"image": "glyphs.svg", "sprites": [
        {"name": "1", "rect": [0, 0, 20, 40]}, {"name": "2", "rect": [20, 0, 30, 40]},
        {"name": "K", "rect": [50, 0, 40, 40]}]})");
    // The child's size of 10 by 10 differs from all three sprites, so a size left unset would
    // show.
    resources.write("ui/Number.json", R"({"name": "Number", "size": [300, 60], "components": [
        {"type": "ImageText", "texture": "img/num", "sprites": "img/num", "text": "12K"}],
        "children": [{"name": "glyph", "size": [10, 10], "components": [{"type": "Image"}]}]})");
    engine::LogCapture log;
    auto request = engine::ResourceSystem::current()->load<engine::Template>("ui/Number");
    // Loading finishes over several frames, so frames are run until the request is done.
    ASSERT_TRUE(framesUntil([&] { return request->done(); }));
    ASSERT_TRUE(request->result()) << (log.lines().empty() ? "" : log.lines().front());
    engine::Node* n = request->result()->instantiate(ui->objNormalRoot.get());
    // The streamed part is evaluated on failure alone, so front() is not called on an empty log.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    auto* number = n->getComponent<ImageText>();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->sprites.size(), 3u);
    EXPECT_TRUE(number->texture);
    frames(1);
    EXPECT_EQ(number->text(), "12K");
    // The template's own child is the glyph template: no extra child was made before it.
    ASSERT_EQ(n->childCount(), 3u);
    // Width and height of the atlas rects of "1", "2" and "K", in text order.
    const glm::vec2 widths[] = {{20, 40}, {30, 40}, {40, 40}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(n->child(i)->activeSelf());
        EXPECT_EQ(n->child(i)->getComponent<engine::RectTransform>()->size(), widths[i]);
    }
}

} // namespace
} // namespace ui_test
