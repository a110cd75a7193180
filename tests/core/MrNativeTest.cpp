// Native services: the typed storage encodings, vibration through the host, resource loads.
#include <limits>
#include <string>
#include <vector>

#include "core/MrNative.h"
#include "engine/render/Material.h"
#include "engine/res/TextAsset.h"
#include "engine/storage/StorageSystem.h"
#include "support/RecordingHost.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"

namespace {

// Starts the engine over two temporary folders, one for saved data and one for resources, so a
// test can plant files and stored values without touching real ones. No host is installed here; a
// test that needs one adds it itself.
class MrNativeTest : public testing_support::TestEngine {
protected:
    // The systems are added before MrNative is fetched, so native is ready for storage and loads
    // by the time a test body starts.
    MrNativeTest() {
        resourcesFolder.write("ui/hello.json", "{\"hi\":1}");
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.resources = resourcesFolder.path();
        setup.dataFolder = dataFolder.path();
        addSystems(setup);
        native = MrNative::GetInstance();
    }

    // Reaches the key-value store underneath MrNative, so a test can see the raw encoding or plant
    // a value that MrNative itself would not write.
    engine::KeyValueStore& store() { return *engine::StorageSystem::current(); }

    // Runs frames until done() holds, at most 2000 of them.
    template <class F>
    void framesUntil(F done) {
        runUntil(done, 2000);
    }

