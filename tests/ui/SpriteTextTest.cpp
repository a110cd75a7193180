// SpriteText: glyph sprites in the world placed edge to edge and centred, gaps for characters
// without a glyph, glyph nodes reused and hidden, the part of the sheet each glyph shows.
#include <memory>
#include <string>
#include <vector>

#include "UiLayerFixture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/SpriteSheet.h"
#include "engine/ui/TemplateSources.h"
#include "ui/SpriteText.h"
#include "ui/UiGameExtension.h"

namespace ui_test {
namespace {

// Checks a SpriteText by the child nodes it leaves under its own node. The fixture builds the
// component with four hand-made sprites that have a name and a size but no image, which is enough
// for layout. Each test then sets a text and reads back the active children: their positions,
// sizes, materials or identity. The test of the sheet swaps in sprites cut from a real image
// before it sets its text.
std::shared_ptr<const engine::Sprite> makeGlyph(const std::string& name, glm::vec2 size) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = name;
    s->size = size;
    return s;
}

class SpriteTextTest : public UiLayerFixture {
protected:
    SpriteTextTest() {
        // At 100 sprite units per world unit: "1" 0.4 wide, "2" 0.6, "." 0.2, "K" 0.5.
        text = world().createNode("sprHp")->addComponent<SpriteText>();
        text->sprites = {makeGlyph("1", {40, 60}), makeGlyph("2", {60, 60}), makeGlyph(".", {20, 60}),
                         makeGlyph("K", {50, 60})};
    }

    // Active children in child order, which the tests take as the order of the characters. Hidden
    // leftovers from a longer text are skipped.
    std::vector<engine::Node*> shown() const {
        std::vector<engine::Node*> result;
        for (engine::Node* child : text->node()->children())
            if (child->activeSelf()) result.push_back(child);
        return result;
    }
    std::vector<float> xs() const {
        std::vector<float> result;
        for (engine::Node* n : shown()) result.push_back(n->localPosition().x);
        return result;
    }

    SpriteText* text = nullptr;
};

// ASSERT_EQ leaves only this helper, not the calling test, but it keeps the loop from indexing
// past the shorter list.
void expectNear(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "glyph " << i;
}

TEST_F(SpriteTextTest, GlyphsStandEdgeToEdgeCentredOnTheNode) {
    text->setText("12.");
    // Centres at 0.2, 0.7, 1.1 of a 1.2-wide run, shifted left by 0.6.
    expectNear(xs(), {-0.4f, 0.1f, 0.5f});
    const auto children = shown();
    // "2" is 60 x 60 sprite units, so 0.6 x 0.6 in the world.
    EXPECT_EQ(children[1]->getComponent<engine::SpriteRenderer>()->size, glm::vec2(0.6f));
    for (engine::Node* n : children) {
        EXPECT_EQ(n->localPosition().y, 0.0f);
        EXPECT_EQ(n->localPosition().z, 0.0f);
    }
}

TEST_F(SpriteTextTest, ACharacterWithoutAGlyphIsAGapOfZeroWidth) {
    text->setText("1?2");
    // Widths 0.4, 0 and 0.6 make a run of 1.0 with centres at 0.2, 0.4 and 0.7, less half the run.
    // The gap still takes an active node, so three positions come back.
    expectNear(xs(), {-0.3f, -0.1f, 0.2f});
    EXPECT_EQ(shown()[1]->getComponent<engine::SpriteRenderer>()->material(), nullptr);
}

TEST_F(SpriteTextTest, AGlyphsOwnScaleWidensItsPlace) {
    // Sets a text first so that child 0 exists to be scaled.
    text->setText("1");
    // The glyph template scaled: every copy keeps the scale.
    text->node()->child(0)->setLocalScale(glm::vec3(2.0f));
    text->setText("11");
    // At scale 2 each "1" takes 0.8, so the centres 0.4 and 1.2 of a 1.6 run shift left by 0.8.
    expectNear(xs(), {-0.4f, 0.4f});
}

TEST_F(SpriteTextTest, GlyphNodesAreReusedAndHiddenAndAnEmptyTextStillMakesTheFirst) {
    text->setText("");
    ASSERT_EQ(text->node()->childCount(), 1u);
    EXPECT_FALSE(text->node()->child(0)->activeSelf());
    text->setText("1.2K");
    const auto four = shown();
    ASSERT_EQ(four.size(), 4u);
    text->setText("2");
    // Compares node pointers, so a freshly made node in the same place would fail.
    EXPECT_EQ(shown(), (std::vector<engine::Node*>{four[0]}));
    expectNear(xs(), {0.0f});
    text->setText("122");
    EXPECT_EQ(shown(), (std::vector<engine::Node*>{four[0], four[1], four[2]}));
    // The fourth node stays as a hidden child although three glyphs are shown.
    EXPECT_EQ(text->node()->childCount(), 4u);
}

TEST_F(SpriteTextTest, EachGlyphShowsItsPartOfTheSheetsImage) {
    resources.write(
        "img/glyphs.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40"><rect width="120" height="40" fill="#fff"/></svg>)");
    resources.write("img/num.atlas", R"({"image": "glyphs.svg", "sprites": [
        {"name": "1", "rect": [0, 0, 20, 40]}, {"name": "2", "rect": [20, 0, 30, 40]}]})");
    std::string error;
    auto sheet = engine::SpriteSheet::loadShared("img/num", engine::TemplateSources(resources.path(), 1.0f), error);
    ASSERT_TRUE(sheet) << error;
    ASSERT_TRUE(sheet->image());
    text->sprites = engine::SpriteSheet::all(sheet);
    text->setText("21");
    const auto children = shown();
    ASSERT_EQ(children.size(), 2u);
    auto* two = children[0]->getComponent<engine::SpriteRenderer>();
    EXPECT_EQ(two->image(), sheet->image());
    EXPECT_NEAR(two->uvRect.x, 20.0f / 120.0f, 1e-6f);
    // uvRect holds fractions of the 120 x 40 image: x is the left edge and z the width of the
    // rect.
    EXPECT_NEAR(two->uvRect.z, 30.0f / 120.0f, 1e-6f);
    EXPECT_NEAR(two->uvRect.w, 1.0f, 1e-6f);
    // 30 x 40 pixels at 100 per world unit, as this atlas sets no scale of its own.
    EXPECT_EQ(two->size, glm::vec2(0.3f, 0.4f));
    EXPECT_NE(two->material(), nullptr);
}

TEST_F(SpriteTextTest, SetUnitTextWritesTheUnitTextOntoSpriteTexts) {
    UiGameExtension::setUnitText(text, 1200, "{0:N1}");
    EXPECT_EQ(text->text(), "1.2K");
    EXPECT_EQ(shown().size(), 4u);
}

} // namespace
} // namespace ui_test
