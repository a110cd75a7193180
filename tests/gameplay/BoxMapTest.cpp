// BoxMap: exact keys, insertion order through removals, clearing and reuse.
#include <gtest/gtest.h>

#include <random>
#include <algorithm>
#include <vector>

#include "gameplay/BoxMap.h"

namespace {

// Stand-in box addresses: the map never looks at what they point to.
BuildingBox* fake(size_t i) { return reinterpret_cast<BuildingBox*>(static_cast<uintptr_t>(0x1000 + 16 * i)); }

} // namespace

TEST(BoxMapTest, BehavesLikeAnOrderedListOfUniqueKeysUnderRandomChanges) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coord(-6, 6);
    BoxMap map;
    // The model: entries in insertion order.
    std::vector<std::pair<glm::vec3, BuildingBox*>> model;
    // The place in insertion order each key was added at since the last clear: the hint a
    // caller would give, right until the map compacts itself, stale after.
    std::vector<std::pair<glm::vec3, size_t>> addedAt;
    size_t adds = 0;
    for (int step = 0; step < 30000; ++step) {
        const glm::vec3 k(coord(random), coord(random), coord(random));
        auto it = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == k; });
        const int op = static_cast<int>(random() % 12);
        if (op < 6) {
            BuildingBox* box = fake(static_cast<size_t>(step));
            EXPECT_EQ(map.add(k, box), it == model.end());
            if (it == model.end()) {
                model.emplace_back(k, box);
                addedAt.emplace_back(k, adds++);
            }
        } else if (op < 9) {
            EXPECT_EQ(map.remove(k), it != model.end());
            if (it != model.end()) model.erase(it);
        } else if (op < 11) {
            // Removal with a hint: the key's own place, another key's, or none at all.
            size_t hint = static_cast<size_t>(random() % (adds + 2));
            if (op == 9)
                for (auto e = addedAt.rbegin(); e != addedAt.rend(); ++e)
                    if (e->first == k) {
                        hint = e->second;
                        break;
                    }
            EXPECT_EQ(map.remove(k, hint), it != model.end());
            if (it != model.end()) model.erase(it);
        }
        if (step % 997 == 996) {
            map.clear();
            model.clear();
            addedAt.clear();
            adds = 0;
            it = model.end();
        }
        ASSERT_EQ(map.size(), model.size());
        auto now = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == k; });
        EXPECT_EQ(map.get(k), now == model.end() ? nullptr : now->second);
        EXPECT_EQ(map.contains(k), now != model.end());
        if (step % 500 == 0) {
            std::vector<std::pair<glm::vec3, BuildingBox*>> seen;
            map.forEach([&](const glm::vec3& key, BuildingBox* box) { seen.emplace_back(key, box); });
            ASSERT_EQ(seen, model);
            std::vector<BuildingBox*> values;
            for (const auto& e : model) values.push_back(e.second);
            EXPECT_EQ(map.values(), values);
        }
    }
}

TEST(BoxMapTest, KeysCompareExactlyAndZeroMatchesMinusZero) {
    BoxMap map;
    EXPECT_TRUE(map.add({0.0f, 1.0f, 2.0f}, fake(1)));
    EXPECT_FALSE(map.add({-0.0f, 1.0f, 2.0f}, fake(2)));
    EXPECT_EQ(map.get({-0.0f, 1.0f, 2.0f}), fake(1));
    EXPECT_EQ(map.get({0.0f, 1.0f, 2.0001f}), nullptr);
    EXPECT_TRUE(map.add({0.5f, 1.0f, 2.0f}, fake(3)));
    EXPECT_EQ(map.size(), 2u);
}

TEST(BoxMapTest, AMapClearedOverAndOverStaysCorrect) {
    // The collapse clears one group map per grounded part; a large part first leaves a large table.
    BoxMap map;
    for (int i = 0; i < 5000; ++i) map.add(glm::vec3(i, 0, 0), fake(static_cast<size_t>(i)));
    for (int round = 0; round < 200; ++round) {
        map.clear();
        ASSERT_TRUE(map.empty());
        for (int i = 0; i < 7; ++i) ASSERT_TRUE(map.add(glm::vec3(round, i, 0), fake(static_cast<size_t>(i))));
        for (int i = 0; i < 7; ++i) ASSERT_EQ(map.get(glm::vec3(round, i, 0)), fake(static_cast<size_t>(i)));
        ASSERT_EQ(map.get(glm::vec3(round - 1, 0, 0)), nullptr);
    }
}
