// Engine messages: addressed to a top-level node by name, delivered on the main thread at the
// start of a later frame to every component of that node.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/host/EngineMessages.h"
#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

// Checks when, where and in what order posted messages reach components. A test posts to a node
// name, runs frames, and then reads the global list of Received records, which Receiver components
// fill as messages come in. Helper components and systems post from chosen points of a frame, so
// the frame number of a post can be compared with that of its delivery. The list is shared by all
// tests here, so it has to be emptied before each one.
struct Received {
    std::string receiver;
    std::string method;
    std::string argument;
    int64_t frame = 0;
};

// Kept outside the receivers, so the records outlive a node that is destroyed during a test. It
// has no lock: messages are delivered on the thread that runs the frames, even when other threads
// post them.
std::vector<Received> received;

// Answers the methods it is given; writes down every message, answered or not.
class Receiver : public engine::Component {
public:
    // The tag tells receivers apart in the records. An empty answers list makes a receiver that
    // hears messages but claims none.
    explicit Receiver(std::string tag = "r", std::vector<std::string> answers = {"Ping"})
        : tag(std::move(tag)), answers(std::move(answers)) {}
    // The record is written before onMessage runs, so a message counts as heard even if the
    // callback destroys the node. The return value says whether this component answered; a message
    // that no component answers is logged.
    bool receiveMessage(const std::string& method, const std::string& argument) override {
        received.push_back({tag, method, argument, engine::Time::frameCount()});
        if (onMessage) onMessage(method, argument);
        return std::find(answers.begin(), answers.end(), method) != answers.end();
    }
    std::string tag;
    std::vector<std::string> answers;
    std::function<void(const std::string&, const std::string&)> onMessage;
};

// Posts a message from inside a frame's update, as game code or a host call would.
class PostInUpdate : public engine::Component {
public:
    // Posts only in its first update and keeps that frame's number, which the test compares with
    // the frame of delivery.
    void update() override {
        if (posted) return;
        posted = true;
        postedInFrame = engine::Time::frameCount();
        engine::EngineMessages::current()->post("target", "Ping", "from update");
    }
    bool posted = false;
    int64_t postedInFrame = 0;
};

class EngineMessagesTest : public testing_support::TestEngine {
protected:
    // Only the message system is added. The shared list is emptied here, so records from the
    // previous test cannot be counted in this one.
    EngineMessagesTest() {
        received.clear();
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.messages = true;
        messages = addSystems(setup).messages;
    }
    engine::EngineMessages* messages = nullptr;
    // Being a member, it is constructed before the constructor body adds the system, so the tests'
    // line counts also cover anything logged during setup.
    engine::LogCapture log;
};

// With the post in frame N, the list must still be empty when N ends and hold one record stamped N
// + 1 after the next frame.
TEST_F(EngineMessagesTest, AMessagePostedDuringAFrameArrivesAtTheStartOfTheNextOne) {
    world().createNode("target")->addComponent<Receiver>();
    auto* poster = world().createNode("poster")->addComponent<PostInUpdate>();
    frames(1);
    ASSERT_TRUE(poster->posted);
    EXPECT_TRUE(received.empty()) << "delivered in the frame that posted it";
    frames(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].frame, poster->postedInFrame + 1);
    EXPECT_EQ(received[0].argument, "from update");
    EXPECT_TRUE(log.lines().empty());
}

// Two frames are the upper bound for a post made outside any frame, so the tests that post between
// frames run frames(2) before they look at the results. The extra three frames would expose a
// message left in the queue.
TEST_F(EngineMessagesTest, PostNeverDeliversInsideTheCallAndAPostBetweenFramesArrivesWithinTwo) {
    world().createNode("target")->addComponent<Receiver>();
    messages->post("target", "Ping", "a");
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(messages->pending(), 1u);
    frames(2);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(messages->pending(), 0u);
    frames(3);
    EXPECT_EQ(received.size(), 1u) << "a message is delivered once";
}

// The second receiver answers nothing and still gets the message, so delivery does not stop at the
// first answer or depend on one. The child's record would be a third entry.
TEST_F(EngineMessagesTest, EveryComponentOfTheTopLevelNodeHearsItButNotAChildOfTheSameName) {
    engine::Node* target = world().createNode("target");
    target->addComponent<Receiver>("first");
    target->addComponent<Receiver>("second", std::vector<std::string>{});
    target->createChild("target")->addComponent<Receiver>("child");
    messages->post("target", "Ping", "x");
    frames(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].receiver, "first");
    EXPECT_EQ(received[1].receiver, "second");
    EXPECT_TRUE(log.lines().empty()) << "one answer is enough";
}

