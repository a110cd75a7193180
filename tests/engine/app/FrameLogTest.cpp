// The frame-time record: a headless run writes one line per frame with every phase, numbers that
// add up, and a summary of median, p95 and worst.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/app/FrameLog.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "support/TempFolder.h"

namespace {

using engine::FrameLog;
using engine::FrameTimes;

// Busy for at least the given time in every fixed step, so the physics phase has a known floor.
class SlowStep : public engine::EngineSystem {
public:
    explicit SlowStep(double seconds) : _seconds(seconds) {}
    void fixedStep(float) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
        while (std::chrono::steady_clock::now() < until) {
        }
    }

private:
    double _seconds;
};

// Says the game is in a swing from the given frame on, as a game's controller would.
class SwingFrom : public engine::EngineSystem {
public:
    explicit SwingFrom(int64_t frame) : _frame(frame) {}
    void beginFrame() override {
        if (engine::Time::frameCount() == _frame) engine::Engine::current()->setPlayPhase("swing");
    }

private:
    int64_t _frame;
};

struct Line {
    long long frame = 0;
    double time = 0, wall = 0, update = 0, physics = 0, render = 0, swap = 0, idle = 0;
    int steps = 0, drawn = 0;
    std::string play;
};

std::vector<Line> readLog(const std::filesystem::path& file, std::string& header) {
    std::ifstream in(file);
    std::getline(in, header);
    std::vector<Line> lines;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream row(text);
        Line l;
        row >> l.frame >> l.time >> l.wall >> l.update >> l.physics >> l.render >> l.swap >> l.idle >> l.steps >> l.drawn >>
            l.play;
        EXPECT_FALSE(row.fail()) << "unreadable line: " << text;
        std::string extra;
        EXPECT_FALSE(row >> extra) << "more than eleven fields: " << text;
        lines.push_back(l);
    }
    return lines;
}

TEST(FrameLogTest, AHeadlessRunWritesALineForEveryFrameWithItsPhases) {
    testing_support::TempFolder folder;
    const auto file = folder.path() / "frames.tsv";
    constexpr int FRAMES = 150; // more than one write interval
    constexpr double STEP_SECONDS = 0.0003;
    constexpr int SWING_FROM = 100;
    {
        engine::EngineConfig config;
        config.headless = true;
        config.frames = FRAMES;
        config.frameLogPath = file.string();
        engine::Engine engine(config);
        engine.addSystem(std::make_unique<SlowStep>(STEP_SECONDS));
        engine.addSystem(std::make_unique<SwingFrom>(SWING_FROM));
        ASSERT_NE(engine.frameLog(), nullptr);
        EXPECT_EQ(engine.run(), 0);
        EXPECT_EQ(engine.frameLog()->frames(), static_cast<size_t>(FRAMES));
    }
    std::string header;
    const std::vector<Line> lines = readLog(file, header);
    EXPECT_EQ(header, FrameLog::header());
    ASSERT_EQ(lines.size(), static_cast<size_t>(FRAMES));
    int steps = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        SCOPED_TRACE("frame " + std::to_string(l.frame));
        EXPECT_EQ(l.frame, static_cast<long long>(i) + 1);
        EXPECT_NEAR(l.time, static_cast<double>(i + 1) / 60.0, 1e-3);
        for (double phase : {l.update, l.physics, l.render, l.swap, l.idle}) EXPECT_GE(phase, 0.0);
        // Headless: nothing drawn, nothing swapped, nobody waits for a display.
        EXPECT_EQ(l.drawn, 0);
        EXPECT_EQ(l.render, 0.0);
        EXPECT_EQ(l.swap, 0.0);
        EXPECT_EQ(l.idle, 0.0);
        // The phases lie within the frame (the file rounds to microseconds).
        EXPECT_GE(l.wall + 0.002, l.update + l.physics + l.render + l.swap + l.idle);
        EXPECT_GE(l.physics + 0.002, l.steps * STEP_SECONDS * 1000.0);
        EXPECT_LT(l.wall, 60'000.0);
        // The phase of play in force: none said until the swing starts, then kept.
        EXPECT_EQ(l.play, l.frame < SWING_FROM ? "-" : "swing");
        steps += l.steps;
    }
    // 150 frames of 1/60 s hold 2.5 s of game time: 125 fixed steps of 0.02 s, give or take one.
    EXPECT_NEAR(steps, 125, 1);
}

TEST(FrameLogTest, AFileThatCannotBeWrittenIsReportedAndTheFiguresAreStillKept) {
    testing_support::TempFolder folder;
    FrameLog log;
    engine::LogCapture errors;
    EXPECT_FALSE(log.open((folder.path() / "no-such-folder" / "frames.tsv").string()));
    EXPECT_TRUE(errors.contains("frame log: cannot write"));
    log.add(FrameTimes{1, 0.0, 5.0});
    EXPECT_EQ(log.frames(), 1u);
}

TEST(FrameLogTest, TheSummaryGivesMedianP95AndWorstOfEachPhase) {
    FrameLog log;
    // Wall times 1..100 ms in a shuffled order; physics always 2 ms; the worst is frame 37.
    for (int i = 1; i <= 100; ++i) {
        FrameTimes t;
        t.frame = i;
        const int ms = i == 37 ? 100 : (i == 100 ? 37 : i);
        t.wallMs = ms;
        t.physicsMs = 2;
        t.drawn = i % 2 == 0;
        log.add(t);
    }
    const std::string text = log.summary();
    auto row = [&](const std::string& name) {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind(name + " ", 0) == 0) return line;
        return std::string();
    };
    auto figures = [&](const std::string& name) {
        std::istringstream in(row(name));
        std::string label;
        double median = -1, p95 = -1, worst = -1;
        in >> label >> median >> p95 >> worst;
        return std::vector<double>{median, p95, worst};
    };
    EXPECT_EQ(figures("wall"), (std::vector<double>{50, 95, 100}));
    EXPECT_EQ(figures("physics"), (std::vector<double>{2, 2, 2}));
    EXPECT_EQ(figures("swap"), (std::vector<double>{0, 0, 0}));
    EXPECT_NE(text.find("frames: 100 in 5.05 s"), std::string::npos) << text;
    EXPECT_NE(text.find("50 drawn"), std::string::npos) << text;
    EXPECT_NE(text.find("worst frame: 37 (100.00 ms)"), std::string::npos) << text;
}

TEST(FrameLogTest, PercentilesTakeTheNearestRank) {
    struct Case {
        std::vector<float> values;
        double p;
        double expected;
    };
    const Case cases[] = {
        {{}, 0.5, 0},           {{7}, 0.95, 7},         {{4, 1, 3, 2}, 0.5, 2}, {{4, 1, 3, 2}, 0.75, 3},
        {{4, 1, 3, 2}, 1.0, 4}, {{4, 1, 3, 2}, 0.0, 1},
    };
    for (const Case& c : cases) {
        std::vector<float> values = c.values;
        EXPECT_EQ(FrameLog::percentile(values, c.p), c.expected) << "p " << c.p << " of " << c.values.size();
    }
}

} // namespace
