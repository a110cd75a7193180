// The desktop host: settings from its file, answers to rewarded placements after the
// advertisement's game time, the analytics log, and vibration.
#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include "engine/host/EngineMessages.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "engine/time/UtcClock.h"
#include "host/DesktopHost.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;

namespace {

struct Answer {
    // The placement, a bar and a digit: 0 when the advertisement was shown to its end, 1 when it
    // was refused.
    std::string result;
    float at = 0; // game time when it arrived
};

// Stands where the game's bridge stands: the node "VaskSdkUtil", method "OnAdCallback".
class AnswerReceiver : public engine::Component {
public:
    bool receiveMessage(const std::string& method, const std::string& argument) override {
        // Other methods are reported as not handled and leave no trace in the answers.
        if (method != "OnAdCallback") return false;
        answers.push_back({argument, engine::Time::time()});
        return true;
    }
    std::vector<Answer> answers;
};

// Gives each test a data folder, a receiver for the answers and a captured log. Tests that need
// frames and answers install a host in the engine, while those that look only at settings or log
// files mostly build a DesktopHost on the stack.
class DesktopHostTest : public testing_support::TestEngine {
protected:
    // Quarter-second frames: exact in float, so game time adds up without drift.
    static constexpr float STEP = 0.25f;

    DesktopHostTest() : data(folder.path()) {
        EXPECT_FALSE(data.empty());
        // Answers are addressed by node name, so this must be the same name that request() passes.
        // The pointer is only borrowed from the node.
        receiver = world().createNode("VaskSdkUtil")->addComponent<AnswerReceiver>();
    }

