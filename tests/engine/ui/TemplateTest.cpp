// Templates: JSON node trees built through the component registry, view fields bound by path,
// controls' handlers found by name on the nearest view, bad data reported with the template's
// path while the rest works, and templates loaded as resources together with what they name.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/log/Log.h"
#include "engine/res/ImageAsset.h"
#include "engine/res/ResourceLimits.h"
#include "engine/res/ResourceSystem.h"
#include "engine/scene/Node.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Template.h"
#include "engine/ui/TemplateSources.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TypeBuilder.h"
#include "support/TempFolder.h"
#include "UiFixture.h"

namespace {

using engine::Node;
using engine::Template;

// A screen's view as game code declares it: fields bound by path and handlers, in one place.
class TestView : public engine::Component {
public:
    // The pointers start null, and a path that finds no node leaves its field null, so a view may
    // meet null here after a template with mistakes.
    Node* objPanel = nullptr;
    engine::Handle<engine::Image> imgIcon;
    engine::Text* txtTitle = nullptr;
    engine::Button* btnRun = nullptr;
    std::vector<engine::Handle<engine::Toggle>> toggles;
    float speed = 0;
    // Handlers append here in the order they run, so a test can compare the whole sequence and
    // notice an extra or missing call.
    std::vector<std::string> calls;
    bool awakeSawFields = false;

    // The fields are sampled at this moment because a look at them after the build could not tell
    // whether they were bound before or after awake.
    void awake() override { awakeSawFields = objPanel && btnRun && txtTitle; }
    // The node's name is read when the call arrives, not when the template is built. A root
    // renamed to "outer" therefore records "outer:run", which also tells two views apart in one
    // log.
    void event_run() { calls.push_back(node()->name() + ":run"); }
    void event_pick(engine::Text* label) { calls.push_back("pick:" + (label ? label->text() : std::string("none"))); }
    void event_switch(bool on) { calls.push_back(on ? "switch:on" : "switch:off"); }

    // The strings given here are what templates must spell: property names are keys in the
    // component's JSON, handler names are values such as "onClick". A key not listed, like
    // "speeed", is reported as a problem, so renaming one here means changing the templates too.
    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        t.prop("objPanel", &TestView::objPanel)
            .prop("imgIcon", &TestView::imgIcon)
            .prop("txtTitle", &TestView::txtTitle)
            .prop("btnRun", &TestView::btnRun)
            .prop("toggles", &TestView::toggles)
            .prop("speed", &TestView::speed)
            .handler("event_run", &TestView::event_run)
            .handler("event_pick", &TestView::event_pick)
            .handler("event_switch", &TestView::event_switch);
    }
};

