// Materials as JSON resources: what a file may say, what it may not, and a load through Resources.
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "engine/render/Material.h"
#include "engine/res/Resources.h"

namespace {

using engine::Material;

// Each value in the text differs from its default, so a key the parser skipped would show up as a
// mismatch.
TEST(MaterialTest, ReadsEveryKeyOfTheJsonForm) {
    auto m = Material::parse(R"({"color": [0.8, 0.35, 0.25, 0.5], "texture": "img/brick", "textureScale": [2, 3],
                                 "emissive": "#ff8000", "specular": 0.3, "shininess": 64})",
                             "brick.json");
    EXPECT_EQ(m->color, glm::vec4(0.8f, 0.35f, 0.25f, 0.5f));
    EXPECT_EQ(m->texture, "img/brick");
    EXPECT_EQ(m->textureScale, glm::vec2(2, 3));
    // The hex pair 80 is 128 of 255, about 0.502, so green needs a tolerance; ff gives exactly 1
    // and is compared exactly.
    EXPECT_NEAR(m->emissive.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(m->emissive.r, 1.0f);
    EXPECT_EQ(m->specular, 0.3f);
    EXPECT_EQ(m->shininess, 64.0f);
    EXPECT_TRUE(m->hasTexture());

    // An empty object is valid: a key left out keeps its default, here opaque white and no
    // texture.
    auto plain = Material::parse("{}", "empty.json");
    EXPECT_EQ(plain->color, glm::vec4(1.0f));
    EXPECT_FALSE(plain->hasTexture());
    // Eight hex digits carry alpha in the last pair. The comparison is exact, so each byte has to
    // be divided by 255 in float.
    EXPECT_EQ(Material::parse(R"({"color": "#33669980"})", "hex.json")->color, glm::vec4(0x33, 0x66, 0x99, 0x80) / 255.0f);
    EXPECT_EQ(Material::parse(R"({"color": [0, 0.5, 1]})", "rgb.json")->color.a, 1.0f);
}

// Each text breaks one rule, and the error has to name both the file and the cause.
TEST(MaterialTest, BadDataFailsWithTheFileAndTheKey) {
    struct Case {
        const char* json;
        // A part of the expected message. Key names include their quotes, so a bare word elsewhere
        // in the message does not match.
        const char* mentions;
    };
    const Case cases[] = {
        {R"({"colour": [1, 0, 0]})", "unknown key \"colour\""},
        {R"({"color": [1, 0]})", "\"color\""},
        {R"({"color": [1, 0, 0, 1, 1]})", "\"color\""},
        {R"({"color": [1.5, 0, 0]})", "\"color\""},
        {R"({"color": "red"})", "\"color\""},
        {R"({"color": "#12345g"})", "\"color\""},
        {R"({"emissive": [1, 1, 1, 1]})", "\"emissive\""},
        {R"({"texture": "../secret"})", "\"texture\""},
        {R"({"texture": 5})", "\"texture\""},
        {R"({"specular": 2})", "\"specular\""},
        {R"({"shininess": "high"})", "\"shininess\""},
        {R"({"textureScale": [1]})", "\"textureScale\""},
        {R"([1, 2, 3])", "object"},
        {R"({"color": )", "JSON"},
    };
    for (const Case& c : cases) {
        try {
            // A return from parse is the failure here. ADD_FAILURE lets the loop go on to the next
            // text, while an exception of another type than runtime_error ends the test.
            Material::parse(c.json, "level3.json");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("level3.json"), std::string::npos) << message;
            EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        }
    }
}

TEST(MaterialTest, LoadsAsAResourceInALaterPump) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("vh-material-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "material");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(root / "material" / "gold.json") << R"({"color": [1, 0.8, 0.1], "specular": 0.6})";
    std::ofstream(root / "material" / "broken.json") << R"({"color": [1, 0.8]})";
    {
        engine::Resources resources(root);
        Material::registerResourceType(resources);
        EXPECT_EQ(resources.typeName<Material>(), "Material");
        auto gold = resources.load<Material>("material/gold");
        auto broken = resources.load<Material>("material/broken");
        // Loading finishes across pumps. The sleeps bound the wait to roughly a second, and a
        // failed load has to count as done too, or the loop runs to its limit.
        for (int i = 0; i < 500 && !(gold->done() && broken->done()); ++i) {
            resources.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(gold->done());
        ASSERT_NE(gold->result(), nullptr);
        EXPECT_EQ(gold->result()->color, glm::vec4(1, 0.8f, 0.1f, 1));
        EXPECT_EQ(gold->result()->specular, 0.6f);
        // A bad file does not throw out of load or pump; its handle carries the parser's message.
        ASSERT_TRUE(broken->failed());
        EXPECT_NE(broken->error().find("\"color\""), std::string::npos) << broken->error();
    }
    std::filesystem::remove_all(root);
}

} // namespace
