// The example screen headless: it loads without rasterising anything (sizes come from the SVG and
// atlas files), opens with its clip, and its controls answer taps on the virtual screen.
#include <gtest/gtest.h>


#include "engine/log/Log.h"
#include "engine/res/ResourceSystem.h"
#include "engine/scene/Node.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Image.h"
#include "engine/ui/Template.h"
#include "ExampleView.h"
#include "UiFixture.h"

namespace {

using engine::Node;

class ExampleScreenTest : public testing_support::UiFixture {
protected:
    ExampleScreenTest() : UiFixture(testing_support::resourcesRoot()) {}
};

TEST_F(ExampleScreenTest, TheExampleScreenOpensWithItsClipAndAnswersTapsHeadless) {
    if (const std::string missing = testing_support::missingExampleResources(); !missing.empty()) GTEST_SKIP() << missing;
    engine::Resources& resources = *engine::ResourceSystem::current();
    engine::ComponentRegistry::global().add<testing_support::ExampleView>("UiSample");

    engine::LogCapture log;
    auto request = resources.load<engine::Template>("ui/examples/UiSample");
    runUntil([&] { return request->done(); });
    ASSERT_TRUE(request->result()) << request->error();
    Node* root = request->result()->instantiate(canvasNode);
    auto* view = root->getComponent<testing_support::ExampleView>();
    ASSERT_TRUE(root->getComponent<engine::Animation>()->play("ui_open"));
    frames(25);
    EXPECT_TRUE(view->opened);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(view->txtLevel->text(), "LEVEL 12");

    // Nothing was rasterised, yet every sprite has its size: a glyph of the gold counter is as
    // wide as its rectangle in the atlas (in canvas units).
    auto* glyph = root->find("topBar/gold/amount")->child(0)->getComponent<engine::Image>();
    ASSERT_TRUE(glyph->sprite());
    EXPECT_FALSE(glyph->sprite()->sheet->image());
    EXPECT_EQ(glyph->sprite()->name, "1");
    EXPECT_GT(glyph->rectTransform()->size().x, 20);
    EXPECT_FLOAT_EQ(glyph->rectTransform()->size().x, glyph->sprite()->rect.z / 1.6f);

    tap(centreOf(root->find("play")));
    tap(centreOf(root->find("cards/income/buy")));
    tap(centreOf(root->find("options/sound/switch")));
    EXPECT_EQ(view->calls, (std::vector<std::string>{"play", "upgrade:INCOME", "off"}));
    drag(centreOf(root->find("pages")) + glm::vec2(200, 0), centreOf(root->find("pages")) - glm::vec2(400, 0), 12);
    frames(30);
    EXPECT_EQ(view->scrollPages->currentPage(), 1);
    EXPECT_TRUE(view->togglesPage[1]->isOn());
}

} // namespace