    void writeFile(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    void writeSettings(const std::string& json) { writeFile(data / "host.json", json); }

    // Without hostFile the settings are looked for in host.json in the data folder.
    DesktopHost* install(std::optional<fs::path> hostFile = {}) { return DesktopHost::install(engine, data, hostFile); }

    void request(DesktopHost* host, const std::string& placement) {
        host->hostShowAd(placement, "VaskSdkUtil", "OnAdCallback");
    }

    void run(float seconds) {
        // Adding a half rounds to the nearest whole frame: 1.75 seconds give 7 frames of 0.25.
        const int n = static_cast<int>(seconds / STEP + 0.5f);
        frames(n, STEP);
    }

    // Read keeping the order of keys, which the log promises ("t" and "kind" first).
    std::vector<nlohmann::ordered_json> analyticsLines() {
        std::vector<nlohmann::ordered_json> lines;
        // A log that does not exist gives an empty list, not an error.
        std::ifstream in(data / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
        return lines;
    }

    // Must stay declared before data, which the constructor initialises from this folder's path.
    testing_support::TempFolder folder;
    fs::path data;
    AnswerReceiver* receiver = nullptr;
    engine::LogCapture log;
};

TEST_F(DesktopHostTest, InstallingMakesItTheEnginesHostWithOneMessageSystem) {
    DesktopHost* host = install();
    EXPECT_EQ(engine::Host::current(), host);
    ASSERT_NE(engine::EngineMessages::current(), nullptr);
    // Remembered across the second install, which must keep using this message system instead of
    // making another.
    engine::EngineMessages* messages = engine::EngineMessages::current();
    DesktopHost::install(engine, data);
    EXPECT_EQ(engine::EngineMessages::current(), messages);
}

TEST_F(DesktopHostTest, OnlyClickRewardPlacementsAreRewarded) {
    struct Case {
        const char* name;
        bool rewarded;
    };
    // A rewarded name both starts with "Click_" and ends with "Reward". The false cases each miss
    // one or both: "On_HammerUpgradePowerReward" has the wrong start, and
    // "Click_ResultSuccReward_Extra_2" has the word but not at its end.
    for (const Case& c :
         {Case{"Click_OfflineReward", true}, Case{"Click_HammerUpgradePowerReward", true},
          Case{"Click_HammerUpgradeGold", false}, Case{"On_HammerUpgradePowerReward", false},
          Case{"Click_ResultSuccReward_Extra_2", false}, Case{"Click_ResultSuccReward_Extra_2_OfLevel_7", false},
          Case{"UiOpen_UiKeyRewardProxy", false}, Case{"Click_ResultKeyNo", false}})
        EXPECT_EQ(DesktopHost::isRewardedPlacement(c.name), c.rewarded) << c.name;
}

TEST_F(DesktopHostTest, WithNoAdvertisementsARewardedPlacementIsRefusedInTheNextFrames) {
    writeSettings(R"({"ads": "never"})");
    DesktopHost* host = install();
    request(host, "Click_OfflineReward");
    EXPECT_FALSE(host->isShowingAd());
    // The answer must come from a later frame, so the caller is never called back while it is
    // still making the request.
    EXPECT_TRUE(receiver->answers.empty()) << "answered inside the request";
    frames(2, STEP);
    ASSERT_EQ(receiver->answers.size(), 1u);
    EXPECT_EQ(receiver->answers[0].result, "Click_OfflineReward|1");
}

TEST_F(DesktopHostTest, AnAvailableAdvertisementShowsForItsGameTimeAndThenSucceeds) {
    writeSettings(R"({"ads": "always", "adSeconds": 1.5})");
    DesktopHost* host = install();
    frames(1, STEP);
    const float requestedAt = engine::Time::time();
    request(host, "Click_ResultFailReward");
    EXPECT_TRUE(host->isShowingAd());
    EXPECT_EQ(host->showingPlacement(), "Click_ResultFailReward");
    EXPECT_FLOAT_EQ(host->secondsLeft(), 1.5f);
    // Four frames of 0.25 take 1.0 from the 1.5 seconds, which leaves exactly 0.5.
    run(1.0f);
    EXPECT_FLOAT_EQ(host->secondsLeft(), 0.5f);
    EXPECT_TRUE(receiver->answers.empty()) << "answered before the advertisement ended";
    // Two of these four frames use up the remaining half second, and the others leave time for the
    // answer to be delivered.
    run(1.0f);
    ASSERT_EQ(receiver->answers.size(), 1u);
    EXPECT_EQ(receiver->answers[0].result, "Click_ResultFailReward|0");
    // The receiver stamps the game time on arrival, so this catches an answer that comes too
    // early. The check is a lower bound because delivery may take a further frame.
    EXPECT_GE(receiver->answers[0].at - requestedAt, 1.5f);
    EXPECT_FALSE(host->isShowingAd());
    EXPECT_EQ(host->secondsLeft(), 0.0f);
}

TEST_F(DesktopHostTest, TheDefaultAdvertisementLastsTwoSeconds) {
    DesktopHost* host = install();
    const float requestedAt = engine::Time::time();
    request(host, "Click_SkinDiamondReward");
    // Seven frames, one short of the two seconds. The first frame of the next run reaches them,
    // and three more leave room for delivery.
    run(1.75f);
    EXPECT_TRUE(receiver->answers.empty());
    run(1.0f);
    ASSERT_EQ(receiver->answers.size(), 1u);
    EXPECT_EQ(receiver->answers[0].result, "Click_SkinDiamondReward|0");
    EXPECT_GE(receiver->answers[0].at - requestedAt, 2.0f);
}

TEST_F(DesktopHostTest, ASecondRequestWhileAnAdvertisementShowsIsRefused) {
    writeSettings(R"({"adSeconds": 1})");
    DesktopHost* host = install();
    request(host, "Click_LackGoldReward");
    request(host, "Click_OfflineReward");
    run(2.0f);
    ASSERT_EQ(receiver->answers.size(), 2u);
    // The refusal arrives first although it was requested second, because it does not wait for the
    // advertisement that is showing. The placement in each answer tells the caller which request
    // it belongs to.
    EXPECT_EQ(receiver->answers[0].result, "Click_OfflineReward|1");
    EXPECT_EQ(receiver->answers[1].result, "Click_LackGoldReward|0");
}

TEST_F(DesktopHostTest, AnnouncementsAndRequestsWithoutACallbackGetNoAnswer) {
    writeSettings(R"({"adSeconds": 0.5})");
    DesktopHost* host = install();
    // Has a callback but is not a rewarded placement, so it is only an announcement.
    request(host, "UiOpen_UiGameProxy");
    EXPECT_FALSE(host->isShowingAd());
    // The opposite case: a rewarded placement with no node or method to answer to. The run of 2
    // seconds is well past the half-second advertisement, so a stray answer or a logged complaint
    // would have turned up by then.
    host->hostShowAd("Click_OfflineReward", "", "");
    run(2.0f);
    EXPECT_TRUE(receiver->answers.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DesktopHostTest, AFillRateMakesSomeAdvertisementsAvailableAndASeedRepeatsThem) {
    writeSettings(R"({"ads": 0.5, "adSeconds": 0})");
    // Each call builds its own host, so the outcomes depend on the seed alone. That host is not
    // installed in the engine, so the loop has to call afterUpdate itself. It must do so after
    // each request, or the next one would be refused because an advertisement is still showing and
    // not because of the fill rate.
    auto outcomes = [this](uint32_t seed) {
        DesktopHost host(data);
        host.seed(seed);
        std::string results;
        for (int i = 0; i < 200; ++i) {
            request(&host, "Click_OfflineReward");
            // Uses the digits of the answers: 0 for shown, 1 for refused.
            results += host.isShowingAd() ? '0' : '1';
            host.afterUpdate(STEP); // the zero-second advertisement ends
        }
        return results;
    };
    const std::string first = outcomes(7);
    EXPECT_EQ(outcomes(7), first);
    const auto shown = std::count(first.begin(), first.end(), '0');
    // At a rate of one half, 200 requests should show about 100 with a standard deviation near 7,
    // so these bounds are far outside chance. The seed is fixed too, so the count does not vary
    // between runs.
    EXPECT_GT(shown, 50);
    EXPECT_LT(shown, 150);
}

TEST_F(DesktopHostTest, EnabledPlacementsComeFromTheDefaultFileOrTheNamedOne) {
    const std::string json = R"({"enabledPlacements": ["Switch_HammerUpgradePowerRewardDelay_Extra_30",
                                                       "Switch_HammerUpgradeGoldRewardDuration_Extra_0"]})";
    writeSettings(json);
    writeFile(data / "named.json", json);
    for (const std::optional<fs::path>& file : {std::optional<fs::path>{}, std::optional<fs::path>{data / "named.json"}}) {
        // In the second round only the named file is left, so the placements cannot come from the
        // default one.
        if (file) fs::remove(data / "host.json");
        DesktopHost host(data, file);
        EXPECT_TRUE(host.hostIsEnabledAd("Switch_HammerUpgradePowerRewardDelay_Extra_30"));
        EXPECT_TRUE(host.hostIsEnabledAd("Switch_HammerUpgradeGoldRewardDuration_Extra_0"));
        // This name is the beginning of an enabled one, "_Extra_3" against "_Extra_30", so names
        // must be compared whole.
        EXPECT_FALSE(host.hostIsEnabledAd("Switch_HammerUpgradePowerRewardDelay_Extra_3"));
        EXPECT_FALSE(host.hostIsEnabledAd("Switch_HammerUpgradeSizeRewardDelay_Extra_30"));
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DesktopHostTest, AMalformedSettingsFileIsLoggedWithItsPathAndTheDefaultsAreUsed) {
    // Covers broken JSON, a top level that is no object, wrong types and numbers out of range.
    // Where a valid "adSeconds" of 5 stands beside the bad value, the 2.0 expected below shows
    // that one bad value discards the whole file. 1e300 fits a double but not a float, 1e400 fits
    // neither, and 3600.5 is just over the longest time allowed.
    const std::vector<std::string> bad = {
        "",
        "{\"ads\": \"always\",",
        "[\"ads\"]",
        R"({"ads": "sometimes", "adSeconds": 5})",
        R"({"adSeconds": 5, "ads": 1.5})",
        R"({"adSeconds": -1})",
        R"({"adSeconds": "2"})",
        R"({"adSeconds": 1e300})",
        R"({"adSeconds": 1e400})",
        R"({"adSeconds": 3600.5})",
        R"({"ads": 1e400})",
        R"({"ads": -1e400})",
        R"({"adSeconds": 5, "enabledPlacements": "Switch_HammerUpgradePowerRewardDelay_Extra_30"})",
        R"({"enabledPlacements": ["Switch_HammerUpgradePowerRewardDelay_Extra_30", 3]})",
    };
    for (const std::string& text : bad) {
        writeSettings(text);
        // Cleared each round so that exactly one line can be demanded for each text.
        log.clear();
        DesktopHost host(data);
        ASSERT_EQ(log.lines().size(), 1u) << text;
        EXPECT_NE(log.lines()[0].find((data / "host.json").string()), std::string::npos) << log.lines()[0];
        EXPECT_EQ(host.settings().fillRate, 1.0f) << text;
        EXPECT_EQ(host.settings().adSeconds, 2.0f) << text;
        EXPECT_TRUE(host.settings().enabledPlacements.empty()) << text;
    }
}

TEST_F(DesktopHostTest, TheReadmesExampleWithItsCommentsIsRead) {
    // The example as the README shows it, so the two cannot part.
    std::ifstream readme(fs::path(VH_TEST_SOURCE_DIR) / "README.md");
    std::string example;
    for (std::string line; std::getline(readme, line);) {
        // Skips everything up to the line that opens the example, then collects lines until one
        // ends with the closing brace. If the README cannot be opened or the opening line changes,
        // the example stays empty and the assertion below fails.
        if (example.empty() && line.rfind("    { \"ads\"", 0) != 0) continue;
        example += line + "\n";
        if (line.ends_with("}")) break;
    }
    // Without a comment in the example, reading it would prove nothing about comments being
    // accepted.
    ASSERT_NE(example.find("//"), std::string::npos) << "the README's example has comments";
    writeSettings(example);
    DesktopHost host(data);
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(host.settings().fillRate, 1.0f);
    EXPECT_EQ(host.settings().adSeconds, 2.0f);
    EXPECT_TRUE(host.hostIsEnabledAd("Switch_HammerUpgradePowerRewardDelay_Extra_30"));

    // Both comment styles, placed before, inside and after the object, with values that differ
    // from the defaults so that they must have been read.
    writeSettings("/* a tester's set-up */\n{ \"ads\": \"never\", // nothing to show\n  \"adSeconds\": 7 }\n// end\n");
    DesktopHost commented(data);
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(commented.settings().fillRate, 0.0f);
    EXPECT_EQ(commented.settings().adSeconds, 7.0f);
}

TEST_F(DesktopHostTest, SettingsComeFromTheNamedFileElseTheConfigurationFolderElseTheDataFolder) {
    const fs::path config = folder.path() / "config";
    const fs::path named = folder.path() / "named.json";
    // One arrangement of the possible files, and the advertisement time that tells which of them
    // was used.
    struct Case {
        const char* name;
        bool inConfig;
        bool inData;
        bool namedGiven;
        bool configFolderKnown;
        float adSeconds;
    };
    // Each source has its own value: 3 for the configuration folder, 4 for the data folder, 5 for
    // the named file, and 2 when the defaults apply.
    const Case cases[] = {
        {"configuration folder only", true, false, false, true, 3.0f},
        {"data folder only (an older set-up)", false, true, false, true, 4.0f},
        {"both: the configuration folder's", true, true, false, true, 3.0f},
        {"neither: the defaults", false, false, false, true, 2.0f},
        {"a named file over both", true, true, true, true, 5.0f},
        {"no configuration folder known", true, true, false, false, 4.0f},
    };
    writeFile(named, R"({"adSeconds": 5})");
    for (const Case& c : cases) {
        // Both places are emptied first, so a case sees only the files it asks for. The named file
        // stays on disk throughout and counts only when its path is passed.
        fs::remove_all(config);
        fs::remove(data / "host.json");
        if (c.inConfig) {
            fs::create_directories(config);
            writeFile(config / "host.json", "// moved here\n{\"adSeconds\": 3}");
        }
        if (c.inData) writeSettings(R"({"adSeconds": 4})");
        log.clear();
        // An empty path stands for a configuration folder that is not known, and the search then
        // goes straight to the data folder.
        DesktopHost host(data, c.namedGiven ? std::optional<fs::path>(named) : std::nullopt,
                         c.configFolderKnown ? config : fs::path());
        EXPECT_EQ(host.settings().adSeconds, c.adSeconds) << c.name;
        EXPECT_TRUE(log.lines().empty()) << c.name << ": " << ::testing::PrintToString(log.lines());
    }
    // The order of the list is the order of precedence.
    EXPECT_EQ(HostSettings::defaultFiles(config, data), (std::vector<fs::path>{config / "host.json", data / "host.json"}));
}

TEST_F(DesktopHostTest, AConfigurationFileThatCannotBeReadIsReportedAndTheDataFoldersIsNotReadInstead) {
    const fs::path config = folder.path() / "config";
    fs::create_directories(config / "host.json"); // a folder where the file should be
    writeSettings(R"({"adSeconds": 4})");
    DesktopHost host(data, std::nullopt, config);
    // The default 2, not the 4 in the data folder: the search moves on only when the first file is
    // absent. One that exists but cannot be used ends it, so the user is told instead of silently
    // getting older settings.
    EXPECT_EQ(host.settings().adSeconds, 2.0f);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "host settings " + (config / "host.json").string() + ": is not a regular file; using the defaults");
}

TEST_F(DesktopHostTest, TheLongestAdvertisementIsAnHour) {
    // The limit itself is accepted, while the malformed cases refuse 3600.5. Both numbers are
    // exact in float, so they can be compared for equality.
    writeSettings(R"({"adSeconds": 3600, "ads": 0.25})");
    DesktopHost host(data);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(host.settings().adSeconds, 3600.0f);
    EXPECT_EQ(host.settings().fillRate, 0.25f);
}

TEST_F(DesktopHostTest, ANamedFileThatIsNoRegularFileOrTooLargeIsLoggedWithoutReadingIt) {
    // Opening a pipe that has no writer would block, and /dev/zero never ends, so the kind of file
    // has to be checked before any reading.
    ASSERT_EQ(::mkfifo((data / "fifo").c_str(), 0600), 0);
    // Valid settings followed by spaces, 16 bytes over the limit. Only the size can be the reason
    // for refusing it, and an adSeconds of 5 would show that it had been read after all.
    writeFile(data / "huge.json", "{\"adSeconds\": 5}" + std::string(HostSettings::MAX_FILE_BYTES, ' '));
    struct Case {
        fs::path file;
        const char* why;
    };
    const Case cases[] = {
        {"/dev/zero", "is not a regular file"},
        {data / "fifo", "is not a regular file"},
        {data, "is not a regular file"},
        {data / "huge.json", "is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        log.clear();
        DesktopHost host(data, c.file);
        ASSERT_EQ(log.lines().size(), 1u) << c.file;
        EXPECT_NE(log.lines()[0].find(c.file.string() + ": " + c.why), std::string::npos) << log.lines()[0];
        EXPECT_EQ(host.settings().adSeconds, 2.0f) << c.file;
    }
}

TEST_F(DesktopHostTest, AMissingFileIsAnErrorOnlyWhenItWasNamed) {
    // No host.json was written, which is the normal state for the default place and so is not
    // logged.
    DesktopHost quiet(data);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(quiet.settings().fillRate, 1.0f);
    DesktopHost named(data, data / "missing.json");
    // The only line in the log comes from the second host, because the first added none.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find((data / "missing.json").string()), std::string::npos);
}

TEST_F(DesktopHostTest, AnUnknownKeyIsLoggedAndTheRestIsKept) {
    // Keys are case-sensitive, so the first is unknown and its 5 is ignored. Unlike a bad value
    // for a known key, an unknown key does not discard the rest of the file.
    writeSettings(R"({"adseconds": 5, "adSeconds": 3})");
    DesktopHost host(data);
    EXPECT_EQ(host.settings().adSeconds, 3.0f);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("adseconds"), std::string::npos);
}

TEST_F(DesktopHostTest, PlacementsEventsAndVibrationsAreAppendedToTheAnalyticsLog) {
    writeFile(data / "analytics.jsonl", "{\"t\": 1, \"kind\": \"event\", \"key\": \"earlier run\"}\n");
    engine::UtcClock::setSource(
        [] { return engine::UtcClock::UNIX_EPOCH_TICKS + 1700000000LL * engine::UtcClock::TICKS_PER_SECOND; });
    {
        writeSettings(R"({"ads": "never"})");
        DesktopHost host(data);
        request(&host, "UiOpen_UiGameProxy");
        request(&host, "Click_OfflineReward");
        host.hostLogEvent("level", "3");
        // The host makes the map and later takes it back in hostLogEvent. A map of another type is
        // refused, as the last test shows.
        auto map = host.hostLogEventMap();
        map->put("swings", "2");
        map->put("level", "3");
        map->put("swings", "1");
        host.hostLogEvent("finish", *map);
        // Pauses and buzzes in turn, in seconds, starting with a pause. With no controller to
        // rumble, the pattern goes to the log.
        host.hostVibrate({0, 0.02f, 0.5f, 0.01f});
    }
    // Put back before the first ASSERT, which could leave the test early with the time still
    // fixed.
    engine::UtcClock::setSource({});
    const auto lines = analyticsLines();
    // The line of the earlier run, two placements, two events and one vibration. The announcement
    // is logged as well, although no advertisement belongs to it.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0]["key"], "earlier run") << "the log is appended to, not replaced";
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i]["t"], 1700000000.0) << lines[i].dump();
    EXPECT_EQ(lines[1]["kind"], "placement");
    EXPECT_EQ(lines[1]["name"], "UiOpen_UiGameProxy");
    EXPECT_EQ(lines[2]["name"], "Click_OfflineReward");
    EXPECT_EQ(lines[2]["ad"], "none");
    // Ordered JSON objects are equal only when their keys come in the same order, so this checks
    // the order as well as the values.
    EXPECT_EQ(lines[3], (nlohmann::ordered_json{{"t", 1700000000.0}, {"kind", "event"}, {"key", "level"}, {"value", "3"}}));
    EXPECT_EQ(lines[4]["key"], "finish");
    // Entries keep the order they were first put in; a repeated key replaces the value.
    EXPECT_EQ(lines[4]["values"], (nlohmann::ordered_json{{"swings", "1"}, {"level", "3"}}));
    EXPECT_EQ(lines[5]["kind"], "vibrate");
    EXPECT_EQ(lines[5]["pattern"].size(), 4u);
    EXPECT_FLOAT_EQ(lines[5]["pattern"][1].get<float>(), 0.02f);
}