// Gives each test a temporary folder holding one sprite and one clip, and two ways in: parse and
// build work directly on JSON text, while tests of loading add a ResourceSystem over the same
// folder and wait with waitFor.
class TemplateTest : public testing_support::UiFixture {
protected:
    TemplateTest() {
        // Templates name components by string, so the type must be in the registry before a
        // template that uses "TestView" is built.
        engine::ComponentRegistry::global().add<TestView>("TestView");
        folder.write("ui/sprites/panel.svg",
                     R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80" data-border="20 30 20 30">)"
                     R"(<rect width="120" height="80" rx="20" fill="#3a8"/></svg>)");
        // The last key and the event both lie at 0.2, which is the clip length the loading test
        // expects.
        folder.write("anim/pop.anim", R"({"curves": [{"property": "scale", "keys": [[0, 0.5], [0.2, 1]]}],)"
                                      R"( "events": [{"time": 0.2, "function": "event_run"}]})");
    }

    // Runs frames until the request completes (a headless frame waits for the loader threads).
    template <class R>
    void waitFor(const R& request) {
        // done() also becomes true for a request that failed, so callers still have to check
        // result() or failed() afterwards.
        runUntil([&] { return request->done(); });
    }

    // The root's text comes from the argument, so no file has to exist at path; path is the name
    // that shows up in reported problems. Sprites and nested templates are looked up in the folder
    // and must be written there first.
    std::shared_ptr<Template> parse(const std::string& json, const std::string& path = "ui/Test") {
        return Template::parse(json, path, engine::TemplateSources(folder.path(), 1.0f));
    }
    // The Template is a temporary here, so the test keeps no reference to it after the nodes are
    // made. Tests that instantiate twice or look at problems() call parse instead.
    Node* build(const std::string& json, const std::string& path = "ui/Test") {
        return parse(json, path)->instantiate(canvasNode);
    }

    testing_support::TempFolder folder;
};

// Paths start at the node that holds the component: "panel/icon" from the root's TestView, and
// "label" from the "pick" button to its own child. "/panel/title" shows the form with a leading
// slash, which finds its node from here as well. The "off" node is inactive and must still be
// bound.
const char* SCREEN = R"({
  "name": "Screen", "anchor": "stretch",
  "components": [{"type": "TestView", "speed": 1.5, "objPanel": "panel", "imgIcon": "panel/icon",
                  "txtTitle": "/panel/title", "btnRun": "panel/run", "toggles": ["panel/on", "panel/off"]}],
  "children": [
    {"name": "panel", "anchor": "center", "size": [600, 400],
     "components": [{"type": "Image", "sprite": "ui/sprites/panel", "imageType": "Sliced", "color": "#ffcc00"}],
     "children": [
       {"name": "icon", "anchor": "top-left", "pos": [20, -20],
        "components": [{"type": "Image", "sprite": "ui/sprites/panel", "nativeSize": true}]},
       {"name": "title", "anchor": "top-stretch", "size": [0, 80],
        "components": [{"type": "Text", "text": "Level 3", "fontSize": 48, "alignment": "MiddleLeft"}]},
       {"name": "run", "anchor": "bottom", "pos": [0, 40], "size": [240, 100],
        "components": [{"type": "Image"}, {"type": "Button", "onClick": "event_run", "pressedScale": 0.95}]},
       {"name": "pick", "anchor": "bottom-left", "pos": [0, 0], "size": [100, 100],
        "components": [{"type": "Image"}, {"type": "Button", "onClick": {"handler": "event_pick", "arg": "label"}}],
        "children": [{"name": "label", "components": [{"type": "Text", "text": "Level 7"}]}]},
       {"name": "on", "anchor": "bottom-right", "size": [80, 80],
        "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false, "onValueChanged": "event_switch"}]},
       {"name": "off", "active": false, "components": [{"type": "Toggle"}]}
     ]}
  ]
})";