TEST_F(EngineMessagesTest, MessagesArriveInTheOrderTheyWerePosted) {
    world().createNode("target")->addComponent<Receiver>();
    for (int i = 0; i < 5; ++i) messages->post("target", "Ping", std::to_string(i));
    frames(2);
    ASSERT_EQ(received.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(received[i].argument, std::to_string(i));
}

TEST_F(EngineMessagesTest, NodesThatSurviveSceneLoadsAreAddressedToo) {
    // The scene builds nothing, so after the load the only node that can be called "target" is the
    // one marked to survive.
    world().registerScene("other", [](engine::Scene&) {});
    world().createNode("target")->addComponent<Receiver>()->node()->dontDestroyOnLoad();
    world().loadSceneNow("other");
    messages->post("target", "Ping", "x");
    frames(2);
    EXPECT_EQ(received.size(), 1u);
}

// Two ways to go unanswered: "target" exists and hears "Pong" but returns false, and "nobody" does
// not exist. Each gives one line, in posting order, and the searches include the quotes around the
// names.
TEST_F(EngineMessagesTest, AMessageNobodyAnswersIsLoggedWithItsNodeAndMethod) {
    world().createNode("target")->addComponent<Receiver>();
    messages->post("target", "Pong", "x");
    messages->post("nobody", "Ping", "y");
    frames(2);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("\"target\""), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("\"Pong\""), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("\"nobody\""), std::string::npos) << log.lines()[1];
    EXPECT_NE(log.lines()[1].find("\"Ping\""), std::string::npos) << log.lines()[1];
}

TEST_F(EngineMessagesTest, AMessagePostedByAReceiverWaitsForALaterFrame) {
    auto* receiver = world().createNode("target")->addComponent<Receiver>();
    receiver->onMessage = [this](const std::string&, const std::string& argument) {
        if (argument == "first") messages->post("target", "Ping", "second");
    };
    messages->post("target", "Ping", "first");
    frames(2);
    // One record after two frames means "first" came in the second of them and its reply was held
    // back. Had the reply joined the delivery already under way, there would be two.
    ASSERT_EQ(received.size(), 1u);
    frames(1);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_GT(received[1].frame, received[0].frame);
}

// Both messages are queued before the receiver destroys the node. The first message was answered,
// so it logs nothing; "after" finds no node and accounts for the single line.
TEST_F(EngineMessagesTest, ANodeDestroyedByAReceiverStopsHearingAtOnce) {
    engine::Node* target = world().createNode("target");
    auto* first = target->addComponent<Receiver>("first");
    target->addComponent<Receiver>("second");
    first->onMessage = [target](const std::string&, const std::string&) { target->destroy(); };
    messages->post("target", "Ping", "x");
    messages->post("target", "Ping", "after");
    frames(2);
    // Destroyed objects leave the frame at once, as they do for updates: the second component
    // and the second message find nobody, and the lost message is logged.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].receiver, "first");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("\"target\""), std::string::npos) << log.lines()[0];
    EXPECT_EQ(world().findRoot("target"), nullptr);
}

// Posts once, at the start of a frame, from a system that runs before the message system.
class PostInBeginFrame : public engine::EngineSystem {
public:
    // postedInFrame doubles as the flag: 0 means nothing has been posted yet, so the frame number
    // has to be above 0 for this to post just once.
    void beginFrame() override {
        if (postedInFrame) return;
        postedInFrame = engine::Time::frameCount();
        engine::EngineMessages::current()->post("target", "Ping", "from a system");
    }
    int64_t postedInFrame = 0;
};

// Built without the fixture, whose constructor would add the message system before the poster
// could go in. That also means the shared list must be cleared by hand.
TEST(EngineMessagesOrderTest, APostFromAnEarlierSystemsFrameStartWaitsForTheNextFrame) {
    received.clear();
    engine::EngineConfig config;
    config.headless = true;
    engine::Engine engine(config);
    // The poster first: its beginFrame runs before the messages' one.
    auto* poster = engine.addSystem(std::make_unique<PostInBeginFrame>());
    engine::EngineSetup setup = engine::EngineSetup::none();
    setup.messages = true;
    engine::addStandardSystems(engine, setup);
    engine.world().createNode("target")->addComponent<Receiver>();
    engine.frame(0.02f);
    EXPECT_TRUE(received.empty()) << "delivered in the frame that posted it";
    engine.frame(0.02f);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].frame, poster->postedInFrame + 1);
}

// Four threads post 250 messages each while the main thread runs frames, so posting and delivery
// overlap. Order is promised only within a thread; messages of different threads may mix freely.
TEST_F(EngineMessagesTest, PostsFromManyThreadsAllArriveOnceAndInEachThreadsOrder) {
    world().createNode("target")->addComponent<Receiver>();
    constexpr int THREADS = 4;
    constexpr int EACH = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < EACH; ++i) messages->post("target", "Ping", std::to_string(t) + ":" + std::to_string(i));
        });
    // Frames run while the threads post.
    for (int f = 0; f < 20; ++f) frames(1);
    // Joining first makes sure that every post has been made, so the two frames after it are
    // enough to deliver what is left in the queue.
    for (auto& thread : threads) thread.join();
    frames(2);
    ASSERT_EQ(received.size(), static_cast<size_t>(THREADS * EACH));
    // next[t] is the number expected next from thread t. The argument "2:17" splits into thread 2
    // and message 17, which must match next[2], and then sets it to 18. A lost, repeated or
    // swapped message breaks the match, and setting the value from i keeps one gap from failing
    // every message after it.
    std::vector<int> next(THREADS, 0);
    for (const auto& r : received) {
        const auto colon = r.argument.find(':');
        const int t = std::stoi(r.argument.substr(0, colon));
        const int i = std::stoi(r.argument.substr(colon + 1));
        EXPECT_EQ(i, next[t]) << "thread " << t;
        next[t] = i + 1;
    }
}

} // namespace