// A controller made by SDL itself (a virtual joystick), so the rumble goes through SDL's real
// game controller path.
class VirtualPad {
public:
    VirtualPad() {
        // A failure here or in attaching leaves a message in error, and the test then skips itself
        // instead of failing on a machine without controller support.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            error = SDL_GetError();
            return;
        }
        initialised = true;
        SDL_VirtualJoystickDesc desc;
        // Clears the fields that are not set below, so SDL sees no stray callbacks or values.
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        // SDL hands this pointer back to the callback, so the object must stay at its address
        // while the joystick is attached.
        desc.userdata = this;
        // The lambda captures nothing, so it converts to the plain function pointer SDL expects.
        // Returning 0 reports success to SDL.
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) -> int {
            static_cast<VirtualPad*>(self)->rumbles.emplace_back(low, high);
            return 0;
        };
        index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) error = SDL_GetError();
    }
    // Undoes only the steps that succeeded, and detaches the joystick while the subsystem it
    // belongs to is still running.
    ~VirtualPad() {
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        if (initialised) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // Stopping the motors also arrives as a rumble call, with both strengths zero, so only calls
    // with at least one motor running count as buzzes.
    size_t buzzes() const {
        return std::count_if(rumbles.begin(), rumbles.end(), [](auto& r) { return r.first || r.second; });
    }
    std::string error;
    bool initialised = false;
    int index = -1;
    std::vector<std::pair<Uint16, Uint16>> rumbles;
};

