/*
 * Runs validateContent() on a tiny resources folder that is sound at first, breaks it in one way
 * per case and looks for the matching line in the report; then holds the shipped resources to the
 * same check. SetUp() prepares files on disk and a configuration in memory. A case changes either
 * of them, and validate() then writes the configuration out, runs the check and keeps the report
 * for hasLine() and countLines(). Errors make up the returned count, while warnings show only in
 * the report. The shipped-content tests use no fixture and find their folder themselves.
 */
#include "data/ContentValidator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>


#include "data/LevelMapExtension.h"
#include "data/ModelTable.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Blocks is a flat list of x, y, z triples. These nine numbers are the voxels (0,0,0), (1,0,0) and
// (1,1,0): two on the ground at y = 0 and one standing on the second.
const char* const GROUNDED = R"({"Blocks":[0,0,0,1,0,0,1,1,0],"Size":{"x":2,"y":2,"z":1}})";

// Creates the missing parent folders and replaces an existing file. Binary mode keeps the
// serialized configuration byte for byte.
void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string serialized(const LevelMap& map) {
    std::string bytes;
    map.SerializeToString(&bytes);
    return bytes;
}

// A small, complete and clean content folder that each case then breaks in one way.
class ContentValidatorTest : public ::testing::Test {
public:
    // The tests with case tables also call this by hand before each case, so it has to rebuild the
    // state and not merely add to it: the map is cleared first and the files below are
    // overwritten.
    void SetUp() override {
        map.Clear();
        root = folder.path();
        // With an empty root the paths below would be relative, and the files would land in the
        // working directory.
        ASSERT_FALSE(root.empty());
        writeFile(root / "data/model/hut.json", GROUNDED);
        writeFile(root / "material/brick.json", R"({"color":[1,0,0,1]})");
        // Empty images are enough, because the validator asks whether an icon resolves and does
        // not decode it. One icon is an .svg, so either extension must be found.
        writeFile(root / "img/keyReward/gold.png", "");
        writeFile(root / "img/hammerSkin/plain.png", "");
        writeFile(root / "img/hammerSkin/star.svg", "");
        writeFile(root / "model/hammer/plain.json", "{}");
        writeFile(root / "model/hammer/star.json", "{}");

        ProtoLevel* level = map.add_levels();
        level->set_level(1);
        level->set_type(TYPE_DEFAULT);
        level->set_modelname("hut");
        level->add_modelmats("brick");
        level->set_hammercount(3);
        level->set_modelhp(100);
        level->set_modelgold(10);
        ProtoLevel* diamonds = map.add_levels();
        diamonds->set_level(2);
        diamonds->set_type(TYPE_DIAMOND);
        diamonds->set_modelname("hut");
        diamonds->set_hammercount(3);
        diamonds->set_modelhp(100);
        // Equal bounds are a valid range; the diamond case below raises the minimum to 9 to turn
        // it upside down.
        diamonds->set_modelmindiamond(5);
        diamonds->set_modelmaxdiamond(5);
        map.add_hammerpowers()->set_cost(10);
        map.add_hammerpowers()->set_value(2);
        map.add_hammersizes()->set_value(1);
        map.add_hammergolds()->set_value(1);
        ProtoKeyReward* gold = map.add_keyrewards();
        gold->set_rewardtype(REWARD_TYPE_GOLD);
        gold->set_rewardvalue(100);
        gold->set_rewardicon("gold");
        // A skin prize needs neither value nor icon to pass as clean, but it does need a skin of
        // the key type, which star provides below.
        map.add_keyrewards()->set_rewardtype(REWARD_TYPE_SKIN);
        ProtoHammerSkin* plain = map.add_hammerskins();
        // Id 0 marks the starting skin. It is set explicitly, and the configuration is rejected
        // when no skin has it.
        plain->set_skinid(0);
        plain->set_skintype(SKIN_TYPE_DIAMOND);
        plain->set_skinmodel("plain");
        plain->set_skinicon("plain");
        ProtoHammerSkin* star = map.add_hammerskins();
        star->set_skinid(1);
        star->set_skintype(SKIN_TYPE_KEY);
        star->set_skinmodel("star");
        star->set_skinicon("star");
        map.add_hammerskincosts()->set_diamondcost(50);
        map.set_hammerskinreward(10);
    }

