// Handle<T>: every copy reads empty once its target is freed, also after the target's slot went
// to a new object, whatever type the handle was converted to.
#include <memory>
#include <set>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

using engine::Component;
using engine::Handle;
using engine::Node;
using engine::Object;

class Marker : public Component {};

// Handles are kept by the thousand (box lists, pools, event lists): their size is part of the
// design, an id and nothing else.
static_assert(sizeof(Handle<Node>) == 8);

TEST(Handle, AHandleToAFreedObjectReadsEmptyAlsoOnceItsSlotWentToANewObject) {
    auto first = std::make_unique<Object>("first");
    Handle<Object> handle(first.get());
    const Handle<Object> copy = handle;
    first.reset();
    EXPECT_FALSE(handle);
    EXPECT_EQ(copy.get(), nullptr);

    auto second = std::make_unique<Object>("second");
    ASSERT_EQ(second->id().index, handle.id().index) << "the freed slot is the one reused";
    EXPECT_FALSE(handle);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_TRUE(second->isAlive());
    EXPECT_EQ(Handle<Object>(second.get()).get(), second.get());
    // A dead handle is equal to an empty one, never to the slot's new object.
    EXPECT_TRUE(handle == Handle<Object>());
    EXPECT_FALSE(handle == Handle<Object>(second.get()));
    EXPECT_FALSE(handle == second.get());
}

class HandleTest : public testing_support::TestEngine {};

TEST_F(HandleTest, CopiesAndConversionsMadeBeforeADestroyReadEmptyOnceTheFrameEnds) {
    Node* node = world().createNode("n");
    Marker* marker = node->addComponent<Marker>();
    const Handle<Node> nodeHandle(node);
    const Handle<Marker> markerHandle(marker);
    const Handle<Component> asComponent = markerHandle;
    const Handle<Object> asObject = markerHandle;
    const std::vector<Handle<Marker>> copies(3, markerHandle);
    EXPECT_EQ(asComponent.get(), marker);
    EXPECT_EQ(asObject.get(), static_cast<Object*>(marker));

    node->destroy();
    EXPECT_EQ(markerHandle.get(), marker) << "usable until the end of the frame";
    frames(1);
    auto allEmpty = [&] {
        bool empty = !nodeHandle && !markerHandle && !asComponent && !asObject;
        for (const Handle<Marker>& h : copies) empty = empty && h.get() == nullptr;
        return empty;
    };
    EXPECT_TRUE(allEmpty());

    // The next two objects made take the two freed slots; no old handle reaches them.
    Node* next = world().createNode("next");
    Marker* nextMarker = next->addComponent<Marker>();
    ASSERT_EQ((std::set<uint32_t>{next->id().index, nextMarker->id().index}),
              (std::set<uint32_t>{nodeHandle.id().index, markerHandle.id().index}));
    EXPECT_TRUE(allEmpty());
    EXPECT_EQ(Handle<Marker>(nextMarker).get(), nextMarker);
}

} // namespace
