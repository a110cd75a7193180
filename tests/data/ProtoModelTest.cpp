/*
 * Tests for turning the JSON text of a model record into a ProtoModel and for the box positions
 * drawn from it. parse takes the text, a name to quote in messages and an optional string for the
 * error, and gives an empty optional when it refuses. Accepted records are checked through Blocks,
 * the flat list of numbers as written, and positions(), the distinct triples of that list. Refused
 * ones are checked by fragments of the message, and the last tests go to the limits of size and
 * nesting.
 */
#include "data/ProtoModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A refused record fails the test but still returns an empty list, so the caller's comparison can
// go on. EXPECT is needed here because a fatal ASSERT cannot be used in a function that returns a
// value.
std::vector<glm::vec3> positionsOf(const std::string& blocks) {
    auto model = ProtoModel::parse(R"({"Blocks":[)" + blocks + R"(],"Size":{"x":2,"y":1,"z":1}})", "test");
    EXPECT_TRUE(model.has_value()) << blocks;
    return model ? model->positions() : std::vector<glm::vec3>{};
}

TEST(ProtoModelTest, ReadsBlocksAndSize) {
    auto model = ProtoModel::parse(R"({"Blocks": [0, 0, 0, 1.5, 2, -3], "Size": {"x": 10, "y": 4.25, "z": 1e1}})",
                                   "data/model/tower");
    ASSERT_TRUE(model.has_value());
    // Exact comparison works because 1.5 and 4.25 have exact float forms; 1e1 covers exponent
    // notation.
    EXPECT_EQ(model->Blocks, (std::vector<float>{0, 0, 0, 1.5f, 2, -3}));
    EXPECT_EQ(model->Size, glm::vec3(10.0f, 4.25f, 10.0f));
}

TEST(ProtoModelTest, RepeatedPositionsCountOnceAndTrailingValuesAreIgnored) {
    // Ten numbers make the triples (0,0,0), (1,0,0) and (0,0,0) with a lone 5 left over: the third
    // repeats the first and the 5 starts no triple, so two positions remain.
    auto model = ProtoModel::parse(R"({"Blocks":[0,0,0,1,0,0,0,0,0,5],"Size":{"x":2,"y":1,"z":1}})", "test");
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->Blocks.size(), 10u) << "the record is kept as written";
    EXPECT_EQ(model->positions(), (std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}}));
}

TEST(ProtoModelTest, PositionsKeepFirstSeenOrderAndCompareExactly) {
    struct Case {
        std::string blocks;
        std::vector<glm::vec3> positions;
    };
    // The third case gives 2, 1, 0 along x, which a sorted result would not, and the fifth keeps
    // 0.5 and 0.50001 apart, which a comparison with a tolerance might merge.
    const std::vector<Case> cases = {
        {"", {}},
        {"1, 2", {}}, // no whole triple
        {"2,0,0, 1,0,0, 2,0,0, 0,0,0, 1,0,0", {{2, 0, 0}, {1, 0, 0}, {0, 0, 0}}},
        {"0,0,0, -0,0,-0", {{0, 0, 0}}}, // -0 equals 0
        {"0,0,0, 0.5,0,0, 0.50001,0,0", {{0, 0, 0}, {0.5f, 0, 0}, {0.50001f, 0, 0}}},
        {"3,4,5, 3,4,5, 3,4,5, 3,4", {{3, 4, 5}}},
    };
    for (const Case& c : cases) EXPECT_EQ(positionsOf(c.blocks), c.positions) << c.blocks;
}

TEST(ProtoModelTest, MemberOrderAndExtraMembersDoNotMatter) {
    const std::vector<std::string> records = {
        R"({"Size":{"z":3,"y":2,"x":1},"Blocks":[4,5,6]})",
        R"({"name":"tower","Blocks":[4,5,6],"Size":{"x":1,"y":2,"z":3,"w":9},"notes":[{"a":[1,2]},null,true]})",
        "\xEF\xBB\xBF"
        R"(  {"Blocks" : [ 4 , 5 , 6 ] , "Size" : { "x" : 1 , "y" : 2 , "z" : 3 } }  )"
        "\n",
        R"({"Bl\u006fcks":[4,5,6],"Size":{"x":1,"y":2,"z":3}})", // escaped member name
    };
    for (const std::string& text : records) {
        std::string error;
        auto model = ProtoModel::parse(text, "test", &error);
        ASSERT_TRUE(model.has_value()) << text << ": " << error;
        EXPECT_EQ(model->Blocks, (std::vector<float>{4, 5, 6})) << text;
        EXPECT_EQ(model->Size, glm::vec3(1, 2, 3)) << text;
    }
}

