// Hammer skin models: the shipped ones and the format's checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "gameplay/HammerSkinModel.h"
#include "support/TestEngine.h"

namespace {

// Gives an empty path when VH_SOURCE_DIR is unset. The test that reads the shipped files asserts
// on that first, because with an empty path they would be looked up relative to the working
// directory.
std::filesystem::path sourceDir() {
    const char* dir = std::getenv("VH_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path();
}

// A file that cannot be opened reads as an empty string with no error, so callers have to notice a
// missing file themselves.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(HammerSkinModelTest, EverySkinOfTheConfigurationHasAModelOfItsOwn) {
    ASSERT_FALSE(sourceDir().empty());
    const std::string levels = readFile(sourceDir() / "content/levels.txtpb");
    // The configuration is searched as plain text, not parsed: the capture is what stands between
    // the quotes after skinModel, and an empty name does not match.
    const std::regex skinModel("skinModel:\\s*\"([^\"]+)\"");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(levels.begin(), levels.end(), skinModel); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    // Without a lower bound, a missing file or a renamed key would leave no names, and the loop
    // below would pass without checking a single model.
    ASSERT_GE(names.size(), 10u);
    std::set<std::string> looksSeen;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = sourceDir() / "resources/model/hammer" / (name + ".json");
        ASSERT_TRUE(std::filesystem::exists(file));
        auto model = HammerSkinModel::parse(readFile(file), file.string());
        ASSERT_FALSE(model->pieces.empty());
        // The signature joins vertex count and colour of the pieces in order: 24 vertices in
        // colour (1, 0.5, 0) add "24/255,127,0,". Sizes and positions are not part of it, so two
        // skins that differ only in those count as the same look.
        std::string signature;
        for (const auto& piece : model->pieces) {
            ASSERT_NE(piece.mesh, nullptr);
            EXPECT_GT(piece.mesh->triangleCount(), 0u);
            ASSERT_NE(piece.material, nullptr);
            // Sized for the head: within a few units of its centre.
            EXPECT_LT(glm::length(piece.mesh->bounds().max), 4.0f);
            signature += std::to_string(piece.mesh->vertices().size()) + "/";
            for (int i = 0; i < 3; ++i) signature += std::to_string(int(piece.material->color[i] * 255)) + ",";
        }
        // Each skin has a shape and colours of its own.
        EXPECT_TRUE(looksSeen.insert(signature).second);
    }
}

TEST(HammerSkinModelTest, BadFilesAreRefusedWithThePlaceOfTheFault) {
    struct Case {
        const char* json;
        const char* says;
    };
    // Both long inputs are built as strings of their own because the cases keep only their c_str()
    // pointers: they must outlive the table and stay unchanged after it is filled.
    std::string manyParts = R"({"looks": {"a": {"color": "#ffffff"}}, "parts": [)";
    // The bound is inclusive, so this writes MAX_PARTS + 1 parts, one more than allowed: 1025 for
    // a limit of 1024.
    for (size_t i = 0; i <= HammerSkinModel::MAX_PARTS; ++i)
        manyParts += (i ? "," : "") + std::string(R"({"shape": "box", "look": "a"})");
    manyParts += "]}";
    // The brackets are balanced, so the nesting depth is what the refusal has to be about.
    const std::string deepLook = R"({"looks": {"a": )" + std::string(12000, '[') + std::string(12000, ']') +
                                 R"(}, "parts": []})";
    const Case cases[] = {
        {manyParts.c_str(), "1025 parts, over the limit of 1024"},
        {deepLook.c_str(), "deeper than 128 levels"},
        {"not json", "not JSON"},
        {R"({"looks": {"a": {"color": "#ffffff"}}, "parts": [{"shape": "cone", "look": "a"}]})", "unknown shape \"cone\""},
        {R"({"looks": {"a": {"color": "#ffffff"}}, "parts": [{"shape": "box", "look": "b"}]})", "unknown look \"b\""},
        {R"({"looks": {"a": {"color": "#ffffff"}}, "parts": [{"shape": "box", "look": "a", "radius": 1}]})",
         "unknown key \"radius\""},
        {R"({"looks": {"a": {"color": "#ffffff"}}, "parts": [{"shape": "box", "look": "a", "size": [1, 0, 1]}]})", "part 1"},
        {R"({"looks": {"a": {"colour": "#ffffff"}}, "parts": [{"shape": "box", "look": "a"}]})", "look \"a\""},
        {R"({"looks": {"a": {"color": "#ffffff"}}, "parts": []})", "\"parts\""},
        {R"({"looks": {"a": {"color": "#ffffff"}}, "parts": [{"shape": "box", "look": "a"}], "extra": 1})",
         "unknown key \"extra\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            HammerSkinModel::parse(c.json, "model/hammer/test");
            // Reached only if parse did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            // The message has to carry both the name handed to parse and the case's own fragment,
            // so a refusal for some other reason does not pass.
            EXPECT_NE(message.find("model/hammer/test"), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
    }
}

class HammerSkinInstanceTest : public testing_support::TestEngine {};

TEST_F(HammerSkinInstanceTest, PartsOfOneLookBecomeOneMeshUnderTheSkinNode) {
    // Two steel parts with a gold one between them, so merging has to go by look and not by
    // neighbouring parts. The cylinder, 1 high and turned 90 degrees about x, reaches half its
    // height past its centre: 1.4 + 0.5 = 1.9 along z.
    auto model = HammerSkinModel::parse(R"({
        "looks": {"steel": {"color": "#808080"}, "gold": {"color": "#ffcc00", "specular": 1}},
        "parts": [
            {"shape": "box", "size": [2, 3, 2], "look": "steel"},
            {"shape": "cylinder", "radius": 0.4, "height": 1, "position": [0, 0, 1.4], "rotation": [90, 0, 0], "look": "gold"},
            {"shape": "slab", "size": [2.2, 0.3, 2.2], "bevel": 0.1, "position": [0, 1.6, 0], "look": "steel"}
        ]})",
                                        "inline");
    ASSERT_EQ(model->pieces.size(), 2u);
    EXPECT_EQ(model->pieces[0].look, "steel");
    // Merging keeps all vertices of the box and the slab, so the counts simply add up.
    EXPECT_EQ(model->pieces[0].mesh->vertices().size(),
              engine::Mesh::box(glm::vec3(2, 3, 2)).vertices().size() +
                  engine::Mesh::slab(glm::vec3(2.2f, 0.3f, 2.2f), 0.1f).vertices().size());
    // The cylinder turned to lie along z and moved towards the chain.
    EXPECT_NEAR(model->pieces[1].mesh->bounds().max.z, 1.9f, 1e-4f);
    engine::Node* head = world().createNode("head");
    engine::Node* skin = model->instantiate(head);
    EXPECT_EQ(skin->name(), "skin");
    EXPECT_EQ(skin->parent(), head);
    // One child per piece; this has to stop the test on a mismatch, since child(1) is used next.
    ASSERT_EQ(skin->childCount(), 2u);
    EXPECT_NE(skin->child(1)->getComponent<engine::MeshRenderer>(), nullptr);
}