TEST_F(TemplateTest, ATemplateBuildsItsTreeAndBindsTheViewsFieldsByPath) {
    // The capture has to exist before the build, since problems are logged while the tree is made.
    engine::LogCapture log;
    Node* root = build(SCREEN);
    EXPECT_TRUE(log.lines().empty()) << (log.lines().empty() ? "" : log.lines().front());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Screen");
    EXPECT_EQ(root->parent(), canvasNode);
    auto* view = root->getComponent<TestView>();
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->speed, 1.5f);
    EXPECT_EQ(view->objPanel, root->find("panel"));
    EXPECT_EQ(view->imgIcon.get(), root->find("panel/icon")->getComponent<engine::Image>());
    EXPECT_EQ(view->txtTitle->text(), "Level 3");
    EXPECT_EQ(view->btnRun, root->find("panel/run")->getComponent<engine::Button>());
    ASSERT_EQ(view->toggles.size(), 2u);
    EXPECT_EQ(view->toggles[1].get(), root->find("panel/off")->getComponent<engine::Toggle>());
    // Every field was bound before any component woke up.
    EXPECT_TRUE(view->awakeSawFields);

    // Layout: a stretched root fills the canvas, presets place the children.
    EXPECT_EQ(root->getComponent<engine::RectTransform>()->size(), glm::vec2(1080, 1920));
    auto* run = root->find("panel/run")->getComponent<engine::RectTransform>();
    glm::vec3 corners[4];
    run->worldCorners(corners);
    // The panel is 400 high and centred at 960, so its lower edge is at 760. The bottom preset
    // puts the button's lower edge 40 above that, at 800.
    EXPECT_NEAR(corners[0].y, 960 - 200 + 40, 1e-3);
    // The SVG sprite: its native size and 9-slice borders come from the file (CSS order in, l b r t out).
    auto* icon = root->find("panel/icon")->getComponent<engine::Image>();
    ASSERT_TRUE(icon->sprite());
    EXPECT_EQ(icon->sprite()->size, glm::vec2(120, 80));
    EXPECT_EQ(icon->sprite()->border, glm::vec4(30, 20, 30, 20));
    // The icon gives no "size" in the template; nativeSize takes it from the sprite.
    EXPECT_EQ(icon->rectTransform()->size(), glm::vec2(120, 80));
    auto* panel = root->find("panel")->getComponent<engine::Image>();
    EXPECT_EQ(panel->type, engine::Image::Type::Sliced);
    // The hex pair cc is 204, and 204 / 255 is 0.8. Six digits carry no alpha, which then becomes
    // 1.
    EXPECT_EQ(panel->color(), glm::vec4(1.0f, 0.8f, 0.0f, 1.0f));
    EXPECT_FALSE(root->find("panel/off")->activeSelf());
}

TEST_F(TemplateTest, ControlsCallTheNearestViewsHandlersByName) {
    Node* root = build(SCREEN);
    // Renaming after the build gives the outer view a name of its own in the log, so its calls
    // differ from those of the view added to "panel" later.
    root->setName("outer");
    auto* view = root->getComponent<TestView>();
    frames(1);
    // Corners 0 and 2 are opposite, so half their sum is the centre of the rectangle, where the
    // tap should land.
    auto at = [&](const char* path) {
        glm::vec3 c[4];
        root->find(path)->getComponent<engine::RectTransform>()->worldCorners(c);
        return glm::vec2(c[0] + c[2]) * 0.5f;
    };
    tap(at("panel/run"));
    tap(at("panel/pick"));
    // The toggle starts with isOn false, so the first tap reports true and the second false. The
    // exact list compared below also shows that building the toggle reported no change.
    tap(at("panel/on"));
    tap(at("panel/on"));
    EXPECT_EQ(view->calls, (std::vector<std::string>{"outer:run", "pick:Level 7", "switch:on", "switch:off"}));

    // A copy of a control (a cloned cell) keeps its calls.
    Node* copy = root->find("panel/run")->clone(root->find("panel"));
    // press() runs the click without the input path, so the copy's position, on top of the
    // original, does not matter.
    copy->getComponent<engine::Button>()->press();
    EXPECT_EQ(view->calls.back(), "outer:run");

    // A view nearer to the control answers first.
    auto* inner = root->find("panel")->addComponent<TestView>();
    // The same copy reached the outer view a moment ago, so the view to call must not be fixed by
    // the first press. The new view sits on "panel", hence "panel:run".
    copy->getComponent<engine::Button>()->press();
    EXPECT_EQ(inner->calls, std::vector<std::string>{"panel:run"});
    // Four calls from the taps and one from the copy's first press; a sixth would mean that the
    // second press reached both views.
    EXPECT_EQ(view->calls.size(), 5u);
}

