// What a frame of UI draws, without GL: quads in sibling order, group opacity multiplied in,
// hidden things left out, sliced and filled images, mask clipping, and batching by texture.
#include <gtest/gtest.h>

#include "engine/res/ImageAsset.h"
#include "engine/scene/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/SpriteSheet.h"
#include "engine/ui/TemplateSources.h"
#include "support/TempFolder.h"
#include "UiFixture.h"

namespace {

using engine::Image;

// Builds small trees under the fixture's canvas and reads back the vertices, clips and batches of
// the draw list the UI system makes from them. A quad is four vertices, and a colour is packed
// with red in the lowest byte and alpha in the highest, so the tests give each image its own red
// and recognise it by that byte. The list is built again after each change to the tree. The last
// test needs no engine: it fills draw lists by hand and compares them.
uint8_t alphaOf(uint32_t color) { return static_cast<uint8_t>(color >> 24); }
uint8_t redOf(uint32_t color) { return static_cast<uint8_t>(color & 0xFF); }

class UiDrawListTest : public testing_support::UiFixture {
protected:
    // red is a fraction, so a caller passes 10 / 255.0f to find the byte 10 in the list. A null
    // parent puts the image directly under the canvas.
    Image* image(const std::string& name, engine::Node* parent, glm::vec2 position, glm::vec2 size, float red) {
        auto* i = box(name, parent, position, size)->node()->addComponent<Image>();
        i->setColor({red, 0, 0, 1});
        return i;
    }
    std::vector<uint8_t> reds() {
        std::vector<uint8_t> result;
        const auto& v = ui->buildDrawList().vertices();
        // Steps by four to take the first vertex of each quad, which gives one entry per quad in
        // drawing order.
        for (size_t q = 0; q < v.size(); q += 4) result.push_back(redOf(v[q].color));
        return result;
    }
    // A sprite sheet decoded from SVG text, with pixels.
    std::shared_ptr<const engine::SpriteSheet> svg(const std::string& name, const std::string& svgText) {
        // The file has to be written before loadShared looks for it, and it is asked for by name
        // without the extension.
        folder.write(name + ".svg", svgText);
        std::string error;
        auto sheet = engine::SpriteSheet::loadShared(name, engine::TemplateSources(folder.path(), 1.0f), error);
        EXPECT_TRUE(sheet) << error;
        return sheet;
    }
    testing_support::TempFolder folder;
};

TEST_F(UiDrawListTest, SiblingOrderIsDrawingOrderAndHiddenThingsAreLeftOut) {
    Image* a = image("a", nullptr, {0, 0}, {100, 100}, 10 / 255.0f);
    Image* b = image("b", nullptr, {0, 0}, {100, 100}, 20 / 255.0f);
    Image* c = image("c", b->node(), {0, 0}, {50, 50}, 30 / 255.0f);
    EXPECT_EQ(reds(), (std::vector<uint8_t>{10, 20, 30}));
    // c is a child of b and is drawn right after it, so moving a to the end leaves 20 and 30
    // together in front of 10.
    a->node()->setAsLastSibling();
    EXPECT_EQ(reds(), (std::vector<uint8_t>{20, 30, 10}));
    c->setEnabled(false);
    EXPECT_EQ(reds(), (std::vector<uint8_t>{20, 10}));
    c->setEnabled(true);
    // c was enabled again just before, so its absence now comes from its parent's node being
    // inactive.
    b->node()->setActive(false);
    EXPECT_EQ(reds(), (std::vector<uint8_t>{10}));
    // Full transparency leaves no quad at all, not a quad with alpha 0.
    a->setAlpha(0);
    EXPECT_TRUE(reds().empty());
}

TEST_F(UiDrawListTest, GroupOpacityMultipliesDownTheTree) {
    engine::Node* panel = box("panel", nullptr, {0, 0}, {400, 400})->node();
    panel->addComponent<engine::CanvasGroup>()->alpha = 0.5f;
    engine::Node* inner = box("inner", panel, {0, 0}, {300, 300})->node();
    inner->addComponent<engine::CanvasGroup>()->alpha = 0.5f;
    Image* i = image("image", inner, {0, 0}, {100, 100}, 1);
    i->setAlpha(0.8f);
    const auto& v = ui->buildDrawList().vertices();
    // One quad: the two groups change the opacity of what is below them and draw nothing
    // themselves.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(alphaOf(v[0].color), 51); // 0.5 × 0.5 × 0.8 × 255
}

TEST_F(UiDrawListTest, ASlicedImageKeepsItsCornersAndAFilledOneShowsItsShare) {
    auto sheet = svg("panel", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="60" data-border="20">)"
                              R"(<rect width="100" height="60" rx="20" fill="#fff"/></svg>)");
    Image* panel = image("panel", nullptr, {0, 0}, {500, 300}, 1);
    panel->setSprite(engine::SpriteSheet::sprite(sheet));
    panel->type = Image::Type::Sliced;
    const auto& v = ui->buildDrawList().vertices();
    // A border on each side cuts the sprite into three columns and three rows, nine cells of four
    // vertices. Cell 4 is the middle one, 500 - 2 × 20 wide and 300 - 2 × 20 high.
    ASSERT_EQ(v.size(), 9u * 4u);
    // The lower-left corner cell: 20 × 20 on screen, showing the sprite's 20 × 20 corner.
    EXPECT_EQ(v[2].position - v[0].position, glm::vec2(20, 20));
    // The corner is 20 of the sprite's 100 units wide, hence 0.2. Vertically the texture
    // coordinate is 1 at the lower edge and falls upwards, so 20 of 60 units end at 1 - 1/3.
    EXPECT_NEAR(v[2].uv.x, 0.2f, 1e-4);
    EXPECT_NEAR(v[0].uv.y, 1.0f, 1e-4);
    EXPECT_NEAR(v[2].uv.y, 1.0f - 20.0f / 60.0f, 1e-4);
    // The middle cell stretches over the rest.
    EXPECT_EQ(v[4 * 4 + 2].position - v[4 * 4].position, glm::vec2(460, 260));

    panel->type = Image::Type::Filled;
    panel->fillAmount = 0.25f;
    const auto& f = ui->buildDrawList().vertices();
    ASSERT_EQ(f.size(), 4u);
    // A quarter of 500 is 125. The texture coordinate stops at 0.25 too, so the picture is cut off
    // and not squeezed into the narrower quad.
    EXPECT_FLOAT_EQ(f[2].position.x - f[0].position.x, 125);
    EXPECT_NEAR(f[2].uv.x, 0.25f, 1e-5);
}

TEST_F(UiDrawListTest, AMaskClipsWhatIsBelowItAndQuadsShareBatchesByTexture) {
    engine::Node* view = box("view", nullptr, {0, 0}, {200, 100})->node();
    view->addComponent<engine::RectMask>();
    auto sheet = svg(
        "dot", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="5"/></svg>)");
    // The centres lie at -150, -50, 50 and 150, and the mask reaches from -100 to 100. The outer
    // dots end 45 units beyond it, and the middle two lie fully inside.
    for (int i = 0; i < 4; ++i)
        image("dot" + std::to_string(i), view, {-150.0f + 100.0f * i, 0}, {10, 10}, 1)
            ->setSprite(engine::SpriteSheet::sprite(sheet));
    image("plain", view, {0, 0}, {10, 10}, 1);
    const auto& list = ui->buildDrawList();
    // The first and last dots lie wholly outside the mask: not drawn at all.
    ASSERT_EQ(list.quadCount(), 3u);
    // The clip is in screen coordinates: the screen's centre (540, 960) plus and minus half the
    // mask's 200 × 100.
    EXPECT_EQ(list.vertices()[0].clip, glm::vec4(540 - 100, 960 - 50, 540 + 100, 960 + 50));
    // The two dots share the sheet's image and one batch; the plain image has no texture and needs
    // another.
    ASSERT_EQ(list.batches().size(), 2u);
    EXPECT_EQ(list.batches()[0].quadCount, 2u);
    EXPECT_EQ(list.batches()[0].texture, sheet->image());
    EXPECT_FALSE(list.batches()[1].texture);
}

} // namespace

