// Start-up: the first screens open only after the game data has loaded, in one frame.
#include <string>
#include <vector>

#include "core/Launcher.h"
#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

struct Loader : engine::Component {};

engine::Routine loadFor(int framesToLoad, std::vector<std::string>* log) {
    for (int i = 0; i < framesToLoad; ++i) co_await engine::nextFrame();
    log->push_back("loaded@" + std::to_string(engine::Time::frameCount()));
}

class LauncherTest : public testing_support::TestEngine {
protected:
    ~LauncherTest() override { Launcher::setStartUp({}); }
    std::vector<std::string> log;
};

TEST_F(LauncherTest, OpensTheIndexThenTheToastInTheFrameTheDataFinishedLoading) {
    Loader* loader = world().createNode("MrData")->addComponent<Loader>();
    Launcher::setStartUp({
        [&] { return loader->startRoutine(loadFor(3, &log)); },
        [&] { log.push_back("index@" + std::to_string(engine::Time::frameCount())); },
        [&] { log.push_back("toast@" + std::to_string(engine::Time::frameCount())); },
    });
    auto* launcher = world().createNode("Launcher")->addComponent<Launcher>();
    frames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"loaded@4"}));
    EXPECT_FALSE(launcher->done());
    frames(1);
    // The loader ended in frame 4; the launcher, waiting on it, resumes in the next frame.
    EXPECT_EQ(log, (std::vector<std::string>{"loaded@4", "index@5", "toast@5"}));
    EXPECT_TRUE(launcher->done());
}

TEST_F(LauncherTest, WithoutStepsItFinishesAtOnce) {
    auto* launcher = world().createNode("Launcher")->addComponent<Launcher>();
    frames(1);
    EXPECT_TRUE(launcher->done());
}

} // namespace
