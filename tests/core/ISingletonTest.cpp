// Singleton slots: who is the instance, what GetInstance creates, and what survives a scene load.
#include <string>

#include "core/AlivedObject.h"
#include "core/IAliveSingleton.h"
#include "core/ISingleton.h"
#include "core/SingletonInstance.h"
#include "support/TestEngine.h"

namespace {

// Scene-bound, and handling its own creation and destruction like the level controller.
class Controller : public ISingleton<Controller> {
public:
    // The override hides the base version, so it has to call it by hand. The counter goes up after
    // the base has run, and onDestroy below keeps the same order.
    void awake() override {
        ISingleton<Controller>::awake();
        ++awakeCount;
    }
    void onDestroy() override {
        ISingleton<Controller>::onDestroy();
        ++destroyCount;
    }
    // Looks at the slot itself. Asking GetInstance would fill an empty slot, so a test could never
    // see it empty that way.
    static bool slotFilled() { return static_cast<bool>(_instance); }
    // Static, so the counts can still be read after the controllers they counted are freed. They
    // also carry over from test to test in one process, which is why the SingletonTest constructor
    // sets them back to zero.
    static inline int awakeCount = 0;
    static inline int destroyCount = 0;
    // A mark to tell instances apart: a test writes a number here, and a 0 read later means a
    // newly made object.
    int value = 0;
};

// Persistent, like the managers.
class Manager : public IAliveSingleton<Manager> {
public:
    static bool slotFilled() { return static_cast<bool>(_instance); }
    int value = 0;
};

} // namespace

// An explicit instantiation must stand in a namespace that encloses the template, so the anonymous
// namespace is closed before these two lines and opened again after them. The persistent flavour
// is instantiated through ISingleton as well, because CreateInstance is named as a member of that
// base.
template Controller* ISingleton<Controller>::CreateInstance();
template Manager* ISingleton<Manager>::CreateInstance();

namespace {

// Top-level nodes of that name in every loaded scene.
int rootsNamed(engine::World& world, const std::string& name) {
    // The persistent scene is counted too, as the tests expect to find the Manager node here.
    // Nodes already marked for destruction are left out, since they live on until the end of the
    // frame and would make the count too high.
    int count = 0;
    for (engine::Scene* scene : world.scenes())
        for (engine::Node* root : scene->roots())
            if (root->name() == name && !root->isDestroying()) ++count;
    return count;
}

class SingletonTest : public testing_support::TestEngine {
protected:
    SingletonTest() {
        Controller::awakeCount = 0;
        Controller::destroyCount = 0;
    }
};

// The slot rules are the same for both flavours.
template <class T>
class SingletonSlotTest : public SingletonTest {};
using Flavours = ::testing::Types<Controller, Manager>;
// Each TYPED_TEST below runs once with Controller and once with Manager as TypeParam. The
// fixture's base depends on that type, so inherited members need "this->" and the member template
// call needs "->template".
TYPED_TEST_SUITE(SingletonSlotTest, Flavours);

TYPED_TEST(SingletonSlotTest, TheComponentCreatedLastIsTheInstanceAndTheEarlierOneStaysAsItWas) {
    auto* first = this->world().createNode("first")->template addComponent<TypeParam>();
    auto* second = this->world().createNode("second")->template addComponent<TypeParam>();
    EXPECT_EQ(TypeParam::GetInstance(), second);
    EXPECT_TRUE(first->enabled());
    EXPECT_FALSE(first->isDestroying());

    // The slot belongs to the second component by now. The destruction of the first must not empty
    // it, or the next GetInstance would make a third object.
    first->node()->destroy();
    this->frames(1);
    EXPECT_EQ(TypeParam::GetInstance(), second);
    // No node was made for the class: the slot was never empty.
    EXPECT_EQ(rootsNamed(this->world(), shortTypeName(typeid(TypeParam))), 0);
}

TYPED_TEST(SingletonSlotTest, DestroyingTheInstanceEmptiesTheSlotOnceItIsFreed) {
    // A handle turns false when its object is freed, so it can be checked after the frame, where a
    // raw pointer would dangle.
    engine::Handle<TypeParam> old(this->world().createNode("placed")->template addComponent<TypeParam>());
    old->value = 5;
    old->node()->destroy();
    // Still usable until the end of the frame, so still the instance.
    EXPECT_EQ(TypeParam::GetInstance(), old.get());
    this->frames(1);
    EXPECT_FALSE(old);
    EXPECT_FALSE(TypeParam::slotFilled());

    TypeParam* fresh = TypeParam::GetInstance();
    ASSERT_NE(fresh, nullptr);
    // The freed instance held 5, so 0 shows that this is a new object and not the old one handed
    // out again.
    EXPECT_EQ(fresh->value, 0);
    EXPECT_EQ(fresh->node()->name(), shortTypeName(typeid(TypeParam)));
}

TYPED_TEST(SingletonSlotTest, GetInstanceMakesExactlyOneTopLevelNodeNamedAfterTheClass) {
    EXPECT_EQ(TypeParam::PeekInstance(), nullptr); // peeking makes nothing
    EXPECT_EQ(rootsNamed(this->world(), shortTypeName(typeid(TypeParam))), 0);
    TypeParam* made = TypeParam::GetInstance();
    EXPECT_EQ(TypeParam::PeekInstance(), made);
    ASSERT_NE(made, nullptr);
    // Repeated calls must find the filled slot. If one of them created again, the pointer would
    // differ and the root count below would be 2.
    EXPECT_EQ(TypeParam::GetInstance(), made);
    EXPECT_EQ(TypeParam::GetInstance(), made);
    const std::string name = shortTypeName(typeid(TypeParam));
    // The other checks compare against shortTypeName itself, so they would still agree if it
    // returned a wrong text. This one pins the plain class name, without the namespace around it.
    EXPECT_TRUE(name == "Controller" || name == "Manager") << name;
    EXPECT_EQ(made->node()->name(), name);
    EXPECT_EQ(made->node()->parent(), nullptr);
    EXPECT_EQ(rootsNamed(this->world(), name), 1);
    EXPECT_EQ(made->node()->componentCount(), 1u);
}

TEST_F(SingletonTest, ASceneBoundInstanceIsMadeInTheCurrentSceneAndAPersistentOneInThePersistentScene) {
    EXPECT_EQ(Controller::GetInstance()->node()->scene(), &world().currentScene());
    EXPECT_EQ(Manager::GetInstance()->node()->scene(), &world().persistentScene());
}

TEST_F(SingletonTest, APersistentSingletonOnAChildNodeTakesItToTheTopLevelOfThePersistentScene) {
    engine::Node* parent = world().createNode("panel");
    engine::Node* child = parent->createChild("bus");
    // The inner node shows that the whole subtree moves with the child and that the former parent
    // is left with no children.
    child->createChild("inner");
    Manager* manager = child->addComponent<Manager>();
    EXPECT_EQ(Manager::GetInstance(), manager);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->scene(), &world().persistentScene());
    EXPECT_EQ(child->find("inner")->scene(), &world().persistentScene());
    EXPECT_EQ(parent->childCount(), 0u);
}