    // Writes the configuration and checks the folder; the report lands in output.
    int validate() {
        // Written on each call, so changes to map count up to this point, and a configuration file
        // removed by a test returns with the next validate().
        writeFile(root / "data/proto/LevelMap.bytes", serialized(map));
        std::ostringstream report;
        const int errors = validateContent(root, report);
        output = report.str();
        return errors;
    }
    // Whether a line of the report starts with prefix ("error: ", "warning: ") and holds text.
    bool hasLine(const std::string& prefix, const std::string& text) const {
        // Prefix and text must be found in the same line, so a warning that carries the expected
        // words does not satisfy a search for an error.
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(prefix) && line.find(text) != std::string::npos) return true;
        return false;
    }
    int countLines(const std::string& prefix) const {
        int n = 0;
        std::istringstream lines(output);
        // starts_with gives a bool, which adds 1 for a matching line and 0 for any other.
        for (std::string line; std::getline(lines, line);) n += line.starts_with(prefix);
        return n;
    }

    testing_support::TempFolder folder;
    fs::path root;
    LevelMap map;
    std::string output;
};

TEST_F(ContentValidatorTest, CleanContentHasNeitherErrorsNorWarnings) {
    EXPECT_EQ(validate(), 0) << output;
    EXPECT_EQ(countLines("warning:"), 0) << output;
    // The summary line must agree with the returned count.
    EXPECT_NE(output.find("0 errors, 0 warnings"), std::string::npos) << output;
}

TEST_F(ContentValidatorTest, ContentTheGameCannotPlayIsAnError) {
    struct Case {
        std::string name;
        // Receives the fixture itself, so a case can change the map, the files or both. The
        // lambdas are not members, which is why the fixture's fields are public.
        std::function<void(ContentValidatorTest&)> breakIt;
        std::string message; // a part of the error line
    };
    // Each message is the fragment expected in an error line. Levels are named by their number and
    // by their position counted from one. The floating hut has voxels at y = 1 and y = 2 and none
    // at y = 0. old/hut.txt clashes with hut.json because a model's name leaves out folder and
    // extension. A type that was cleared reads as 0, which is no known type.
    const std::vector<Case> cases = {
        {"missing model", [](auto& t) { t.map.mutable_levels(0)->set_modelname("nowhere"); },
         "level 1 (entry 1): its model \"nowhere\" is not in data/model"},
        {"model without voxels",
         [](auto& t) { writeFile(t.root / "data/model/hut.json", R"({"Blocks":[0,0],"Size":{"x":1,"y":1,"z":1}})"); },
         "model \"hut\" has no voxels"},
        {"floating model",
         [](auto& t) {
             writeFile(t.root / "data/model/hut.json", R"({"Blocks":[0,1,0,0,2,0],"Size":{"x":1,"y":3,"z":1}})");
         },
         "model \"hut\" floats"},
        {"floating unused model",
         [](auto& t) { writeFile(t.root / "data/model/spare.json", R"({"Blocks":[0,1,0],"Size":{"x":1,"y":2,"z":1}})"); },
         "model \"spare\" floats"},
        {"malformed record", [](auto& t) { writeFile(t.root / "data/model/bad.json", R"({"Blocks":[0,0,0]})"); },
         "invalid model record \"data/model/bad.json\": no \"Size\""},
        {"two models with one name", [](auto& t) { writeFile(t.root / "data/model/old/hut.txt", GROUNDED); },
         "two models named \"hut\""},
        {"no model folder", [](auto& t) { fs::remove_all(t.root / "data/model"); }, "no building models"},
        {"unknown level type", [](auto& t) { t.map.mutable_levels(1)->set_type(4); }, "level 2 (entry 2): unknown type 4"},
        {"level type left out", [](auto& t) { t.map.mutable_levels(0)->clear_type(); }, "unknown type 0"},
        {"no swings", [](auto& t) { t.map.mutable_levels(0)->set_hammercount(0); }, "no swings"},
        {"no hit points", [](auto& t) { t.map.mutable_levels(0)->set_modelhp(0); }, "modelHp must be a positive number"},
        {"diamond range upside down", [](auto& t) { t.map.mutable_levels(1)->set_modelmindiamond(9); },
         "modelMinDiamond 9 is above modelMaxDiamond 5"},
        {"no levels", [](auto& t) { t.map.clear_levels(); }, "no levels"},
        {"no power grades", [](auto& t) { t.map.clear_hammerpowers(); }, "hammerPowers is empty"},
        {"no size grades", [](auto& t) { t.map.clear_hammersizes(); }, "hammerSizes is empty"},
        {"no gold grades", [](auto& t) { t.map.clear_hammergolds(); }, "hammerGolds is empty"},
        {"no key rewards", [](auto& t) { t.map.clear_keyrewards(); }, "keyRewards is empty"},
        {"no skins", [](auto& t) { t.map.clear_hammerskins(); }, "hammerSkins is empty"},
        {"no skin prices", [](auto& t) { t.map.clear_hammerskincosts(); }, "hammerSkinCosts is empty"},
        {"unknown reward type", [](auto& t) { t.map.mutable_keyrewards(0)->set_rewardtype(3); }, "unknown rewardType 3"},
        {"unknown skin type", [](auto& t) { t.map.mutable_hammerskins(1)->set_skintype(2); }, "unknown skinType 2"},
        {"two skins with one id", [](auto& t) { t.map.mutable_hammerskins(1)->set_skinid(0); },
         "two hammer skins have the id 0"},
        {"no starting skin", [](auto& t) { t.map.mutable_hammerskins(0)->set_skinid(5); }, "no hammer skin has the id 0"},
    };
    for (const Case& c : cases) {
        // The framework has run SetUp() once for the whole test; calling it again here gives each
        // case its own sound map and base files.
        SetUp();
        c.breakIt(*this);
        // At least one and not exactly one, since a single break can cause several errors: without
        // the model folder, both levels lose their model too.
        EXPECT_GE(validate(), 1) << c.name << "\n" << output;
        EXPECT_TRUE(hasLine("error: ", c.message)) << c.name << "\n" << output;
        TearDown();
    }
}

