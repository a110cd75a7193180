// The registry's snapshot and restore, which the test programs use to give each test the
// registry as the program started with it.
#include "engine/ui/ComponentRegistry.h"

#include <gtest/gtest.h>

#include "engine/scene/Component.h"
#include "engine/ui/TypeBuilder.h"

namespace {

using engine::ComponentRegistry;

// Slow and Fast differ in their one property's name, so looking up "speed" or "pace" on an entry
// tells which type it describes.
struct Slow : engine::Component {
    float speed = 1;
    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        t.prop("speed", &Slow::speed);
    }
};
struct Fast : engine::Component {
    float pace = 2;
    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        t.prop("pace", &Fast::pace);
    }
};

TEST(ComponentRegistryTest, RestoringASnapshotDropsLaterNamesAndGivesReRegisteredNamesTheirEarlierType) {
    ComponentRegistry registry;
    registry.add<Slow>("Mover");
    const engine::ComponentType* mover = registry.find("Mover");
    const ComponentRegistry::Snapshot before = registry.snapshot();

    // One name the snapshot holds, now given another type, and one it lacks: restore() has to
    // treat the two differently.
    registry.add<Fast>("Mover");
    registry.add<Fast>("Runner");
    // Without this check, the "Mover" expectations below could pass with nothing for restore() to
    // undo.
    ASSERT_NE(registry.find("Mover")->property("pace"), nullptr);

    registry.restore(before);
    EXPECT_EQ(registry.find("Runner"), nullptr) << "registered after the snapshot";
    ASSERT_EQ(registry.find("Mover"), mover) << "the same entry, so pointers to it stay valid";
    // Read through the pointer found before the snapshot, so the entry's contents must have been
    // put back in place.
    EXPECT_EQ(mover->type, std::type_index(typeid(Slow)));
    EXPECT_NE(mover->property("speed"), nullptr);
    EXPECT_EQ(mover->property("pace"), nullptr);
    const Slow slow;
    const Fast fast;
    // The lookup from object to type must be rolled back too, though Fast had been added under two
    // names.
    EXPECT_EQ(registry.typeOf(slow), mover);
    EXPECT_EQ(registry.typeOf(fast), nullptr) << "Fast was registered only after the snapshot";
}

} // namespace
