// The current host and the guarded host call.
#include <memory>
#include <stdexcept>

#include "engine/host/HostInterface.h"
#include "support/RecordingHost.h"
#include "support/TestEngine.h"

namespace {

// Runs engine::callHost with and without a RecordingHost installed, and compares three results:
// the returned bool, what reached the callable or the host, and the lines held by the LogCapture.
// The fixture starts without a host, so a test that needs one adds it as an engine system before
// its first call. Failures are told apart by prefix and message, and repeats are held back as a
// count, so the order of the failing calls decides which lines are expected.
class HostInterfaceTest : public testing_support::TestEngine {
protected:
    // Built after the TestEngine base and destroyed before it, so it doesn't see lines logged by
    // the base's constructor or destructor.
    engine::LogCapture log;
};

TEST_F(HostInterfaceTest, WithoutAHostEveryCallFailsAndIsLoggedBehindTheCallersPrefix) {
    EXPECT_EQ(engine::Host::current(), nullptr);
    bool ran = false;
    EXPECT_FALSE(engine::callHost("Host-Test:", [&](engine::HostInterface&) { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Host-Test:no host"}));
}

TEST_F(HostInterfaceTest, TheInstalledHostIsTheCurrentOneAndIsCalled) {
    auto* host = engine.addSystem(std::make_unique<testing_support::RecordingHost>());
    EXPECT_EQ(engine::Host::current(), host);
    EXPECT_TRUE(engine::callHost("Host-Test:", [](engine::HostInterface& h) { h.hostVibrate({0, 0.5f}); }));
    ASSERT_EQ(host->vibrations.size(), 1u);
    EXPECT_EQ(host->vibrations[0], (std::vector<float>{0, 0.5f}));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(HostInterfaceTest, AFailingHostCallIsCaughtAndLoggedWithItsDescription) {
    auto* host = engine.addSystem(std::make_unique<testing_support::RecordingHost>());
    host->failing = true;
    EXPECT_FALSE(engine::callHost("Host-Test:", [](engine::HostInterface& h) { h.hostIsEnabledAd("x"); }));
    // Here the callable throws and the host is never touched. The guard covers the whole callable,
    // and the text after the prefix is the exception's what().
    EXPECT_FALSE(engine::callHost("Host-Other:", [](engine::HostInterface&) { throw std::out_of_range("bad index"); }));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Host-Test:host failed", "Host-Other:bad index"}));
}

TEST_F(HostInterfaceTest, AFailureThatComesBackIsCountedAndTheCountWrittenWhenTheFailureChanges) {
    auto* host = engine.addSystem(std::make_unique<testing_support::RecordingHost>());
    host->failing = true;
    const auto failing = [](engine::HostInterface& h) { h.hostIsEnabledAd("x"); };
    // The first failure is written at once. The other two are only counted, which gives the
    // "(repeated 2 times)" line later.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(engine::callHost("Host-Test:", failing));
    // Another prefix is another kind: it neither writes nor resets the count.
    EXPECT_FALSE(engine::callHost("Host-Other:", failing));
    // Same prefix but a new message: the pending count of the old failure is written first, then
    // this one.
    EXPECT_FALSE(engine::callHost("Host-Test:", [](engine::HostInterface&) { throw std::out_of_range("bad index"); }));
    // Only counted, so the expected lines below hold a single "bad index". The count stays pending
    // until flushRepeats.
    EXPECT_FALSE(engine::callHost("Host-Test:", [](engine::HostInterface&) { throw std::out_of_range("bad index"); }));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Host-Test:host failed", "Host-Other:host failed",
                                                     "Host-Test:host failed (repeated 2 times)", "Host-Test:bad index"}));
    log.clear();
    engine::Log::flushRepeats();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Host-Test:bad index (repeated 1 time)"}));
    log.clear();
    // Flushed counts start again: the next failure is written as a first one.
    EXPECT_FALSE(engine::callHost("Host-Test:", failing));
    // With nothing repeated since the last flush, this must add no line.
    engine::Log::flushRepeats();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Host-Test:host failed"}));
}

TEST(HostInterfaceNoEngineTest, OutsideARunningEngineThereIsNoHost) {
    engine::LogCapture log;
    EXPECT_EQ(engine::Host::current(), nullptr);
    EXPECT_FALSE(engine::callHost("Host-Test:", [](engine::HostInterface&) {}));
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