TEST_F(ContentValidatorTest, AConfigurationThatIsMissingOrUnreadableIsAnError) {
    // Called for its side effect: it writes the configuration that the next line removes, so the
    // rest of the folder is known to be in place.
    validate();
    fs::remove(root / "data/proto/LevelMap.bytes");
    std::ostringstream missing;
    EXPECT_EQ(validateContent(root, missing), 1) << missing.str();
    EXPECT_NE(missing.str().find("error: no level configuration"), std::string::npos) << missing.str();

    // In protobuf's encoding a byte with its high bit set promises another one. Four 0xFF bytes
    // are therefore a field tag that never ends, and parsing fails.
    writeFile(root / "data/proto/LevelMap.bytes", "\xFF\xFF\xFF\xFF");
    std::ostringstream garbage;
    EXPECT_EQ(validateContent(root, garbage), 1) << garbage.str();
    EXPECT_NE(garbage.str().find("does not parse"), std::string::npos) << garbage.str();

    std::ostringstream nowhere;
    // A missing root is reported as one error, without a further line for each thing that would
    // have been inside it.
    EXPECT_EQ(validateContent(root / "nowhere", nowhere), 1);
    EXPECT_NE(nowhere.str().find("no resources folder"), std::string::npos) << nowhere.str();
}

