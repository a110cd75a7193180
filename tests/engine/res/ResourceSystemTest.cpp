// Headless frames wait for the loaders, so a load completes exactly one frame after its request.
#include "engine/res/ResourceSystem.h"
#include "engine/res/TextAsset.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"

namespace {

class ResourceSystemTest : public testing_support::TestEngine {};

TEST_F(ResourceSystemTest, HeadlessLoadsCompleteInTheNextFrameEveryTime) {
    testing_support::TempFolder folder;
    folder.write("a.txt", "alpha");
    // Fifty files of 20,000 bytes give loadAll about 1 MB to read, enough work that a frame which
    // did not wait for the loaders could end before it was finished.
    for (int i = 0; i < 50; ++i) folder.write("many/f" + std::to_string(i) + ".txt", std::string(20000, 'x'));
    engine::EngineSetup setup = engine::EngineSetup::none();
    setup.resources = folder.path();
    auto* system = addSystems(setup).resources;
    for (int round = 0; round < 20; ++round) {
        auto one = system->resources().load<engine::TextAsset>("a");
        auto all = system->resources().loadAll<engine::TextAsset>("many");
        // Checked before any frame has run, so a load that completed inside load() is caught too;
        // the single frame that follows must then finish both requests.
        EXPECT_FALSE(one->done());
        frames(1);
        ASSERT_TRUE(one->done());
        ASSERT_TRUE(all->done());
        EXPECT_EQ(all->result()->size(), 50u);
        system->resources().releaseUnused();
    }
}

} // namespace
