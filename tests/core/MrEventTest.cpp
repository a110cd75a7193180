// The event bus: channels, handler identity, changes made during a dispatch, the key history.
#include <any>
#include <string>
#include <vector>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

// Carries an id, so the log shows which object a handler received. Beta is empty and only stands
// for a second type with its own channel.
struct Alpha {
    int id = 0;
};
struct Beta {};

} // namespace

// A specialization must stand in a namespace that encloses the template, so the anonymous
// namespace is interrupted here. It also has to come before the first use of the type on the bus.
// The value becomes the end of the channel key, as in "E-Alpha".
template <>
struct EventTypeName<Alpha> {
    static constexpr const char* value = "Alpha";
};
template <>
struct EventTypeName<Beta> {
    static constexpr const char* value = "Beta";
};

namespace {

using Log = std::vector<std::string>;

// Each handler appends its tag to a log shared by all listeners, so one log shows who was called
// and in which order. The handlers differ in their parameter, which decides the channel they are
// registered on.
class Listener : public engine::Component {
public:
    Listener(std::string tag, Log* log) : tag(std::move(tag)), log(log) {}
    void onPlain() { log->push_back(tag); }
    void onOther() { log->push_back(tag + ".other"); }
    void onAlpha(Alpha& a) { log->push_back(tag + ".alpha" + std::to_string(a.id)); }
    void onBeta(const Beta&) { log->push_back(tag + ".beta"); }
    void onToast(std::any& message) {
        // The pointer form of any_cast gives null when another type is held, where the reference
        // form would throw. Such a message is logged as "?".
        const auto* text = std::any_cast<std::string>(&message);
        log->push_back(tag + ".toast:" + (text ? *text : "?"));
    }
    std::string tag;
    Log* log;
};

// A free function has no owner and no captures, so its log lives at namespace scope. The fixture
// clears it before each test.
Log freeLog;
void freeHandler() { freeLog.push_back("free"); }

class MrEventTest : public testing_support::TestEngine {
protected:
    MrEventTest() { freeLog.clear(); }

    Listener* listener(const std::string& tag) { return world().createNode(tag)->addComponent<Listener>(tag, &log); }
    Log take() {
        // A moved-from vector is valid but its content is not specified, so it is cleared before
        // the next calls are logged. Each check therefore sees only the calls since the previous
        // take.
        Log out = std::move(log);
        log.clear();
        return out;
    }