TEST_F(TemplateTest, BadDataIsReportedWithTheTemplatePathAndTheNameWhileTheRestWorks) {
    engine::LogCapture log;
    // Each mistake sits beside something valid: the view has a bad path and a misspelt key but
    // also a good button, and each broken child has a proper name to be reported under.
    Node* root = build(R"({
      "name": "Broken",
      "components": [{"type": "TestView", "objPanel": "panel/nothing", "btnRun": "good", "speeed": 2}],
      "children": [
        {"name": "good", "size": [100, 100], "components": [{"type": "Image"}, {"type": "Button", "onClick": "event_run"}]},
        {"name": "typo", "components": [{"type": "Buton"}]},
        {"name": "wrongHandler", "components": [{"type": "Button", "onClick": "event_rnu"}]},
        {"name": "noSprite", "components": [{"type": "Image", "sprite": "ui/sprites/missing"}]}
      ]
    })",
                       "ui/Broken");
    ASSERT_NE(root, nullptr);
    // One single line must hold the template's path and every part. Parts spread over several
    // lines do not count, so a message that lost its node or its value fails.
    auto has = [&](std::initializer_list<const char*> parts) {
        for (const auto& line : log.lines()) {
            bool all = line.find("template \"ui/Broken\"") != std::string::npos;
            for (const char* p : parts) all = all && line.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    };
    EXPECT_TRUE(has({"Broken", "objPanel", "panel/nothing"})) << "missing node";
    EXPECT_TRUE(has({"Broken/typo", "unknown component", "Buton"})) << "unknown component";
    EXPECT_TRUE(has({"Broken/wrongHandler", "Button.onClick", "unknown handler", "event_rnu"})) << "unknown handler";
    EXPECT_TRUE(has({"speeed"})) << "unknown property";
    EXPECT_TRUE(has({"ui/sprites/missing"})) << "missing sprite";
    // Five mistakes must give exactly five lines, so neither a repeated report nor a follow-up
    // error from one of them is accepted.
    EXPECT_EQ(log.lines().size(), 5u) << ::testing::PrintToString(log.lines());

    // Everything else was built and works.
    auto* view = root->getComponent<TestView>();
    EXPECT_EQ(view->objPanel, nullptr);
    ASSERT_NE(view->btnRun, nullptr);
    // The view had two problems of its own, yet its remaining field is bound and the button it
    // points to still finds the handler.
    view->btnRun->press();
    EXPECT_EQ(view->calls, std::vector<std::string>{"Broken:run"});
    EXPECT_NE(root->find("typo"), nullptr);
    // A sprite that can't be found costs the image its picture, not the component.
    EXPECT_NE(root->find("noSprite")->getComponent<engine::Image>(), nullptr);
}

TEST_F(TemplateTest, InlineClipsBelongToTheNodeTheyAreWrittenAtAndABadOneIsReportedThere) {
    // The nested file must be there before parse, which already reads the templates a template
    // includes.
    folder.write("ui/parts/Pulse.json",
                 R"({"name": "pulse", "components": [{"type": "Animation", "clips": [{"name": "beat", "length": 0.25}]}]})");
    const auto clips = parse(R"({"name": "Clips", "children": [
      {"name": "a", "components": [{"type": "Animation", "clips": [{"name": "fade", "length": 0.5}]}]},
      {"name": "b", "components": [{"type": "Animation", "clips": [{"name": "bad", "wrap": "sideways"}]}]},
      {"name": "c", "components": [{"type": "Animation", "clips": [{"name": "fade", "length": 2}]}]},
      {"template": "ui/parts/Pulse", "name": "first"},
      {"template": "ui/parts/Pulse", "name": "second",
       "components": [{"type": "Animation", "clips": [{"name": "beat", "length": 4}]}]}
    ]})",
                             "ui/Clips");
    // The template is parsed once and instantiated twice, with a new capture for each round. The
    // second tree must get the same clips, and the bad clip must be reported again, once, not just
    // the first time.
    for (int instance = 0; instance < 2; ++instance) {
        engine::LogCapture log;
        Node* root = clips->instantiate(canvasNode);
        EXPECT_FLOAT_EQ(root->find("a")->getComponent<engine::Animation>()->clipLength("fade"), 0.5f);
        EXPECT_FALSE(root->find("b")->getComponent<engine::Animation>()->hasClip("bad"));
        // Nodes "a" and "c" both call their clip "fade" but with lengths 0.5 and 2, so clips
        // looked up by name alone across the template would give one of them the wrong length.
        EXPECT_FLOAT_EQ(root->find("c")->getComponent<engine::Animation>()->clipLength("fade"), 2.0f);
        ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        // The message leads from the node's path to the component and property and then to the
        // offending value, which is what someone editing the JSON needs to find it.
        EXPECT_NE(log.lines()[0].find("Clips/b: Animation.clips: unknown wrap mode \"sideways\""), std::string::npos)
            << log.lines()[0];
        // A nested template's clip is its own in each place it is included; the second place
        // adds an Animation of its own after the nested one.
        EXPECT_FLOAT_EQ(root->find("first")->getComponent<engine::Animation>()->clipLength("beat"), 0.25f);
        const auto animations = root->find("second")->getComponents<engine::Animation>();
        ASSERT_EQ(animations.size(), 2u);
        EXPECT_FLOAT_EQ(animations[0]->clipLength("beat"), 0.25f);
        EXPECT_FLOAT_EQ(animations[1]->clipLength("beat"), 4.0f);
    }
}

