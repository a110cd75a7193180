/*
 * These tests pin down how level map bytes are read and how the helpers around the parsed messages
 * behave. Most build a message or raw wire bytes with the small helpers at the top, pass them
 * through parseLevelMap, and then check the resulting LevelMap. Others skip the bytes and look at
 * the schema's descriptors directly, or call the path helpers on messages built in place. The
 * tests share no message objects, but the material test seeds the engine's random generator before
 * it counts draws.
 */
#include "data/LevelMapExtension.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <google/protobuf/descriptor.h>

#include "engine/time/Random.h"

namespace {

using google::protobuf::FieldDescriptor;

// Serializes through a string because that is what protobuf writes into, then copies the
// characters into the byte vector that parseLevelMap is given. The check is an EXPECT because a
// fatal ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> bytesOf(const google::protobuf::Message& message) {
    std::string wire;
    EXPECT_TRUE(message.SerializeToString(&wire));
    return {wire.begin(), wire.end()};
}

// Writes a base-128 varint, low seven bits first, with the top bit of each byte saying that more
// follow. The cast keeps the low eight bits, so 300 gives 0xAC, then 300 >> 7 = 2 gives 0x02. A
// value of 0 skips the loop and still writes one byte, which the format needs.
void appendVarint(std::vector<uint8_t>& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

// A field as the wire carries it, for fields this schema does not have.
void appendVarintField(std::vector<uint8_t>& out, uint32_t number, uint64_t value) {
    // A tag is the field number shifted left by three with the wire type in the low bits, and 0
    // means varint. Field 99 gives 792, written as 0x98 0x06. Widening to 64 bits first keeps the
    // shift from dropping high bits.
    appendVarint(out, uint64_t{number} << 3);
    appendVarint(out, value);
}
void appendBytesField(std::vector<uint8_t>& out, uint32_t number, const std::vector<uint8_t>& payload) {
    // Wire type 2 marks a length-delimited value, used alike for strings, bytes and nested
    // messages, so the payload may itself be a serialized message. Field 1 gives the tag 0x0A.
    appendVarint(out, (uint64_t{number} << 3) | 2);
    appendVarint(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
}

// The model name serves as a label: it tells records with equal numbers apart after sorting.
ProtoLevel levelNumbered(int32_t number, const std::string& model) {
    ProtoLevel level;
    level.set_level(number);
    level.set_modelname(model);
    return level;
}

TEST(LevelMapTest, LevelsStoredOutOfOrderArePlayedInAscendingOrder) {
    LevelMap map;
    for (auto [number, model] : std::vector<std::pair<int32_t, std::string>>{
             {3, "c"}, {1, "a"}, {2, "b"}, {INT32_MAX, "last"}, {INT32_MIN, "first"}, {2, "b-again"}}) {
        *map.add_levels() = levelNumbered(number, model);
    }
    LevelMap parsed;
    // Going through bytes checks the order on records as they come out of a file. The check is
    // fatal because everything below reads the parsed map.
    ASSERT_TRUE(parseLevelMap(bytesOf(map), parsed));

    // The names are collected instead of the numbers, since the two levels numbered 2 could swap
    // without the numbers showing it.
    std::vector<std::string> order;
    for (const ProtoLevel* level : sortedLevels(parsed)) order.push_back(level->modelname());
    // The extremes would swap places under a comparison by subtraction; equal numbers keep file order.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "a", "b", "b-again", "c", "last"}));
    // The sorted list refers to the parsed records, it does not copy them.
    EXPECT_EQ(sortedLevels(parsed).front(), &parsed.levels(4));
}

// Proto3 does not write a plain field that holds its default, so a reader cannot tell zero from
// absent. The test fixes the values that code using the map will see when a field is missing.
TEST(LevelMapTest, AbsentFieldsReadAsZeroEmptyOrNone) {
    LevelMap map;
    map.add_levels()->set_level(7);
    // An empty record in a repeated field is still written, as a tag and a length of 0. The parsed
    // lists therefore have an element 0 to read, while keyRewards, which gets no record, stays at
    // size 0.
    map.add_hammerpowers();
    map.add_hammergolds();
    LevelMap parsed;
    ASSERT_TRUE(parseLevelMap(bytesOf(map), parsed));

    const ProtoLevel& level = parsed.levels(0);
    EXPECT_EQ(level.level(), 7);
    EXPECT_EQ(level.levelcount(), 0);  // no revive offered
    EXPECT_EQ(level.hammerextra(), 0); // a revive adds no swings
    EXPECT_EQ(level.hammercount(), 0);
    EXPECT_EQ(level.type(), 0);
    EXPECT_EQ(level.modelname(), "");
    EXPECT_EQ(level.modelmats_size(), 0);
    EXPECT_EQ(level.modelhp(), 0.0);
    EXPECT_EQ(level.modelgold(), 0);
    EXPECT_EQ(level.rewadextra(), 0);
    EXPECT_EQ(level.mincount(), 0);
    EXPECT_EQ(level.lackrewarddiamond(), 0);
    EXPECT_EQ(parsed.hammerpowers(0).value(), 0.0);
    EXPECT_EQ(parsed.hammergolds(0).rewardextra(), 0);
    EXPECT_EQ(parsed.hammerskinreward(), 0);
    EXPECT_EQ(parsed.keyrewards_size(), 0);

    LevelMap empty;
    // Zero bytes are a valid proto3 message, so success alone does not prove that a file held any
    // levels.
    EXPECT_TRUE(parseLevelMap({}, empty)) << "an empty file is a LevelMap with nothing in it";
    EXPECT_EQ(empty.levels_size(), 0);
}

TEST(LevelMapTest, UnknownFieldsAreSkippedAndNotKept) {
    ProtoLevel level = levelNumbered(4, "tower");
    level.set_rewadextra(3);
    // Further fields can be appended to a finished message because protobuf puts no end marker
    // after the last one. The additions become part of the level once its bytes are wrapped with
    // their length below.
    std::vector<uint8_t> levelBytes = bytesOf(level);
    appendVarintField(levelBytes, 99, 12345); // a field a newer schema might add
    appendBytesField(levelBytes, 40, {'h', 'i'});

    std::vector<uint8_t> mapBytes;
    // Field 8 goes in ahead of field 1 on purpose: a parser must accept fields in any order.
    appendVarintField(mapBytes, 8, 25);        // hammerSkinReward
    appendBytesField(mapBytes, 1, levelBytes); // levels
    appendBytesField(mapBytes, 77, {1, 2, 3});
    appendVarintField(mapBytes, 1000, 1);

    LevelMap parsed;
    ASSERT_TRUE(parseLevelMap(mapBytes, parsed));
    // Fatal, because the checks below index level 0.
    ASSERT_EQ(parsed.levels_size(), 1);
    EXPECT_EQ(parsed.levels(0).level(), 4);
    EXPECT_EQ(parsed.levels(0).modelname(), "tower");
    EXPECT_EQ(parsed.levels(0).rewadextra(), 3);
    EXPECT_EQ(parsed.hammerskinreward(), 25);
    // Unknown fields are held per message, so an empty set on the map says nothing about its
    // levels. Fields 77 and 1000 were put in the map and 99 and 40 in the level, hence the two
    // checks.
    EXPECT_TRUE(parsed.GetReflection()->GetUnknownFields(parsed).empty());
    EXPECT_TRUE(parsed.levels(0).GetReflection()->GetUnknownFields(parsed.levels(0)).empty());
}

TEST(LevelMapTest, BytesThatAreNotALevelMapDoNotParse) {
    LevelMap map;
    *map.add_levels() = levelNumbered(1, "hut");
    std::vector<uint8_t> truncated = bytesOf(map);
    // The whole map is 9 bytes: a tag, the length 7 and a level of 7 bytes. Dropping the last
    // letter of "hut" leaves 6 bytes where 7 are announced.
    truncated.pop_back();
    // The inputs are 8, 4, 3 and 1 bytes long, so the size printed on failure is enough to
    // identify the case. Keep the lengths distinct when adding one.
    const std::vector<std::vector<uint8_t>> cases = {
        truncated,
        {0xFF, 0xFF, 0xFF, 0xFF}, // a tag that never ends
        {0x0A, 0x10, 0x08},       // levels: length past the end
        {0x07},                   // field 0, an invalid tag
    };
    for (const auto& bytes : cases) {
        // A new map for each case keeps whatever a failed parse left behind out of the next one.
        LevelMap parsed;
        EXPECT_FALSE(parseLevelMap(bytes, parsed)) << "case of " << bytes.size() << " bytes";
    }
}

// The file format is fixed by field numbers and types: a wrong number reads another field's
// value without any error. Each message is compared with its table, field by field.
TEST(LevelMapTest, SchemaHasTheFieldNumbersAndTypesOfTheFileFormat) {
    using T = FieldDescriptor::Type;
    // One expected row of the schema. The name is the spelling in the schema, not the lowercased
    // accessor that C++ code calls.
    struct Field {
        int number;
        std::string name;
        T type;
        bool repeated;
    };
    // The names are compared letter for letter, so spellings such as rewadExtra and diamonndCount
    // have to match the schema as they stand.
    const std::map<std::string, std::vector<Field>> expected = {
        {"LevelMap",
         {{1, "levels", T::TYPE_MESSAGE, true},
          {2, "hammerPowers", T::TYPE_MESSAGE, true},
          {3, "hammerSizes", T::TYPE_MESSAGE, true},
          {4, "hammerGolds", T::TYPE_MESSAGE, true},
          {5, "keyRewards", T::TYPE_MESSAGE, true},
          {6, "hammerSkins", T::TYPE_MESSAGE, true},
          {7, "hammerSkinCosts", T::TYPE_MESSAGE, true},
          {8, "hammerSkinReward", T::TYPE_INT32, false}}},
        {"ProtoLevel",
         {{1, "level", T::TYPE_INT32, false},
          {2, "levelCount", T::TYPE_INT32, false},
          {3, "hammerCount", T::TYPE_INT32, false},
          {4, "type", T::TYPE_INT32, false},
          {5, "modelName", T::TYPE_STRING, false},
          {6, "offsetX", T::TYPE_FLOAT, false},
          {7, "offsetY", T::TYPE_FLOAT, false},
          {8, "offsetZ", T::TYPE_FLOAT, false},
          {9, "rotationY", T::TYPE_FLOAT, false},
          {10, "modelMats", T::TYPE_STRING, true},
          {11, "hammerHeight", T::TYPE_FLOAT, false},
          {12, "hammerSize", T::TYPE_INT32, false},
          {13, "hammerPower", T::TYPE_INT32, false},
          {14, "modelHp", T::TYPE_DOUBLE, false},
          {15, "modelGold", T::TYPE_INT64, false},
          {16, "levelEndGold", T::TYPE_INT64, false},
          {17, "modelMinDiamond", T::TYPE_INT32, false},
          {18, "modelMaxDiamond", T::TYPE_INT32, false},
          {19, "rewadExtra", T::TYPE_INT32, false},
          {20, "hammerExtra", T::TYPE_INT32, false},
          {21, "minCount", T::TYPE_INT32, false},
          {22, "fortune", T::TYPE_MESSAGE, true},
          {23, "lackRewardGold", T::TYPE_INT64, false},
          {24, "lackRewardDiamond", T::TYPE_INT64, false}}},
        {"ProtoFortune",
         {{1, "goldCount", T::TYPE_INT64, false},
          {2, "diamonndCount", T::TYPE_INT64, false},
          {3, "skin", T::TYPE_INT64, false}}},
        {"ProtoHammerPower",
         {{1, "rewardDelay", T::TYPE_FLOAT, false},
          {2, "rewardDuration", T::TYPE_FLOAT, false},
          {3, "cost", T::TYPE_INT64, false},
          {4, "value", T::TYPE_DOUBLE, false}}},
        {"ProtoHammerSize",
         {{1, "rewardDelay", T::TYPE_FLOAT, false},
          {2, "rewardDuration", T::TYPE_FLOAT, false},
          {3, "cost", T::TYPE_INT32, false},
          {4, "value", T::TYPE_FLOAT, false}}},
        {"ProtoHammerGold",
         {{1, "rewardDelay", T::TYPE_FLOAT, false},
          {2, "rewardDuration", T::TYPE_FLOAT, false},
          {3, "cost", T::TYPE_INT32, false},
          {4, "value", T::TYPE_INT32, false},
          {5, "rewardExtra", T::TYPE_INT32, false}}},
        {"ProtoKeyReward",
         {{1, "rewardQuality", T::TYPE_INT32, false},
          {2, "rewardType", T::TYPE_INT32, false},
          {3, "rewardValue", T::TYPE_INT32, false},
          {4, "rewardIcon", T::TYPE_STRING, false}}},
        {"ProtoHammerSkin",
         {{1, "skinId", T::TYPE_INT32, false},
          {2, "skinType", T::TYPE_INT32, false},
          {3, "skinModel", T::TYPE_STRING, false},
          {4, "skinIcon", T::TYPE_STRING, false}}},
        {"ProtoHammerSkinCost", {{1, "diamondCost", T::TYPE_INT32, false}}},
    };
    // Any message leads to the descriptor of the file that declares it, and from there the other
    // messages are looked up by name.
    const google::protobuf::FileDescriptor* file = LevelMap::descriptor()->file();
    EXPECT_EQ(file->package(), "");
    EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO3);
    // The loop below visits just the messages in the table, so this count is what catches one that
    // was added to the schema without a row here.
    EXPECT_EQ(file->message_type_count(), static_cast<int>(expected.size()));
    EXPECT_EQ(file->enum_type_count(), 0);
    EXPECT_EQ(file->dependency_count(), 0);
    for (const auto& [messageName, fields] : expected) {
        const auto* message = file->FindMessageTypeByName(messageName);
        ASSERT_NE(message, nullptr) << messageName;
        // With the count equal and each listed number found, no extra field can go unnoticed.
        EXPECT_EQ(message->field_count(), static_cast<int>(fields.size())) << messageName;
        for (const Field& field : fields) {
            const FieldDescriptor* found = message->FindFieldByNumber(field.number);
            ASSERT_NE(found, nullptr) << messageName << " field " << field.number;
            EXPECT_EQ(found->name(), field.name) << messageName << " field " << field.number;
            EXPECT_EQ(found->type(), field.type) << messageName << "." << field.name;
            EXPECT_EQ(found->is_repeated(), field.repeated) << messageName << "." << field.name;
            // A scalar has presence when it is declared optional or sits in a oneof, and then an
            // explicit zero differs from an absent value. Singular message fields have presence by
            // nature, so they are exempt.
            EXPECT_FALSE(found->has_presence() && !found->is_repeated() && found->type() != T::TYPE_MESSAGE)
                << messageName << "." << field.name << " must be a plain proto3 field";
        }
    }
}

TEST(LevelMapTest, MaterialPathIsEmptyWithoutMaterialsAndDrawsAnewOnEveryRead) {
    ProtoLevel level;
    // Without materials the result is an empty string and not the bare folder "material/", so a
    // caller can test for it.
    EXPECT_EQ(materialPath(level), "");

    level.add_modelmats("brick");
    EXPECT_EQ(materialPath(level), "material/brick");

    level.add_modelmats("stone");
    level.add_modelmats("wood");
    // A fixed seed keeps the counts below from changing between runs.
    engine::Random::seed(7);
    std::map<std::string, int> seen;
    // Three materials over 300 draws give about 100 each. The floor of 60 leaves wide room for
    // chance but would fail a draw that strongly favours one entry.
    for (int i = 0; i < 300; ++i) ++seen[materialPath(level)];
    EXPECT_EQ(seen.size(), 3u) << "every material gets picked";
    for (const std::string path : {"material/brick", "material/stone", "material/wood"}) {
        EXPECT_GT(seen[path], 60) << path << " is drawn about a third of the time";
    }
}

TEST(LevelMapTest, IconAndModelPathsPutTheNameUnderItsFolder) {
    ProtoKeyReward reward;
    reward.set_rewardicon("gold_pile");
    ProtoHammerSkin skin;
    skin.set_skinicon("frost_icon");
    skin.set_skinmodel("frost");
    // iconPath is overloaded on the record type, and the type alone picks the folder.
    EXPECT_EQ(iconPath(reward), "img/keyReward/gold_pile");
    EXPECT_EQ(iconPath(skin), "img/hammerSkin/frost_icon");
    EXPECT_EQ(modelPath(skin), "model/hammer/frost");
}

} // namespace