    // Member initializers run after the base constructor, so the engine is already up when the bus
    // is asked for.
    MrEvent* bus = MrEvent::GetInstance();
    Log log;
};

TEST_F(MrEventTest, TheBusIsAPersistentNodeNamedMrEvent) {
    EXPECT_EQ(bus->node()->name(), "MrEvent");
    EXPECT_EQ(bus->node()->scene(), &world().persistentScene());
    EXPECT_EQ(MrEvent::GetInstance(), bus);
}

TEST_F(MrEventTest, UntypedAndTypedChannelsOfOneNameNeverSeeEachOthersDispatches) {
    Listener* a = listener("a");
    // The channel follows from the handler's parameter: none gives "E", Alpha& gives "E-Alpha" and
    // const Beta& gives "E-Beta", with const and the reference dropped.
    bus->on("E", a, &Listener::onPlain);
    bus->on("E", a, &Listener::onAlpha);
    bus->on("E", a, &Listener::onBeta);

    bus->dispatch("E");
    EXPECT_EQ(take(), (Log{"a"}));
    Alpha alpha{3};
    bus->dispatch<Alpha>("E", alpha);
    EXPECT_EQ(take(), (Log{"a.alpha3"}));
    bus->dispatch<Beta>("E", Beta{});
    EXPECT_EQ(take(), (Log{"a.beta"}));
    // Another name with the same type is another channel.
    bus->dispatch<Alpha>("F", alpha);
    EXPECT_EQ(take(), Log{});

    // Only dispatches leave a key here, not registrations. "F-Alpha" is recorded although nothing
    // listens to it.
    EXPECT_EQ(bus->cachedKeys(), (std::deque<std::string>{"E", "E-Alpha", "E-Beta", "F-Alpha"}));
}

TEST_F(MrEventTest, ATypedHandlerGetsTheDispatchedObjectItself) {
    Alpha* seen = nullptr;
    Listener* a = listener("a");
    // The handler keeps the address of what it receives. A copy made anywhere on the way would
    // have another address and fail the comparison below.
    bus->on<Alpha>("E", EventHandler<Alpha&>(a, 1, [&](Alpha& value) { seen = &value; }));
    Alpha alpha;
    bus->dispatch("E", alpha); // the type is deduced from the value
    EXPECT_EQ(seen, &alpha);
}

TEST_F(MrEventTest, TheToastTextTravelsOnTheObjectChannel) {
    Listener* toast = listener("toast");
    bus->on(GameEvent::TOAST_MSG, toast, &Listener::onToast);
    bus->dispatch(GameEvent::TOAST_MSG); // untyped: not the toast's channel
    // The std::string is spelled out because a bare literal would be stored in the std::any as a
    // const char*, and the handler's cast to std::string would then find nothing.
    bus->dispatch<std::any>(GameEvent::TOAST_MSG, std::string("当前无广告"));
    EXPECT_EQ(take(), (Log{"toast.toast:当前无广告"}));
    EXPECT_EQ(bus->cachedKeys().back(), "TOAST_MSG-Object");
    EXPECT_EQ(MrEvent::channelKey<std::any>(GameEvent::TOAST_MSG), "TOAST_MSG-Object");
}

// Sequences of on/off on one key, then one dispatch.
TEST_F(MrEventTest, RegisterAndRemoveSequences) {
    Listener* a = listener("a");
    Listener* b = listener("b");
    struct Step {
        bool on;
        int handler; // 0: a.onPlain, 1: b.onPlain, 2: a.onOther
    };
    struct Case {
        // The name is also the event name, so every case has a channel of its own and starts
        // without an entry.
        const char* name;
        std::vector<Step> steps;
        Log calls;
        // The first registration creates the entry with the do-nothing handler in it. For on, off,
        // on the count goes 2, 1, 2. An off alone creates nothing and leaves 0.
        size_t listeners; // the do-nothing handler included; 0: no entry was made
    };
    // The order of the expected calls matters. With a, b, a registered and a removed once,
    // dropping the last occurrence leaves a, b, while dropping the first would leave b, a.
    const std::vector<Case> cases = {
        {"on_off_on_calls_once", {{true, 0}, {false, 0}, {true, 0}}, {"a"}, 2},
        {"off_before_any_on_does_nothing", {{false, 0}}, {}, 0},
        {"off_before_on_then_on", {{false, 0}, {true, 0}}, {"a"}, 2},
        {"off_of_another_function_of_the_owner", {{true, 0}, {true, 1}, {false, 2}}, {"a", "b"}, 3},
        {"off_of_the_function_for_another_owner", {{true, 0}, {false, 1}}, {"a"}, 2},
        {"the_same_handler_twice_is_called_twice", {{true, 0}, {true, 0}}, {"a", "a"}, 3},
        {"off_takes_one_of_two", {{true, 0}, {true, 0}, {false, 0}}, {"a"}, 2},
        {"off_takes_the_last_occurrence", {{true, 0}, {true, 1}, {true, 0}, {false, 0}}, {"a", "b"}, 3},
        {"calls_in_registration_order", {{true, 2}, {true, 1}, {true, 0}}, {"a.other", "b", "a"}, 4},
        {"everything_removed_leaves_the_entry", {{true, 0}, {true, 1}, {false, 1}, {false, 0}}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& s : c.steps) {
            Listener* owner = s.handler == 1 ? b : a;
            auto fn = s.handler == 2 ? &Listener::onOther : &Listener::onPlain;
            if (s.on)
                bus->on(c.name, owner, fn);
            else
                bus->off(c.name, owner, fn);
        }
        bus->dispatch(c.name);
        EXPECT_EQ(take(), c.calls);
        // Read after the dispatch, so the cases expecting 0 also show that dispatching to an
        // unknown name makes no entry.
        EXPECT_EQ(bus->listenerCount(c.name), c.listeners);
    }
}

TEST_F(MrEventTest, TypedOffUsesTheSameIdentityAsUntyped) {
    Listener* a = listener("a");
    Alpha alpha{1};
    bus->on("E", a, &Listener::onAlpha);
    // Registered twice on purpose: the two removals on other channels must leave both calls, and
    // the later removal on the right channel must take away just one.
    bus->on("E", a, &Listener::onAlpha);
    bus->off("E", a, &Listener::onPlain); // the untyped channel: nothing to remove there
    bus->off<Beta>("E", a, &Listener::onBeta);
    bus->dispatch<Alpha>("E", alpha);
    EXPECT_EQ(take(), (Log{"a.alpha1", "a.alpha1"}));
    bus->off<Alpha>("E", a, &Listener::onAlpha);
    bus->dispatch<Alpha>("E", alpha);
    EXPECT_EQ(take(), (Log{"a.alpha1"}));
}

TEST_F(MrEventTest, LambdasAndFreeFunctionsAreKnownByOwnerAndIdOrByTheFunction) {
    Listener* a = listener("a");
    Listener* b = listener("b");
    // Lambdas cannot be compared, so the owner and the id together identify them. The three
    // handlers differ in one part or the other: a1 and a2 share the owner, a1 and b1 share the id.
    // Removing owner a with id 1 must leave both others.
    bus->on("E", EventHandler<>(a, 1, [&] { log.push_back("a1"); }));
    bus->on("E", EventHandler<>(a, 2, [&] { log.push_back("a2"); }));
    bus->on("E", EventHandler<>(b, 1, [&] { log.push_back("b1"); }));
    // Without an owner or id, the function pointer itself is the identity, so a second handler
    // built from the same function can remove it.
    bus->on("E", EventHandler<>(&freeHandler));
    // Same owner and id: removed, whatever the lambda's body.
    bus->off("E", EventHandler<>(a, 1, [] {}));
    bus->off("E", EventHandler<>(&freeHandler));
    bus->dispatch("E");
    EXPECT_EQ(take(), (Log{"a2", "b1"}));
    EXPECT_TRUE(freeLog.empty());
}

// Handlers follow the changing one in the list, so that a change made in place would show.
TEST_F(MrEventTest, AHandlerRegisteredDuringADispatchRunsFromTheNextOne) {
    Listener* a = listener("a");
    Listener* b = listener("b");
    Listener* c = listener("c");
    // Captured by reference, so it holds across dispatches and "late" is registered once. Without
    // it the second dispatch would add another copy.
    bool registered = false;
    bus->on("E", EventHandler<>(a, 1, [&] {
                log.push_back("registrar");
                if (!registered) {
                    registered = true;
                    bus->on("E", EventHandler<>(a, 2, [&] { log.push_back("late"); }));
                }
            }));
    bus->on("E", b, &Listener::onPlain);
    bus->on("E", c, &Listener::onPlain);
    bus->dispatch("E");
    EXPECT_EQ(take(), (Log{"registrar", "b", "c"}));
    bus->dispatch("E");
    EXPECT_EQ(take(), (Log{"registrar", "b", "c", "late"}));
}

TEST_F(MrEventTest, AHandlerRemovedDuringADispatchStillRunsThisTime) {
    Listener* a = listener("a");
    Listener* b = listener("b");
    Listener* c = listener("c");
    bus->on("E", EventHandler<>(a, 1, [&] {
                log.push_back("remover");
                // The handler for b is still ahead in the running dispatch. It is called this time
                // and is gone from the next one, as is the remover itself, which leaves only c.
                bus->off("E", b, &Listener::onPlain);
                bus->off("E", EventHandler<>(a, 1, [] {})); // itself
            }));
    bus->on("E", b, &Listener::onPlain);
    bus->on("E", c, &Listener::onPlain);
    bus->dispatch("E");
    EXPECT_EQ(take(), (Log{"remover", "b", "c"}));
    bus->dispatch("E");
    EXPECT_EQ(take(), (Log{"c"}));
}

TEST_F(MrEventTest, ADispatchBegunInsideAHandlerSeesTheHandlersRegisteredBeforeIt) {
    Listener* a = listener("a");
    int depth = 0;
    bus->on("E", EventHandler<>(a, 1, [&] {
                log.push_back("outer" + std::to_string(depth));
                // The value is tested before it is raised. The outer call sees 0, registers and
                // dispatches. The inner call sees 1 and does neither, which ends the recursion
                // after one level.
                if (depth++ == 0) {
                    bus->on("E", EventHandler<>(a, 2, [&] { log.push_back("added"); }));
                    bus->dispatch("E");
                }
            }));
    bus->dispatch("E");
    // The inner dispatch began after the registration; the outer one did not see it.
    EXPECT_EQ(take(), (Log{"outer0", "outer1", "added"}));
}

TEST_F(MrEventTest, AnOwnerFreedWithoutRemovingItsHandlersIsSkipped) {
    Listener* gone = listener("gone");
    Listener* stays = listener("stays");
    bus->on("E", gone, &Listener::onPlain);
    // A second handler of the same owner, built from a lambda. Its body does not touch the owner,
    // so it shows that the bus itself checks whether the owner is alive.
    bus->on("E", EventHandler<>(gone, 1, [&] { log.push_back("gone.lambda"); }));
    bus->on("E", stays, &Listener::onPlain);

    gone->node()->destroy();
    bus->dispatch("E"); // destruction waits for the end of the frame: still called
    EXPECT_EQ(take(), (Log{"gone", "gone.lambda", "stays"}));
    frames(1);
    bus->dispatch("E");
    EXPECT_EQ(take(), (Log{"stays"}));
    // The next registration drops the dead handlers: do-nothing, stays, and the new one.
    bus->on("E", stays, &Listener::onOther);
    // Before this registration the list held four: do-nothing, the two handlers of the freed
    // owner, and stays. Two are dropped and one is added.
    EXPECT_EQ(bus->listenerCount("E"), 3u);
}

TEST_F(MrEventTest, TheHistoryKeepsTheLastElevenKeysAndRecordsNamesNobodyListensTo) {
    // Twelve keys, K0 to K11, are one more than the history keeps, so K0 falls out and K1 becomes
    // the oldest.
    for (int i = 0; i < 12; ++i) bus->dispatch("K" + std::to_string(i));
    std::deque<std::string> expected;
    for (int i = 1; i < 12; ++i) expected.push_back("K" + std::to_string(i));
    EXPECT_EQ(bus->cachedKeys(), expected);

    bus->dispatch("NOBODY");
    EXPECT_EQ(bus->cachedKeys().back(), "NOBODY");
    EXPECT_EQ(bus->cachedKeys().size(), MrEvent::CACHED_KEY_LIMIT);
    // The name is in the history, but the dispatch made no listener entry for it.
    EXPECT_EQ(bus->listenerCount("NOBODY"), 0u);
}

TEST_F(MrEventTest, TheBusAndItsHandlersSurviveASceneLoad) {
    world().registerScene("next", [](engine::Scene&) {});
    engine::Node* node = world().createNode("screen");
    // This node outlives the load and the level listener's node does not. Both are registered on
    // the same key, so the dispatch after the load shows that the surviving handler is called and
    // the one with a freed owner is skipped.
    node->dontDestroyOnLoad();
    Listener* screen = node->addComponent<Listener>("screen", &log);
    Listener* level = listener("level");
    bus->on(GameEvent::LEVEL_RESTART, screen, &Listener::onPlain);
    bus->on(GameEvent::LEVEL_RESTART, level, &Listener::onPlain);
    world().loadScene("next");
    frames(1);
    EXPECT_EQ(MrEvent::GetInstance(), bus);
    bus->dispatch(GameEvent::LEVEL_RESTART);
    EXPECT_EQ(take(), (Log{"screen"}));
}

} // namespace