TEST_F(ContentValidatorTest, PlayableButSuspectContentIsAWarning) {
    struct Case {
        std::string name;
        std::function<void(ContentValidatorTest&)> change;
        std::string message;
    };
    // These cases still count zero errors. In the unjoined model, (1,1,0) meets (0,0,0) only along
    // an edge and (5,3,5) stands alone, so two voxels are unjoined: contact needs a shared face.
    // The partial position is one number left over after a full triple. With a Size of 1, the only
    // valid x is 0, so x = 3 lies outside.
    const std::vector<Case> cases = {
        {"material missing", [](auto& t) { t.map.mutable_levels(0)->add_modelmats("marble"); },
         "level 1 (entry 1): material/marble does not resolve"},
        {"reward icon missing", [](auto& t) { t.map.mutable_keyrewards(0)->set_rewardicon("gems"); },
         "keyRewards entry 1: img/keyReward/gems does not resolve"},
        {"skin icon missing", [](auto& t) { fs::remove(t.root / "img/hammerSkin/star.svg"); },
         "hammer skin 1: img/hammerSkin/star does not resolve"},
        {"skin model missing", [](auto& t) { t.map.mutable_hammerskins(0)->set_skinmodel("gold"); },
         "hammer skin 0: model/hammer/gold does not resolve"},
        {"part not joined to the ground",
         [](auto& t) {
             writeFile(t.root / "data/model/hut.json", R"({"Blocks":[0,0,0,1,1,0,5,3,5],"Size":{"x":6,"y":4,"z":6}})");
         },
         "model \"hut\": 2 voxels are not joined to the ground"},
        {"partial position",
         [](auto& t) { writeFile(t.root / "data/model/hut.json", R"({"Blocks":[0,0,0,1],"Size":{"x":1,"y":1,"z":1}})"); },
         "partial position"},
        {"repeated position",
         [](auto& t) {
             writeFile(t.root / "data/model/hut.json", R"({"Blocks":[0,0,0,0,0,0],"Size":{"x":1,"y":1,"z":1}})");
         },
         "1 repeated positions"},
        {"voxel outside the size",
         [](auto& t) {
             writeFile(t.root / "data/model/hut.json", R"({"Blocks":[0,0,0,3,0,0],"Size":{"x":1,"y":1,"z":1}})");
         },
         "outside [0, Size)"},
        {"two levels with one number", [](auto& t) { t.map.mutable_levels(1)->set_level(1); }, "two levels are numbered 1"},
        {"skin prize without key skins", [](auto& t) { t.map.mutable_hammerskins(1)->set_skintype(SKIN_TYPE_DIAMOND); },
         "no skin is of the key type"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.change(*this);
        // Exactly zero: a warning must not raise the returned count, or playable content would be
        // rejected.
        EXPECT_EQ(validate(), 0) << c.name << "\n" << output;
        EXPECT_TRUE(hasLine("warning: ", c.message)) << c.name << "\n" << output;
        TearDown();
    }
}

// The content the game ships, as the build assembles it beside the executable: in the build
// folder, which is VH_BINARY_DIR or else the folder above this test program's.
fs::path shippedResources() {
    // The environment variable wins, and its value is used without checking that the folder
    // exists; the callers find that out.
    if (const char* binary = std::getenv("VH_BINARY_DIR")) return fs::path(binary) / "resources";
    std::error_code ec;
    // /proc/self/exe is Linux's link to the running program. Going up twice turns
    // build/tests/program into build, where resources lies. The error_code overload reports a
    // failure through ec instead of throwing, and the caller then receives an empty path.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : program.parent_path().parent_path() / "resources";
}

TEST(ShippedContentTest, PassesTheValidator) {
    const fs::path root = shippedResources();
    // Stops here when the folder was not found, before the validator can report its absence as a
    // content error.
    ASSERT_TRUE(fs::is_directory(root)) << root;
    std::ostringstream report;
    EXPECT_EQ(validateContent(root, report), 0) << report.str();
    // Unjoined voxels are a mere warning to the validator, so a count of zero would let them
    // through; shipped models are held to the stricter rule.
    EXPECT_EQ(report.str().find("voxels are not joined to the ground"), std::string::npos) << report.str();
}

TEST(ShippedContentTest, BrokenCopyFailsTheValidator) {
    const fs::path shipped = shippedResources();
    ASSERT_FALSE(shipped.empty());
    // The damage is done to a copy, so the shipped folder stays as it is for the other tests.
    const testing_support::TempFolder folder;
    const fs::path& copy = folder.path();
    ASSERT_FALSE(copy.empty());
    fs::copy(shipped, copy, fs::copy_options::recursive);
    // Relies on at least one shipped level using the model "hut"; if none did, the first message
    // below would not appear.
    fs::remove(copy / "data/model/hut.json");
    // A single voxel at y = 3 with nothing beneath it. The file is replaced if the copy already
    // has a tower.
    writeFile(copy / "data/model/tower.json", R"({"Blocks":[0,3,0],"Size":{"x":1,"y":4,"z":1}})");
    std::ostringstream report;
    // One error at least for the missing hut and one for the floating tower.
    EXPECT_GE(validateContent(copy, report), 2) << report.str();
    EXPECT_NE(report.str().find("its model \"hut\" is not in data/model"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find("model \"tower\" floats"), std::string::npos) << report.str();
}

// What the levels file promises in its balancing notes, kept true as it is edited.
TEST(ShippedContentTest, LevelsRiseAndTablesAreFull) {
    const fs::path root = shippedResources();
    ASSERT_FALSE(root.empty());
    std::ifstream in(root / "data/proto/LevelMap.bytes", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LevelMap map;
    ASSERT_TRUE(parseLevelMap({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, map));

    // The entries are pointers, as the loops below use them, so map has to stay alive and
    // unchanged while levels is in use.
    const auto levels = sortedLevels(map);
    // Also guarantees that front() and back() exist further down.
    ASSERT_GE(levels.size(), 30u);
    std::set<int> types;
    for (size_t i = 1; i < levels.size(); ++i) {
        const ProtoLevel& a = *levels[i - 1];
        const ProtoLevel& b = *levels[i];
        // Hit points must rise with every level, while the swings and the minimum count may stay
        // level from one to the next.
        EXPECT_GT(b.modelhp(), a.modelhp()) << "level " << b.level();
        EXPECT_GE(b.hammercount(), a.hammercount()) << "level " << b.level();
        EXPECT_GE(b.mincount(), a.mincount()) << "level " << b.level();
    }
    for (const ProtoLevel* level : levels) types.insert(level->type());
    EXPECT_EQ(types, (std::set<int>{TYPE_DEFAULT, TYPE_KEY, TYPE_DIAMOND}));
    // The last level needs more than five times the hit points of the first: starting at 100, it
    // must exceed 500.
    EXPECT_LT(levels.front()->modelhp() * 5, levels.back()->modelhp());
    // The pairwise checks would also accept a flat line, so here the last level must be strictly
    // above the first.
    EXPECT_LT(levels.front()->hammercount(), levels.back()->hammercount());
    EXPECT_LT(levels.front()->mincount(), levels.back()->mincount());

    // Upgrade costs grow by a steady factor; every grade has a free-offer timing.
    const auto checkTable = [](const auto& table, const char* name) {
        // Inside a lambda a failed ASSERT leaves just the lambda, so the remaining tables are
        // still checked.
        ASSERT_GE(table.size(), 20) << name;
        for (int g = 1; g < table.size(); ++g) {
            // Converted to double first: in whole numbers 130 / 100 would be 1 and fail the lower
            // bound. After a cost of 100 the next must lie above 115 and below 160.
            const double ratio = static_cast<double>(table.Get(g).cost()) / static_cast<double>(table.Get(g - 1).cost());
            EXPECT_GT(ratio, 1.15) << name << " grade " << g;
            EXPECT_LT(ratio, 1.6) << name << " grade " << g;
            EXPECT_GT(table.Get(g).value(), table.Get(g - 1).value()) << name << " grade " << g;
        }
        // Starts from the first grade, which the loop above uses only as the base of a comparison.
        for (const auto& grade : table) {
            EXPECT_GT(grade.rewarddelay(), 0.0f) << name;
            EXPECT_GT(grade.rewardduration(), 0.0f) << name;
        }
    };
    checkTable(map.hammerpowers(), "hammerPowers");
    checkTable(map.hammersizes(), "hammerSizes");
    checkTable(map.hammergolds(), "hammerGolds");

    ASSERT_GE(map.keyrewards_size(), 9);
    std::set<int> rewardTypes;
    for (const auto& reward : map.keyrewards()) rewardTypes.insert(reward.rewardtype());
    // Comparing whole sets checks both ways: each of the three reward types occurs, and no other
    // type does.
    EXPECT_EQ(rewardTypes, (std::set<int>{REWARD_TYPE_GOLD, REWARD_TYPE_DIAMOND, REWARD_TYPE_SKIN}));
    ASSERT_GE(map.hammerskins_size(), 8);
    std::set<int> skinTypes;
    for (const auto& skin : map.hammerskins()) skinTypes.insert(skin.skintype());
    // The key type must be present for skin prizes to have something to give, and the diamond type
    // for the cost table to apply to.
    EXPECT_EQ(skinTypes, (std::set<int>{SKIN_TYPE_DIAMOND, SKIN_TYPE_KEY}));
    EXPECT_GT(map.hammerskincosts_size(), 0);
    EXPECT_GT(map.hammerskinreward(), 0);
}

} // namespace
