// Every test program runs each test on the component registry as the program started with it:
// a listener takes a snapshot before each test and restores it after. The registry is global and
// registering only adds to it, so without this a type one test registered stayed registered for
// every test after it in the same process, and a test that counted on a screen's view type being
// unknown (to keep that screen from showing) passed alone but failed after one that registered it.
#include <gtest/gtest.h>

#include "engine/ui/ComponentRegistry.h"

namespace {

class RegistryIsolation : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { _before = engine::ComponentRegistry::global().snapshot(); }
    // After the fixture is gone, with its engine and every component it made.
    void OnTestEnd(const ::testing::TestInfo&) override { engine::ComponentRegistry::global().restore(_before); }

private:
    engine::ComponentRegistry::Snapshot _before;
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RegistryIsolation);
    return true;
}();

} // namespace
