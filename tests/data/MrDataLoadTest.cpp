// The load sequence at start-up: models and configuration from a resources folder, the level
// order, missing models, the probe of the host's switches, and the faults that stop the load.
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "MrDataTestFixture.h"
#include "core/Launcher.h"
#include "engine/scene/Node.h"

namespace {

using testing_support::addLevel;
using testing_support::MrDataTestFixture;
using testing_support::smallContent;

// GoogleTest builds a new fixture object for each test, so the captured lines belong to one test
// only. The parameterised fixtures below derive from this class to share the capture.
class MrDataLoadTest : public MrDataTestFixture {
protected:
    engine::LogCapture log;
};

// Four levels go in out of order, two of them without a usable model. The test follows them
// through loading, skipping, the order of play and the wrap-round.
TEST_F(MrDataLoadTest, LoadsTheModelsAndTheLevelsInPlayOrder) {
    writeModel("data/model/tower", 3);
    writeModel("data/model/castles/keep", 5);
    // The closing brace is absent, so this record cannot be read. It must cost only the level that
    // names it, not the whole load.
    resourcesFolder.write("data/model/broken.json", "{\"Blocks\": [1, 2, 3]");
    // Zero asks for no ready-made levels but still brings the hammer tables, which the end of this
    // test reads.
    LevelMap map = smallContent(0);
    // Levels are added as 3, 1, 2, 4 so that the expected order 1, 3 can only come from sorting by
    // level number. The third argument is the revive count: level 1 is given 2, and currLevelCount
    // is later expected to be 2.
    addLevel(map, 3, 1, "tower");
    addLevel(map, 1, 2, "keep");
    addLevel(map, 2, 3, "missing");
    addLevel(map, 4, 4, "broken");
    writeLevelMap(map);

    MrData* data = MrData::GetInstance();
    engine::RoutineHandle loading = data->loadData();
    EXPECT_FALSE(data->isDataLoaded) << "the load waits a frame before it starts";
    // Waiting on the routine rather than on isDataLoaded lets the wait end even when the load
    // stops with a fault; the next line then tells the two outcomes apart.
    framesUntil([&] { return loading.isDone(); });
    ASSERT_TRUE(data->isDataLoaded);
    EXPECT_EQ(data->loadError(), "");

    // Records are found by file name, wherever they sit in the folder.
    EXPECT_EQ(data->modelInfoMap().size(), 2u);
    // ASSERT rather than EXPECT, because the next line dereferences the record.
    ASSERT_NE(data->modelInfoMap().find("keep"), nullptr);
    EXPECT_EQ(data->modelInfoMap().find("keep")->positions().size(), 5u);

    // Levels 2 and 4 name no usable model: they are left out.
    std::vector<int32_t> order;
    for (const ProtoLevel* level : data->levelInfoList()) order.push_back(level->level());
    EXPECT_EQ(order, (std::vector<int32_t>{1, 3}));
    // The stored index 0 is level 1, and its revives are ready.
    EXPECT_EQ(data->levelInfo()->modelname(), "keep");
    EXPECT_EQ(data->currLevelCount, 2);
    // Compares addresses: the current model must be the very record held in the map, not an equal
    // copy.
    EXPECT_EQ(data->modelInfo(), data->modelInfoMap().find("keep"));

    // A level whose model is missing is said once, and so is the one whose record is broken.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains("invalid model \"missing\""));
    EXPECT_TRUE(log.contains("invalid model \"broken\""));
    EXPECT_TRUE(log.contains("data/model/broken")) << "the malformed record is named";
    // The next level after the first is the next playable one.
    data->setCurrLevelIndex(1);
    EXPECT_EQ(data->levelInfo()->modelname(), "tower");
    EXPECT_EQ(data->modelInfo(), data->modelInfoMap().find("tower"));
    // Indexes count the playable levels, not the four configured ones: with two left, index 2
    // becomes 2 % 2 = 0, which is level 1 with the model "keep".
    data->setCurrLevelIndex(2);
    EXPECT_EQ(data->levelInfo()->modelname(), "keep") << "play wraps over the playable levels";

    // The tables come over in file order.
    ASSERT_EQ(data->hammerPowerList().size(), 4);
    EXPECT_EQ(data->hammerPowerList()[2].cost(), 30);
    EXPECT_EQ(data->hammerGoldList()[1].value(), 200);
}

// The four files hold the same JSON under three different extensions and under none. Each must be
// found by its bare file name, so neither the lookup nor the parsing may depend on the extension.
TEST_F(MrDataLoadTest, ARecordIsFoundByItsNameWhateverItsFilesExtension) {
    const char* files[] = {"data/model/tower.dat", "data/model/keep.bytes", "data/model/arch.yaml", "data/model/hut"};
    for (const char* file : files) resourcesFolder.write(file, R"({"Blocks": [0, 0, 0], "Size": {"x": 1, "y": 1, "z": 1}})");
    LevelMap map = smallContent(0);
    addLevel(map, 1, 1, "tower");
    addLevel(map, 2, 2, "keep");
    addLevel(map, 3, 3, "arch");
    addLevel(map, 4, 4, "hut");
    writeLevelMap(map);
    MrData* data = load();
    ASSERT_TRUE(data->isDataLoaded) << data->loadError();
    for (const char* name : {"tower", "keep", "arch", "hut"}) EXPECT_NE(data->modelInfoMap().find(name), nullptr) << name;
    // The streamed text is evaluated only when the expectation fails, that is when the log has a
    // line, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// A level the game cannot play is said once and left out; play goes on with the others.
struct UnplayableLevel {
    // Names the case in the test output, through PrintTo below.
    const char* what;
    // Spoils one field of an otherwise playable level. A plain function pointer is enough because
    // the lambdas passed in capture nothing.
    void (*breakIt)(ProtoLevel& level);
    // The complete line expected in the log, not a fragment of it.
    std::string logged;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case's
// description instead of the raw bytes of the struct. It must therefore stay in the same namespace
// as the type.
void PrintTo(const UnplayableLevel& level, std::ostream* out) { *out << level.what; }

class MrDataLoadSkipTest : public MrDataLoadTest, public testing::WithParamInterface<UnplayableLevel> {};

// Each case spoils the middle one of three levels, so the test sees both that the levels around it
// survive and that indexes close up over the gap.
TEST_P(MrDataLoadSkipTest, SkipsTheLevelWithOneMessage) {
    writeModel("data/model/tower", 3);
    // Two numbers do not make up one x, y, z position, so this model has no voxels. The file is
    // present in every case, and the exact log check below shows that such a model is not reported
    // unless a level names it.
    resourcesFolder.write("data/model/empty.json", R"({"Blocks": [0, 0], "Size": {"x": 1, "y": 1, "z": 1}})");
    LevelMap map = smallContent(3);
    // Protobuf indexes from 0, so this is level 2, the number the expected messages carry.
    GetParam().breakIt(*map.mutable_levels(1));
    writeLevelMap(map);
    MrData* data = load();
    ASSERT_TRUE(data->isDataLoaded);
    EXPECT_EQ(data->loadError(), "");

    std::vector<int32_t> order;
    for (const ProtoLevel* level : data->levelInfoList()) order.push_back(level->level());
    EXPECT_EQ(order, (std::vector<int32_t>{1, 3}));
    // Comparing the whole list checks the wording and also that nothing else was logged.
    EXPECT_EQ(log.lines(), std::vector<std::string>{GetParam().logged});
    // The level after the first is the one after the skipped one, with its own revives.
    data->setCurrLevelIndex(1);
    // With level 2 gone, index 1 means level 3. Its revive count is 3, so a count taken from the
    // skipped level would show up as 2.
    EXPECT_EQ(data->levelInfo()->level(), 3);
    EXPECT_EQ(data->currLevelCount, 3);
    ASSERT_NE(data->modelInfo(), nullptr);
}

// Each entry pairs one spoiled field with its exact message. NaN has a case of its own beside -5
// because every ordered comparison with it is false: a test for "zero or less" would let it
// through.
INSTANTIATE_TEST_SUITE_P(
    Levels, MrDataLoadSkipTest,
    testing::Values(UnplayableLevel{"a missing model", [](ProtoLevel& l) { l.set_modelname("nowhere"); },
                                    "invalid model \"nowhere\""},
                    UnplayableLevel{"a model without voxels", [](ProtoLevel& l) { l.set_modelname("empty"); },
                                    "level 2: its model \"empty\" has no voxels; the level is skipped"},
                    UnplayableLevel{"an unknown type", [](ProtoLevel& l) { l.set_type(0); },
                                    "level 2: unknown type 0 (1 ordinary, 2 key, 3 diamond); the level is skipped"},
                    UnplayableLevel{"no swings", [](ProtoLevel& l) { l.set_hammercount(0); },
                                    "level 2: no swings (hammerCount 0); the level is skipped"},
                    UnplayableLevel{"no hit points", [](ProtoLevel& l) { l.set_modelhp(-5); },
                                    "level 2: modelHp must be a positive number, is -5.000000; the level is skipped"},
                    UnplayableLevel{"hit points that are not a number",
                                    [](ProtoLevel& l) { l.set_modelhp(std::numeric_limits<double>::quiet_NaN()); },
                                    "level 2: modelHp must be a positive number, is nan; the level is skipped"}));

TEST_F(MrDataLoadTest, ASecondStartEndsWithoutLoadingAgain) {
    writeModel("data/model/tower");
    writeLevelMap(smallContent());
    MrData* data = MrData::GetInstance();
    // Two starts in one frame: one load, no model counted twice.
    engine::RoutineHandle first = data->loadData();
    // No frame has run since the first start, so isDataLoaded is still false here. A guard on that
    // flag alone would let this second load begin.
    engine::RoutineHandle second = data->loadData();
    framesUntil([&] { return first.isDone() && second.isDone(); });
    EXPECT_TRUE(data->isDataLoaded);
    EXPECT_EQ(data->loadError(), "");
    // Five levels, as in the configuration; a second pass adding to the same list would give ten.
    EXPECT_EQ(data->levelInfoList().size(), 5u);

    // Once loaded, the tables are fixed for the run.
    writeModel("data/model/added");
    engine::RoutineHandle third = data->loadData();
    framesUntil([&] { return third.isDone(); });
    // The file added after the load is not picked up, so the map still holds only "tower".
    EXPECT_EQ(data->modelInfoMap().size(), 1u);
    EXPECT_TRUE(log.lines().empty());
}

// The load tries numbers in rising order for each of the six switch names and keeps the first one
// enabled: with 3 and 7 both on, the power delay becomes 3.
TEST_F(MrDataLoadTest, TheSwitchProbeTakesTheFirstNumberTheHostEnables) {
    host->enabled = {
        "Switch_HammerUpgradePowerRewardDelay_Extra_3",
        "Switch_HammerUpgradePowerRewardDelay_Extra_7",
        "Switch_HammerUpgradePowerRewardDuration_Extra_0",
        "Switch_HammerUpgradeSizeRewardDuration_Extra_42",
        "Switch_HammerUpgradeGoldRewardDelay_Extra_100",
        "Switch_HammerUpgradeGoldRewardDuration_Extra_101",
        // Not a switch name of this game, and a number with a leading zero.
        "Switch_HammerUpgradeSizeRewardDelay_Extra",
        "Switch_HammerUpgradeSizeRewardDelay_Extra_05",
    };
    MrData* data = load(smallContent());
    EXPECT_EQ(data->currHammerUpgradePowerRewardDelayExtra, 3);
    // Number 0 is enabled here, yet the result is the same as when no number is: callers cannot
    // tell the two apart.
    EXPECT_EQ(data->currHammerUpgradePowerRewardDurationExtra, 0);
    // Neither near-miss name counts. Numbers are written without padding, so 5 would be asked for
    // as "_5" and "_05" never matches.
    EXPECT_EQ(data->currHammerUpgradeSizeRewardDelayExtra, 0);
    EXPECT_EQ(data->currHammerUpgradeSizeRewardDurationExtra, 42);
    // 100 is the last number asked for, so the upper bound is inclusive.
    EXPECT_EQ(data->currHammerUpgradeGoldRewardDelayExtra, 100);
    EXPECT_EQ(data->currHammerUpgradeGoldRewardDurationExtra, 0) << "numbers above 100 are not asked for";
    EXPECT_TRUE(log.lines().empty());
}

// Derives from the base fixture directly, since the choice to run without a host is made in its
// constructor. That is why it needs a log capture of its own.
class MrDataLoadWithoutHostTest : public MrDataTestFixture {
protected:
    MrDataLoadWithoutHostTest() : MrDataTestFixture(false) {}
    engine::LogCapture log;
};

TEST_F(MrDataLoadWithoutHostTest, WithoutAHostEverySwitchIsOffAndTheFailureIsSaidOnce) {
    MrData* data = load(smallContent());
    EXPECT_TRUE(data->isDataLoaded);
    EXPECT_EQ(data->currHammerUpgradePowerRewardDelayExtra, 0);
    EXPECT_EQ(data->currHammerUpgradeGoldRewardDurationExtra, 0);
    // The load asks for many switch names, but a host that is absent must not fill the log with
    // one line for each.
    ASSERT_EQ(log.lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // check.
    EXPECT_EQ(log.lines()[0].rfind("Host-IsEnabledAd:", 0), 0u) << log.lines()[0];
}

// The faults that leave nothing to play stop the load with one message for the program to show,
// instead of leaving start-up waiting for ever.
struct LoadFault {
    const char* what;
    // Fills the resources folder.
    void (*write)(const testing_support::TempFolder& folder);
    // Names the message must hold.
    std::vector<std::string> named;
    // What is logged (the message itself is not).
    std::vector<std::string> logged;
};

void PrintTo(const LoadFault& fault, std::ostream* out) { *out << fault.what; }

// A valid model with a single voxel, so that in the cases using it the model is not what stops the
// load.
constexpr const char* ONE_BOX = R"({"Blocks": [0, 0, 0], "Size": {"x": 1, "y": 1, "z": 1}})";

// The default content in protobuf's binary form, for cases that write the file themselves or cut
// it short. It stays a std::string because the bytes may include zeros, which would end a C
// string.
std::string contentWire() {
    std::string bytes;
    testing_support::smallContent().SerializeToString(&bytes);
    return bytes;
}

class MrDataLoadFaultTest : public MrDataLoadTest, public testing::WithParamInterface<LoadFault> {};

TEST_P(MrDataLoadFaultTest, StopsTheLoadWithOneMessage) {
    GetParam().write(resourcesFolder);
    MrData* data = MrData::GetInstance();
    engine::RoutineHandle loading = data->loadData();
    // The routine has to finish although isDataLoaded stays false; a caller waiting on the flag
    // alone would not learn of the fault.
    framesUntil([&] { return loading.isDone(); });
    EXPECT_FALSE(data->isDataLoaded);
    EXPECT_TRUE(data->levelInfoList().empty());
    // Each fragment may stand anywhere in the message, so its wording can change as long as these
    // names remain.
    for (const std::string& name : GetParam().named)
        EXPECT_NE(data->loadError().find(name), std::string::npos) << data->loadError();
    // Most cases expect an empty log, because the fault is handed over through loadError() and not
    // logged as well.
    EXPECT_EQ(log.lines(), GetParam().logged);

    // A stopped load stays stopped.
    engine::RoutineHandle again = data->loadData();
    framesUntil([&] { return again.isDone(); });
    EXPECT_FALSE(data->isDataLoaded);
    EXPECT_FALSE(data->loadError().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, MrDataLoadFaultTest,
                         testing::Values(LoadFault{"a configuration file that does not parse",
                                                   [](const testing_support::TempFolder& folder) {
                                                       folder.write("data/model/tower.json", ONE_BOX);
                                                       // Cut off in the middle of the first level.
                                                       folder.write("data/proto/LevelMap.bytes", contentWire().substr(0, 5));
                                                   },
                                                   {"data/proto/LevelMap", "does not parse"},
                                                   {}},
                                         LoadFault{"two models with one name",
                                                   [](const testing_support::TempFolder& folder) {
                                                       // Models are looked up by file name without their
                                                       // folder, so these two claim the same key. The
                                                       // message must name both paths to show which files
                                                       // clash.
                                                       folder.write("data/model/new/tower.json", ONE_BOX);
                                                       folder.write("data/model/old/tower.json", ONE_BOX);
                                                       folder.write("data/proto/LevelMap.bytes", contentWire());
                                                   },
                                                   {"\"tower\"", "data/model/new/tower", "data/model/old/tower"},
                                                   {}},
                                         LoadFault{"two files of one name in one folder",
                                                   [](const testing_support::TempFolder& folder) {
                                                       // Without their extensions these two paths would
                                                       // read the same, so here the message has to give the
                                                       // full file names.
                                                       folder.write("data/model/tower.json", ONE_BOX);
                                                       folder.write("data/model/tower.txt", ONE_BOX);
                                                       folder.write("data/proto/LevelMap.bytes", contentWire());
                                                   },
                                                   {"\"tower\"", "data/model/tower.json and data/model/tower.txt"},
                                                   {}},
                                         LoadFault{"a configuration without levels",
                                                   [](const testing_support::TempFolder& folder) {
                                                       folder.write("data/model/tower.json", ONE_BOX);
                                                       std::string bytes;
                                                       // The hammer tables are still written, so the file
                                                       // is not empty and parses; only the absence of
                                                       // levels stops the load.
                                                       testing_support::smallContent(0).SerializeToString(&bytes);
                                                       folder.write("data/proto/LevelMap.bytes", bytes);
                                                   },
                                                   {"data/proto/LevelMap", "has no levels"},
                                                   {}},
                                         LoadFault{"no playable level",
                                                   [](const testing_support::TempFolder& folder) {
                                                       folder.write("data/model/tower.json", ONE_BOX);
                                                       LevelMap map = testing_support::smallContent(2);
                                                       // Both levels are spoiled in different ways. Each is
                                                       // skipped with its usual log line, and the load
                                                       // stops only because none of the two is left.
                                                       map.mutable_levels(0)->set_modelname("nowhere");
                                                       map.mutable_levels(1)->set_hammercount(0);
                                                       std::string bytes;
                                                       map.SerializeToString(&bytes);
                                                       folder.write("data/proto/LevelMap.bytes", bytes);
                                                   },
                                                   {"none of the 2 levels", "data/proto/LevelMap"},
                                                   {"invalid model \"nowhere\"",
                                                    "level 2: no swings (hammerCount 0); the level is skipped"}},
                                         LoadFault{"no configuration file",
                                                   [](const testing_support::TempFolder& folder) {
                                                       // No LevelMap file is written. The resource lookup
                                                       // logs its own line, and the load error names the
                                                       // path as well.
                                                       folder.write("data/model/tower.json", ONE_BOX);
                                                   },
                                                   {"data/proto/LevelMap"},
                                                   {"invalid resource. type:BytesAsset path:Resources/data/proto/LevelMap: "
                                                    "no BytesAsset file for data/proto/LevelMap"}}));

TEST_F(MrDataLoadTest, StartUpOpensTheFirstScreensOnlyOnceTheDataHasLoaded) {
    writeModel("data/model/tower");
    writeLevelMap(smallContent());
    std::vector<std::string> steps;
    // The steps are the load, the index screen and the toast. The second records the state of the
    // flag at the moment it runs, which shows whether the launcher waited for the routine returned
    // by the first.
    Launcher::setStartUp({
        [] { return MrData::GetInstance()->loadData(); },
        [&] { steps.push_back(MrData::GetInstance()->isDataLoaded ? "index after load" : "index before load"); },
        [&] { steps.push_back("toast"); },
    });
    Launcher* launcher = world().createNode("Launcher")->addComponent<Launcher>();
    framesUntil([&] { return launcher->done(); });
    // The steps are static and outlive this test, while the lambdas refer to the local vector.
    // Clearing them keeps a later Launcher from calling into a destroyed object.
    Launcher::setStartUp({});
    // The exact list also shows that each step ran once.
    EXPECT_EQ(steps, (std::vector<std::string>{"index after load", "toast"}));
}

} // namespace