// Text that is not a template at all is refused as a whole, always as the documented
// runtime_error naming the template, whatever the JSON library found wrong with it.
TEST_F(TemplateTest, TextThatIsNotATemplateIsRefusedWithItsPath) {
    // The three fail at different stages: the first is cut off, the second is well formed but
    // 1e999 exceeds the largest double (about 1.8e308), and the third is valid JSON with an array
    // where the object should be.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {R"({"name": "Screen",)", "syntax"},
        {R"({"name": "Screen", "pos": [1e999, 0]})", "number beyond a double"},
        {R"([{"name": "Screen"}])", "root not an object"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.text, "ui/Refused");
            // ADD_FAILURE records the failure and carries on, so the remaining cases still run.
            ADD_FAILURE() << c.why << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("template \"ui/Refused\""), std::string::npos) << c.why << ": " << e.what();
        } catch (const std::exception& e) {
            // runtime_error derives from std::exception, so its handler has to come first. What
            // arrives here is some other type, such as an exception of the JSON library that was
            // let through unconverted.
            ADD_FAILURE() << c.why << ": not a runtime_error: " << e.what();
        }
    }
}

TEST_F(TemplateTest, ATemplateLoadsAsAResourceTogetherWithWhatItNames) {
    // The engine takes over the system; this pointer merely refers to its resources and is good
    // for as long as the engine keeps the system.
    auto* resources = &engine.addSystem(std::make_unique<engine::ResourceSystem>(folder.path()))->resources();
    // The types must be registered before the first load<Template>. The density of 1 given here
    // decides the pixel size of the sprites checked below.
    Template::registerResourceTypes(*resources, 1.0f);
    folder.write("ui/parts/Badge.json",
                 R"({"name": "badge", "size": [50, 50], "components": [{"type": "Image", "sprite": "ui/sprites/panel"}]})");
    folder.write("ui/Sample.json", R"({
      "name": "Sample", "anchor": "stretch",
      "components": [{"type": "TestView"}, {"type": "Animation", "clips": ["anim/pop", {"name": "blink", "length": 1}]}],
      "children": [{"template": "ui/parts/Badge", "name": "badge1", "pos": [100, 0]},
                   {"template": "ui/parts/Badge", "name": "badge2", "pos": [-100, 0]}]
    })");
    auto request = resources->load<Template>("ui/Sample");
    waitFor(request);
    ASSERT_TRUE(request->result()) << request->error();
    EXPECT_EQ(request->result()->path(), "ui/Sample");
    // The root and two badges make three: a node that includes a template becomes that template's
    // root and adds no wrapper around it.
    EXPECT_EQ(request->result()->nodeCount(), 3u);

    Node* root = request->result()->instantiate(canvasNode);
    auto* anim = root->getComponent<engine::Animation>();
    // The clip file holds no name, so "anim/pop" is known by the last part of its path, while the
    // inline clip brings its own "name".
    EXPECT_TRUE(anim->hasClip("pop"));
    EXPECT_TRUE(anim->hasClip("blink"));
    EXPECT_FLOAT_EQ(anim->clipLength("pop"), 0.2f);
    Node* badge2 = root->find("badge2");
    ASSERT_NE(badge2, nullptr);
    // The name and pos written where the badge is included replace those of Badge.json, so one
    // file serves two places.
    EXPECT_EQ(badge2->getComponent<engine::RectTransform>()->anchoredPosition(), glm::vec2(-100, 0));
    auto* image = badge2->getComponent<engine::Image>();
    ASSERT_TRUE(image->sprite());
    // Rasterised at one image pixel per canvas unit.
    ASSERT_TRUE(image->sprite()->sheet->image());
    EXPECT_EQ(image->sprite()->sheet->image()->width, 120);
    // Both badges share one decoded sheet.
    EXPECT_EQ(image->sprite()->sheet, root->find("badge1")->getComponent<engine::Image>()->sprite()->sheet);

    // A file that does not exist must still complete its request, as failed; otherwise waitFor
    // would have nothing to end on.
    auto missing = resources->load<Template>("ui/Nothing");
    waitFor(missing);
    EXPECT_TRUE(missing->failed());
}