TEST(ProtoModelTest, AMalformedRecordYieldsNothingAndSaysWhatIsWrong) {
    struct Case {
        std::string text;
        std::string problem; // a part of the message
    };
    // An empty problem is found in any message, so those cases ask only for a refusal that quotes
    // the record's name. Indices in messages count from 0: "Blocks"[1] is the second element. 1e39
    // is a valid JSON number but lies above the largest float, about 3.4e38.
    const std::vector<Case> cases = {
        {"", ""},
        {"not json", ""},
        {R"([0,0,0])", "not a JSON object"},
        {R"({"Size":{"x":1,"y":1,"z":1}})", "no \"Blocks\""},
        {R"({"Blocks":[0,0,0]})", "no \"Size\""},
        {R"({"blocks":[0,0,0],"size":{"x":1,"y":1,"z":1}})", "no \"Blocks\""}, // names are case-sensitive
        {R"({"Blocks":{"x":0},"Size":{"x":1,"y":1,"z":1}})", "\"Blocks\" is not an array"},
        {R"({"Blocks":[0,"1",0],"Size":{"x":1,"y":1,"z":1}})", "\"Blocks\"[1] is not a number"},
        {R"({"Blocks":[0,0,[0]],"Size":{"x":1,"y":1,"z":1}})", "\"Blocks\"[2] is not a number"},
        {R"({"Blocks":[0,0,1e39],"Size":{"x":1,"y":1,"z":1}})", "\"Blocks\"[2] does not fit a 32-bit float"},
        {R"({"Blocks":[0,0,0],"Size":[1,1,1]})", "\"Size\" is not an object"},
        {R"({"Blocks":[0,0,0],"Size":{"x":1,"y":1}})", "\"Size\" has no \"z\""},
        {R"({"Blocks":[0,0,0],"Size":{"x":1,"y":"1","z":1}})", "\"Size\".\"y\" is not a number"},
        {R"({"Blocks":[0,0,0],"Size":{"x":1,"x":2,"y":1,"z":1}})", "\"Size\" has \"x\" twice"},
        {R"({"Blocks":[0,0,0],"Blocks":[1,1,1],"Size":{"x":1,"y":1,"z":1}})", "\"Blocks\" appears twice"},
        {R"({"Blocks":[0,0,0],"Size":{"x":1,"y":1,"z":1}}})", "text after the record"},
        {R"({"Blocks":[0,0,0],"Size":{"x":1,"y":1,"z":1}}{"Blocks":[]})", "text after the record"},
        {R"({"Blocks":[0,0,0],"Size":{"x":1,"y":1,"z":1}} 5)", ""},
        {R"({"Blocks":[0,0,0,],"Size":{"x":1,"y":1,"z":1}})", ""},
        {R"({"Blocks":[0 0 0],"Size":{"x":1,"y":1,"z":1}})", ""},
        {R"({"Blocks":[0,0,0],"Size":{"x":1,"y":1,"z":1})", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ProtoModel::parse(c.text, "data/model/broken", &error).has_value()) << c.text;
        EXPECT_NE(error.find("\"data/model/broken\""), std::string::npos) << c.text << " -> " << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.text << " -> " << error;
    }
    EXPECT_FALSE(ProtoModel::parse("[]", "quiet").has_value()) << "the message is optional";
}

// A record's box count bounds the memory and frame time of its level (a million boxes took
// 3.4 GB at 8 frames a second), so one past the limit is refused, as is text past its size.
TEST(ProtoModelTest, ARecordBeyondTheLimitsIsRefusedWithTheLimitNamed) {
    // Writes positions * 3 + extra zeros. Each takes two characters with its comma, hence 6 per
    // position in the reserve, and the 64 leaves room for the text around them.
    auto record = [](size_t positions, size_t extra) {
        std::string text = R"({"Size":{"x":1,"y":1,"z":1},"Blocks":[)";
        text.reserve(positions * 6 + 64);
        for (size_t i = 0; i < positions * 3 + extra; ++i) text += i ? ",0" : "0";
        return text + "]}";
    };
    std::string error;
    // At the limit, with a trailing partial position that is ignored, it reads.
    auto atLimit = ProtoModel::parse(record(ProtoModel::MAX_BOXES, 2), "data/model/big", &error);
    ASSERT_TRUE(atLimit.has_value()) << error;
    // The two numbers of the partial position stay in Blocks: 3 * 150000 + 2 = 450002.
    EXPECT_EQ(atLimit->Blocks.size(), 3 * ProtoModel::MAX_BOXES + 2);

    struct Case {
        std::string text;
        std::string problem;
    };
    // The first two cases both come to 450003 numbers, the smallest count that makes one whole
    // position too many. The last is nothing but spaces, so its message shows that the length was
    // refused and not the missing object.
    const std::vector<Case> cases = {
        {record(ProtoModel::MAX_BOXES + 1, 0), "more than 150000 positions"},
        {record(ProtoModel::MAX_BOXES, 3), "more than 150000 positions"},
        {std::string(ProtoModel::MAX_RECORD_BYTES + 1, ' '), "over the limit of 16 MiB"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ProtoModel::parse(c.text, "data/model/big", &error).has_value()) << c.problem;
        EXPECT_NE(error.find("\"data/model/big\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

TEST(ProtoModelTest, AMemberNestedAMillionLevelsDeepIsSkippedWithoutRecursing) {
    // A parser calling itself for each bracket would need a million nested calls and could run out
    // of stack. The two million brackets stay well below the 16 MiB limit, so the size check does
    // not refuse the text first.
    const std::string deep(1'000'000, '[');
    const std::string text = R"({"Blocks":[0,0,0],"Size":{"x":1,"y":1,"z":1},"note":)" + deep +
                             std::string(deep.size(), ']') + "}";
    std::string error;
    auto model = ProtoModel::parse(text, "data/model/deep", &error);
    ASSERT_TRUE(model.has_value()) << error;
    EXPECT_EQ(model->positions().size(), 1u);
}

} // namespace