class SceneLoadTest : public SingletonTest {
protected:
    SceneLoadTest() {
        // Runs at every load of the level, so each load places a new controller. The 3 tells a
        // placed controller from one made by GetInstance, which starts at 0.
        world().registerScene("level", [](engine::Scene&) {
            engine::World* w = engine::World::current();
            w->createNode("SceneLevel")->addComponent<Controller>()->value = 3;
            engine::Node* keep = w->createNode("keep");
            keep->addComponent<AlivedObject>();
            keep->createChild("payload");
            w->createNode("scenery");
        });
        // Has no controller of its own, so a GetInstance in this scene has to create one.
        world().registerScene("other", [](engine::Scene&) { engine::World::current()->createNode("ground"); });
    }
};

TEST_F(SceneLoadTest, PersistentManagersKeepTheirStateAndTheSceneBoundControllerGoesWithItsScene) {
    world().loadSceneNow("level");
    Manager* manager = Manager::GetInstance();
    manager->value = 7;
    engine::Handle<Controller> controller(Controller::GetInstance());
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->value, 3);

    // Unlike loadSceneNow, this load is finished by a frame, so the checks wait until it reports
    // done.
    auto load = world().loadScene("other");
    frames(1);
    ASSERT_TRUE(load->done);

    EXPECT_EQ(Manager::GetInstance(), manager);
    EXPECT_EQ(manager->value, 7);
    EXPECT_EQ(rootsNamed(world(), "Manager"), 1);
    EXPECT_FALSE(controller);
    EXPECT_EQ(Controller::destroyCount, 1);
    EXPECT_FALSE(Controller::slotFilled());
    EXPECT_EQ(world().findRoot("scenery"), nullptr);
    // The node marked by AlivedObject came along with its subtree.
    engine::Node* keep = world().findRoot("keep");
    ASSERT_NE(keep, nullptr);
    EXPECT_NE(keep->find("payload"), nullptr);

    // A GetInstance now makes a new, empty controller in the new scene.
    Controller* fresh = Controller::GetInstance();
    EXPECT_EQ(fresh->value, 0);
    EXPECT_EQ(fresh->node()->name(), "Controller");
    EXPECT_EQ(fresh->node()->scene(), &world().currentScene());
    EXPECT_EQ(world().currentScene().name(), "other");
    // One awake for the controller placed in the level and one for the fresh one made here.
    EXPECT_EQ(Controller::awakeCount, 2);
}

TEST_F(SceneLoadTest, AManagerFirstAskedForInASceneAboutToBeReplacedSurvivesTheReplacement) {
    world().loadSceneNow("level");
    Manager::GetInstance()->value = 1;
    Controller::GetInstance(); // the placed one
    world().loadSceneNow("other");
    world().loadSceneNow("level");
    EXPECT_EQ(Manager::GetInstance()->value, 1);
    EXPECT_EQ(rootsNamed(world(), "Manager"), 1);
    // Each load of the level scene brought its own controller; only the current one is left.
    EXPECT_EQ(rootsNamed(world(), "SceneLevel"), 1);
    EXPECT_EQ(Controller::GetInstance()->node()->name(), "SceneLevel");
    // Two controllers were placed, but only the first has been destroyed, together with the first
    // level scene. The second belongs to the scene that is still loaded.
    EXPECT_EQ(Controller::destroyCount, 1);
}

} // namespace