namespace {

// Two lists are the same frame only with the same quads, colours, clips and image objects: the
// UI system skips drawing a frame whose list equals the one on screen.
TEST(UiDrawListEqualityTest, OnlyTheSameQuadsWithTheSameImagesAreTheSameFrame) {
    const auto image = std::make_shared<engine::ImageAsset>();
    const auto twin = std::make_shared<engine::ImageAsset>(*image); // equal pixels, another image
    const glm::vec2 corners[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const glm::vec2 moved[4] = {{1, 0}, {1, 10}, {11, 10}, {11, 0}};
    const glm::vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    // Builds a new list on each call, so two equal lists share no storage and equality has to come
    // from their contents.
    auto list = [&](const std::shared_ptr<const engine::ImageAsset>& texture, const glm::vec2* at, uint32_t color,
                    glm::vec4 clip, int quads) {
        engine::UiDrawList l;
        for (int i = 0; i < quads; ++i) l.addQuad(texture, at, uvs, color, clip);
        return l;
    };
    const engine::UiDrawList shown = list(image, corners, 0xFFFFFFFF, engine::UI_NO_CLIP, 2);
    EXPECT_TRUE(shown == list(image, corners, 0xFFFFFFFF, engine::UI_NO_CLIP, 2));
    EXPECT_TRUE(engine::UiDrawList() == engine::UiDrawList());
    struct Case {
        const char* what;
        engine::UiDrawList other;
    };
    // The entries with two quads each differ from the shown list in one respect. The colour
    // differs by one step of alpha, and the twin image only by being another object, so images
    // must be compared by identity and not by pixels.
    const Case cases[] = {
        {"a quad moved", list(image, moved, 0xFFFFFFFF, engine::UI_NO_CLIP, 2)},
        {"another colour", list(image, corners, 0xFEFFFFFF, engine::UI_NO_CLIP, 2)},
        {"another clip", list(image, corners, 0xFFFFFFFF, {0, 0, 5, 5}, 2)},
        {"another image with the same pixels", list(twin, corners, 0xFFFFFFFF, engine::UI_NO_CLIP, 2)},
        {"no image", list(nullptr, corners, 0xFFFFFFFF, engine::UI_NO_CLIP, 2)},
        {"a quad fewer", list(image, corners, 0xFFFFFFFF, engine::UI_NO_CLIP, 1)},
        {"nothing", engine::UiDrawList()},
    };
    for (const Case& c : cases) EXPECT_FALSE(shown == c.other) << c.what;
}

} // namespace