TEST_F(DesktopHostTest, VibrationRumblesAConnectedControllerBuzzByBuzz) {
    // Attached before the host is installed and used, so that there is a controller to find.
    VirtualPad pad;
    if (!pad.error.empty()) GTEST_SKIP() << "no SDL game controller support here: " << pad.error;
    ASSERT_TRUE(SDL_IsGameController(pad.index));
    DesktopHost* host = install();
    // No pause, a buzz of 0.02 seconds, a pause of 0.5 and a buzz of 0.01: about 0.53 seconds in
    // all, which the six frames below cover with time to spare.
    host->hostVibrate({0, 0.02f, 0.5f, 0.01f});
    EXPECT_EQ(pad.buzzes(), 1u) << "a pattern that starts with no pause buzzes at once";
    run(1.5f);
    EXPECT_EQ(pad.buzzes(), 2u);
    ASSERT_FALSE(pad.rumbles.empty());
    EXPECT_EQ(pad.rumbles.back(), (std::pair<Uint16, Uint16>{0, 0})) << "the motors end stopped";
    EXPECT_TRUE(analyticsLines().empty()) << "a rumbled vibration is not logged";
}

TEST_F(DesktopHostTest, AForeignEventMapIsAFailedHostCall) {
    // Implements the interface but is not the kind of map that hostLogEventMap makes, so the host
    // cannot read entries from it.
    class OtherMap : public engine::HostMap {
    public:
        void put(const std::string&, const std::string&) override {}
    } other;
    DesktopHost* host = install();
    // callHost turns the host's failure into a false result and one log line that starts with the
    // name of the call, so the game carries on.
    EXPECT_FALSE(engine::callHost("Host-LogEvent:", [&](engine::HostInterface& h) { h.hostLogEvent("x", other); }));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Host-LogEvent:", 0), 0u);
    (void)host;
}

} // namespace