// --- hostile and broken templates -----------------------------------------------------------

std::string chain(int depth, const std::string& innermost) {
    // Wraps innermost in depth nodes, outermost first. For example, chain(2, "{}") gives n0 with
    // the child n1, whose one child is the empty object. The second loop closes one array and one
    // object for each level opened.
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"name": "n)" + std::to_string(i) + R"(", "children": [)";
    text += innermost;
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

// Only a runtime_error is turned into text. Another exception type escapes and fails the test, and
// "accepted" matches none of the expected reasons.
std::string parseError(const std::function<void()>& parse) {
    try {
        parse();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "accepted";
}

TEST_F(TemplateTest, NestedTemplatesKeepTheIncludingNodesKeysAndAddItsChildrenAfterTheirOwn) {
    // Three layers meet in one node. Screen gives pos but no name, so the name "outer" from the
    // middle file stays and replaces "inner", while [5, 6] replaces the innermost [1, 1]. The
    // children follow from the innermost file outwards: a, b, c.
    folder.write("ui/parts/Inner.json", R"({"name": "inner", "pos": [1, 1], "children": [{"name": "a"}]})");
    folder.write("ui/parts/Outer.json", R"({"template": "ui/parts/Inner", "name": "outer", "children": [{"name": "b"}]})");
    Node* root = build(R"({"name": "Screen", "anchor": "stretch", "children": [
        {"template": "ui/parts/Outer", "pos": [5, 6], "children": [{"name": "c"}]}]})");
    Node* node = root->find("outer");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getComponent<engine::RectTransform>()->anchoredPosition(), glm::vec2(5, 6));
    ASSERT_EQ(node->childCount(), 3u);
    EXPECT_EQ(node->child(0)->name(), "a");
    EXPECT_EQ(node->child(1)->name(), "b");
    EXPECT_EQ(node->child(2)->name(), "c");
}