namespace {

TEST_F(MrEventTest, TheDispatchObserverHearsEveryChannelKeyInOrder) {
    std::vector<std::string> heard;
    // The observer is static and holds a reference to a local vector, so it has to be taken off
    // before the test ends. Otherwise a dispatch in a later test would write to a vector that no
    // longer exists.
    MrEvent::setDispatchObserver([&](const std::string& key) { heard.push_back(key); });
    bus->dispatch("LEVEL_RESTART");
    bus->dispatch<std::any>(GameEvent::TOAST_MSG, std::string("x"));
    MrEvent::setDispatchObserver({});
    // Comes after the observer is removed, so this key must be absent from what was heard.
    bus->dispatch("LEVEL_FINISH");
    EXPECT_EQ(heard, (std::vector<std::string>{"LEVEL_RESTART", "TOAST_MSG-Object"}));
}

TEST_F(MrEventTest, TheDispatchObserverHearsADispatchBeforeTheOnesItsHandlersMake) {
    std::vector<std::string> heard;
    // Kept in a variable so that the same handler can be passed to off at the end. It dispatches
    // from inside the first dispatch. If the observer were told only after the handlers had run,
    // "LEVEL_CONTINUE" would be heard before "HAMMER_END".
    EventHandler<> onEnd(listener("level"), 1, [&] { bus->dispatch("LEVEL_CONTINUE"); });
    bus->on("HAMMER_END", onEnd);
    MrEvent::setDispatchObserver([&](const std::string& key) { heard.push_back(key); });
    bus->dispatch("HAMMER_END");
    MrEvent::setDispatchObserver({});
    bus->off("HAMMER_END", onEnd);
    EXPECT_EQ(heard, (std::vector<std::string>{"HAMMER_END", "LEVEL_CONTINUE"}));
}

} // namespace