    testing_support::TempFolder dataFolder;
    testing_support::TempFolder resourcesFolder;
    MrNative* native = nullptr;
};

TEST_F(MrNativeTest, LongsKeepEveryDigitAndAreStoredAsDecimalText) {
    // 2^53 + 1 = 9007199254740993 is the first whole number a double cannot hold. Passed through a
    // double it would come back ending in 992.
    const std::vector<int64_t> values = {0, -5, (int64_t{1} << 53) + 1, std::numeric_limits<int64_t>::max(),
                                         std::numeric_limits<int64_t>::min()};
    for (int64_t v : values) {
        native->setStorage("MrData.currGold", v);
        // The default 7 is none of the stored values, so falling back to it cannot pass for a
        // successful read.
        EXPECT_EQ(native->getStorage("MrData.currGold", int64_t{7}), v);
        EXPECT_EQ(store().getString("MrData.currGold", ""), std::to_string(v));
    }
}

TEST_F(MrNativeTest, DoublesAreWrittenInGeneralFormatWithFifteenDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // Fifteen significant digits with trailing zeros dropped: 0.1 stays "0.1", where seventeen
    // digits would give 0.10000000000000001, and 1/3 is cut after fifteen threes.
    const Case cases[] = {{0.1, "0.1"},
                          {1.0 / 3.0, "0.333333333333333"},
                          {1e300, "1e+300"},
                          {-2.5, "-2.5"},
                          {123456789012.5, "123456789012.5"}};
    for (const Case& c : cases) {
        native->setStorage("k", c.value);
        EXPECT_EQ(store().getString("k", ""), c.text);
        // Compared with the parsed text and not with c.value, because the text may have lost
        // digits. For 1/3 the loss is about 3.3e-16, six steps of a double at that size, and
        // EXPECT_DOUBLE_EQ allows four.
        EXPECT_DOUBLE_EQ(native->getStorage("k", 0.0), std::strtod(c.text, nullptr));
    }
}

TEST_F(MrNativeTest, BoolsAreTrueOnlyForExactlyOne) {
    native->setStorage("b", true);
    // The fallback -1 tells a missing key from a stored 0 or 1.
    EXPECT_EQ(store().getInt("b", -1), 1);
    EXPECT_TRUE(native->getStorage("b", false));
    // 2 reads as false even though the default is true, so the stored number is compared with 1
    // and neither tested for nonzero nor treated as absent.
    store().setInt("b", 2);
    EXPECT_FALSE(native->getStorage("b", true));
    native->setStorage("b", false);
    EXPECT_FALSE(native->getStorage("b", true));
}

TEST_F(MrNativeTest, AbsentKeysReadTheirDefaults) {
    EXPECT_FALSE(native->hasStorage("none"));
    EXPECT_EQ(native->getStorage("none", 3), 3);
    EXPECT_EQ(native->getStorage("none", 1.5f), 1.5f);
    // -9000000000 does not fit 32 bits, so a default squeezed through an int would show here.
    EXPECT_EQ(native->getStorage("none", int64_t{-9000000000}), -9000000000);
    EXPECT_EQ(native->getStorage("none", 0.25), 0.25);
    EXPECT_TRUE(native->getStorage("none", true));
    EXPECT_EQ(native->getStorage("none", "dflt"), "dflt");
    // Reading with a default must not store that default.
    EXPECT_FALSE(native->hasStorage("none"));
}

TEST_F(MrNativeTest, AStoredLongOrDoubleThatDoesNotParseReadsAsTheDefault) {
    engine::LogCapture log;
    // The text starts with a valid number, but the leftover letters reject the whole of it; it
    // does not read as 12.
    store().setString("long", "12abc");
    store().setString("double", "");
    EXPECT_EQ(native->getStorage("long", int64_t{4}), 4);
    EXPECT_EQ(native->getStorage("double", 2.0), 2.0);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(MrNativeTest, ClearingOneKeyKeepsTheOthersAndAnEmptyKeyClearsAll) {
    native->setStorage("a", 1);
    native->setStorage("b", 2);
    native->clearStorage("a");
    EXPECT_FALSE(native->hasStorage("a"));
    EXPECT_TRUE(native->hasStorage("b"));
    // Set again so that both keys exist before the second clear; otherwise the absence of "a"
    // afterwards would prove nothing.
    native->setStorage("a", 1);
    native->clearStorage("");
    EXPECT_FALSE(native->hasStorage("a"));
    EXPECT_FALSE(native->hasStorage("b"));
}

TEST_F(MrNativeTest, VibrationGoesToTheHostOnlyWhileSwitchedOn) {
    // The engine takes ownership of the host; the raw pointer is kept to read what it recorded.
    auto* host = engine.addSystem(std::make_unique<testing_support::RecordingHost>());
    native->vibrate({0, 0.02f});
    native->setVibrate(false);
    native->vibrate({0, 0.5f});
    // The first pattern arrives unchanged, and the one sent while switched off is dropped.
    EXPECT_EQ(host->vibrations, (std::vector<std::vector<float>>{{0, 0.02f}}));
}

TEST_F(MrNativeTest, VibratingWithoutAHostIsLoggedNotThrown) {
    engine::LogCapture log;
    native->vibrate({0, 0.02f});
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(MrNativeTest, TwoLoadsOfOnePathInOneFrameEachCallTheirOwnCallbackOnce) {
    int first = 0, second = 0;
    std::string text;
    native->loadRes<engine::TextAsset>("ui/hello", [&](std::shared_ptr<const engine::TextAsset> t) {
        ++first;
        // An empty result leaves text empty, so a failed load shows up in the last expectation
        // instead of crashing here.
        if (t) text = t->text;
    });
    native->loadRes<engine::TextAsset>("ui/hello", [&](std::shared_ptr<const engine::TextAsset>) { ++second; });
    // Neither callback may run inside loadRes; both wait for a later frame.
    EXPECT_EQ(first + second, 0);
    framesUntil([&] { return first && second; });
    // Three more frames give a callback that wrongly fires twice the time to do so.
    frames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(text, "{\"hi\":1}");
}

// The loader is taken by value, so the suspended coroutine keeps its own copy. resumed is a plain
// pointer and must outlive the routine.
engine::Routine waitFor(ResLoader<engine::TextAsset> loader, bool* resumed) {
    co_await loader;
    *resumed = true;
}

TEST_F(MrNativeTest, AFailedLoadIsLoggedAndStillEndsTheWaitWithAnEmptyResult) {
    engine::LogCapture log;
    auto loader = native->loadRes<engine::TextAsset>("ui/missing");
    bool resumed = false;
    native->startRoutine(waitFor(loader, &resumed));
    // This may also end at the frame limit, which is why resumed is checked again afterwards.
    framesUntil([&] { return resumed; });
    EXPECT_TRUE(resumed);
    EXPECT_FALSE(loader.res());
    // The fixed text, then the loader's reason.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "invalid resource. type:TextAsset path:Resources/ui/missing: no TextAsset file for ui/missing"}));
}

// The fixed text stays first, so whoever looks for it still finds it; the loader's reason follows.
TEST_F(MrNativeTest, AFailedLoadIsLoggedWithTheLoadersReasonNamingTheFile) {
    engine::Material::registerResourceType(*engine::ResourceSystem::current());
    // Both files are written after the resource system has started, so they are found at load
    // time. The first breaks off inside an array; the second is well formed, but 1e999 exceeds the
    // largest double, about 1.8e308.
    resourcesFolder.write("material/cut.json", R"({"color": [1, 0)");
    resourcesFolder.write("material/huge.json", R"({"specular": 1e999})");
    // reason must follow the fixed text directly, while detail may stand anywhere in the line, so
    // the parser's own words between the two stay unchecked.
    struct Case {
        const char* path;
        const char* reason; // follows the fixed text
        const char* detail; // the parser's words, further on
    };
    const Case cases[] = {
        {"material/cut",
         ": cannot decode material/cut.json as Material: material cut.json: not valid JSON: ", "unexpected end of input"},
        {"material/huge", ": cannot decode material/huge.json as Material: material huge.json: not valid JSON: ",
         "number overflow parsing '1e999'"},
        {"../material/cut", ": refused path \"../material/cut\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::LogCapture log;
        auto loader = native->loadRes<engine::Material>(c.path);
        framesUntil([&] { return loader.isDone(); });
        EXPECT_FALSE(loader.res());
        // An ASSERT, because lines()[0] is read right below.
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string expected = std::string("invalid resource. type:Material path:Resources/") + c.path + c.reason;
        EXPECT_EQ(log.lines()[0].substr(0, expected.size()), expected) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.detail), std::string::npos) << log.lines()[0];
    }
    // A fresh capture without the loop's lines. material/huge has already failed once there, so
    // this second failure must stay silent.
    engine::LogCapture log;
    auto loader = native->loadRes<engine::Material>("material/huge");
    framesUntil([&] { return loader.isDone(); });
    EXPECT_TRUE(log.lines().empty()) << "logged once per resource";
}

TEST_F(MrNativeTest, AResourceThatKeepsFailingIsLoggedOnce) {
    engine::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        // Each load runs to its end before the next begins, so these are three separate failures
        // and not three requests sharing one.
        auto loader = native->loadRes<engine::TextAsset>("audio/sound/none");
        framesUntil([&] { return loader.isDone(); });
    }
    // A different path still gets its own line, so the silence belongs to a single resource and
    // not to failures in general.
    auto other = native->loadRes<engine::TextAsset>("audio/sound/other");
    framesUntil([&] { return other.isDone(); });
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"invalid resource. type:TextAsset path:Resources/audio/sound/none: "
                                                     "no TextAsset file for audio/sound/none",
                                                     "invalid resource. type:TextAsset path:Resources/audio/sound/other: "
                                                     "no TextAsset file for audio/sound/other"}));
}

TEST_F(MrNativeTest, APathOutsideTheResourcesFailsLikeAMissingOne) {
    engine::LogCapture log;
    auto loader = native->loadRes<engine::TextAsset>("../escape");
    framesUntil([&] { return loader.isDone(); });
    EXPECT_FALSE(loader.res());
    // The line shows the path as the caller wrote it, with the ../ left in.
    EXPECT_TRUE(log.contains("path:Resources/../escape"));
}

} // namespace