TEST_F(TemplateTest, HostileTemplatesFailWithAReasonNamingThem) {
    // Five copies of itself in each of eight levels would be 5^8 nodes.
    folder.write("ui/Loop.json", R"({"name": "loop", "children": [{"template": "ui/Loop"}, {"template": "ui/Loop"},
        {"template": "ui/Loop"}, {"template": "ui/Loop"}, {"template": "ui/Loop"}]})");
    // Ten levels deep, then itself again: eight nestings make 90 levels.
    folder.write("ui/Well.json", chain(10, R"({"template": "ui/Well"})"));
    // Many small files that add up past the bytes the nested templates of one template may read.
    const std::string padding(600 * 1024, ' ');
    // The blanks stand between the name and the closing brace, so the file is valid JSON of a
    // little over 600 KiB, well under the limit for one template. Thirty inclusions come to about
    // 17.6 MiB and pass the 16 MiB total.
    folder.write("ui/Padded.json", R"({"name": "padded")" + padding + "}");
    std::string many = R"({"name": "many", "children": [)";
    for (int i = 0; i < 30; ++i) many += std::string(i ? "," : "") + R"({"template": "ui/Padded"})";
    many += "]}";
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    // Each entry must trip its own limit first. Level by level, Loop reaches 1 + 5 + 25 + 125 +
    // 625 + 3125 = 3906 nodes, and the next level passes 4096. Well adds ten levels each time, so
    // its seventh nesting passes 64. Big is nothing but blanks, so its size must be checked before
    // parsing, which would give another reason.
    const Case cases[] = {
        {"ui/Loop", R"({"template": "ui/Loop"})", "more than 4096 nodes"},
        {"ui/Well", R"({"template": "ui/Well"})", "nested deeper than 64 levels"},
        {"ui/Deep", chain(12000, "{}"), "deeper than 128 levels"},
        {"ui/Many", many, "add up to more than 16 MiB"},
        {"ui/Cut", R"({"name": "cut", "children": [{"name": )", "parse error"},
        {"ui/Big", std::string(engine::ResourceLimits::TEMPLATE_BYTES + 1, ' '), "over the limit of 4 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reason = parseError([&] { parse(c.text, c.name); });
        // The name is checked apart from the reason, because a reason without the template's name
        // does not tell which of many to mend.
        EXPECT_NE(reason.find(c.name), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }

    // A template that includes itself once nests a few times, then stops with a problem.
    folder.write("ui/Once.json", R"({"name": "once", "children": [{"template": "ui/Once"}]})");
    auto once = parse(R"({"name": "root", "children": [{"template": "ui/Once"}]})", "ui/Host");
    // The host's root, then a chain of TEMPLATE_NESTING + 1 nodes. Unlike the cases above, this
    // one does not throw: the tree is kept and the place where nesting stopped becomes a problem.
    EXPECT_EQ(once->nodeCount(), 1u + engine::ResourceLimits::TEMPLATE_NESTING + 1);
    ASSERT_EQ(once->problems().size(), 1u);
    EXPECT_NE(once->problems()[0].find("nested too deep"), std::string::npos) << once->problems()[0];
}

TEST_F(TemplateTest, ATemplateThatFailsItsLimitsFailsItsLoadWithTheReason) {
    auto* resources = &engine.addSystem(std::make_unique<engine::ResourceSystem>(folder.path()))->resources();
    Template::registerResourceTypes(*resources, 1.0f);
    folder.write("ui/Deep.json", chain(12000, "{}"));
    // Sparse: over the limit without writing it.
    std::filesystem::resize_file(folder.write("ui/Huge.json", ""), engine::ResourceLimits::TEMPLATE_BYTES + 1);
    // Both loads are started before either is waited for. The refusal has to arrive through the
    // request, as failed() with an error, not as an exception in the test.
    auto deep = resources->load<Template>("ui/Deep");
    auto huge = resources->load<Template>("ui/Huge");
    waitFor(deep);
    waitFor(huge);
    EXPECT_TRUE(deep->failed());
    EXPECT_NE(deep->error().find("ui/Deep.json"), std::string::npos) << deep->error();
    EXPECT_NE(deep->error().find("deeper than 128 levels"), std::string::npos) << deep->error();
    EXPECT_TRUE(huge->failed());
    // Here the message carries the file's name with its extension. The enlarged file holds zero
    // bytes, so the reason can be the size only if that is checked before the content is parsed.
    EXPECT_NE(huge->error().find("ui/Huge.json"), std::string::npos) << huge->error();
    EXPECT_NE(huge->error().find("over the limit of 4 MiB"), std::string::npos) << huge->error();
}

} // namespace
