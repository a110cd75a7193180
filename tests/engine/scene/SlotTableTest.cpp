// SlotTable: an id reads empty once released, also after its slot went to a new target; ids
// survive the table growing; a slot at its last generation retires instead of wrapping around.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/scene/SlotTable.h"

namespace {

using engine::SlotId;
using engine::SlotTable;

int targets[3];

TEST(SlotTable, AReleasedIdReadsEmptyAlsoAfterItsSlotWentToANewTarget) {
    SlotTable table;
    const SlotId first = table.acquire(&targets[0]);
    const SlotId copy = first;
    table.release(first);
    EXPECT_EQ(table.resolve(copy), nullptr);

    const SlotId second = table.acquire(&targets[1]);
    ASSERT_EQ(second.index, first.index) << "the freed slot is the one reused";
    EXPECT_EQ(table.resolve(copy), nullptr);
    EXPECT_EQ(table.resolve(second), &targets[1]);
    // Releasing the old id once more must not end the new occupant.
    table.release(copy);
    EXPECT_EQ(table.resolve(second), &targets[1]);
    EXPECT_EQ(table.liveCount(), 1u);
    EXPECT_EQ(table.slotCount(), 1u);
}

TEST(SlotTable, IdsKeepResolvingWhileTheTableGrowsAndTheEmptyIdNeverDoes) {
    SlotTable table;
    std::vector<int> many(5000);
    std::vector<SlotId> ids;
    for (int& target : many) ids.push_back(table.acquire(&target));
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_FALSE(ids[i].empty());
        ASSERT_EQ(table.resolve(ids[i]), &many[i]) << i;
    }
    for (size_t i = 0; i < ids.size(); i += 2) table.release(ids[i]);
    table.release(SlotId{});
    // The freed half is reused before the table grows again.
    std::vector<int> more(ids.size() / 2);
    for (int& target : more) ASSERT_FALSE(table.acquire(&target).empty());
    EXPECT_EQ(table.slotCount(), many.size());
    EXPECT_EQ(table.liveCount(), many.size());
    for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(table.resolve(ids[i]), i % 2 ? &many[i] : nullptr) << i;
    EXPECT_EQ(table.resolve(SlotId{}), nullptr);
    EXPECT_FALSE(table.alive(SlotId{}));
    // What an event handler without an Object owner keeps: alive, with nothing behind it.
    EXPECT_TRUE(table.alive(SlotId::ALWAYS));
    EXPECT_EQ(table.resolve(SlotId::ALWAYS), nullptr);
}

TEST(SlotTable, ASlotAtItsLastGenerationRetiresInsteadOfWrapping) {
    constexpr uint32_t LAST = SlotTable::LAST_GENERATION;
    SlotTable table(LAST - 2);
    const SlotId first = table.acquire(&targets[0]);
    table.release(first);
    const SlotId last = table.acquire(&targets[1]);
    ASSERT_EQ(last.index, first.index);
    ASSERT_EQ(last.generation, LAST - 1);
    table.release(last);
    EXPECT_EQ(table.retiredCount(), 1u);

    // The next target gets a new slot; nothing the retired one ever held, nor the generation a
    // wrap would have given, answers again.
    const SlotId next = table.acquire(&targets[2]);
    EXPECT_NE(next.index, first.index);
    EXPECT_EQ(table.resolve(next), &targets[2]);
    for (const SlotId old : {first, last, SlotId{first.index, 0}}) {
        EXPECT_EQ(table.resolve(old), nullptr);
        EXPECT_FALSE(table.alive(old));
    }
    table.release(last);
    EXPECT_EQ(table.retiredCount(), 1u);
    EXPECT_EQ(table.liveCount(), 1u);
}

} // namespace
