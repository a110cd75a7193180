#include "data/ProtoModel.h"

#include "engine/text/NumberChars.h"
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include <simdjson.h>

namespace ondemand = simdjson::ondemand;

namespace {

struct PositionHash {
    size_t operator()(const glm::vec3& p) const noexcept {
        // + 0.0f folds -0 into +0, which compare equal and so must hash alike.
        const uint64_t x = engine::floatBits(p.x + 0.0f);
        const uint64_t y = engine::floatBits(p.y + 0.0f);
        const uint64_t z = engine::floatBits(p.z + 0.0f);
        uint64_t h = x * 0x9E3779B97F4A7C15ull;
        h ^= (y + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2)) * 0xC2B2AE3D27D4EB4Full;
        h ^= (z + 0x165667B19E3779F9ull + (h << 6) + (h >> 2)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

std::string_view trimEnd(std::string_view text) {
    const size_t end = text.find_last_not_of(" \t\r\n");
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool fitsFloat(double value) { return std::abs(value) <= static_cast<double>(std::numeric_limits<float>::max()); }

// A JSON number as a float, with what is wrong with it otherwise.
bool readFloat(simdjson::simdjson_result<ondemand::value> value, float& out, std::string& what) {
    double number = 0.0;
    if (const auto code = value.get_double().get(number)) {
        what = code == simdjson::INCORRECT_TYPE ? "is not a number" : simdjson::error_message(code);
        return false;
    }
    if (!fitsFloat(number)) {
        what = "does not fit a 32-bit float";
        return false;
    }
    out = static_cast<float>(number);
    return true;
}

bool readBlocks(simdjson::simdjson_result<ondemand::value> value, std::vector<float>& blocks, std::string& what) {
    ondemand::array array;
    if (value.get_array().get(array)) {
        what = "\"Blocks\" is not an array";
        return false;
    }
    // The hot loop of the load: tens of thousands of numbers per record, so the message of a bad
    // element is built only once one is found.
    for (auto element : array) {
        double number = 0.0;
        const auto code = element.get_double().get(number);
        if (code != simdjson::SUCCESS || !fitsFloat(number)) {
            what = "\"Blocks\"[" + std::to_string(blocks.size()) + "] " +
                   (code == simdjson::INCORRECT_TYPE ? std::string("is not a number")
                    : code != simdjson::SUCCESS      ? std::string(simdjson::error_message(code))
                                                     : std::string("does not fit a 32-bit float"));
            return false;
        }
        if (blocks.size() == 3 * ProtoModel::MAX_BOXES + 2) {
            what = "\"Blocks\" holds more than " + std::to_string(ProtoModel::MAX_BOXES) + " positions";
            return false;
        }
        blocks.push_back(static_cast<float>(number));
    }
    return true;
}

bool readSize(simdjson::simdjson_result<ondemand::value> value, glm::vec3& size, std::string& what) {
    ondemand::object object;
    if (value.get_object().get(object)) {
        what = "\"Size\" is not an object";
        return false;
    }
    bool seen[3] = {false, false, false};
    for (auto field : object) {
        std::string_view key;
        if (const auto code = field.unescaped_key().get(key)) {
            what = std::string("\"Size\": ") + simdjson::error_message(code);
            return false;
        }
        int axis = key == "x" ? 0 : key == "y" ? 1 : key == "z" ? 2 : -1;
        if (axis < 0) continue;
        const std::string member(key);
        if (seen[axis]) {
            what = "\"Size\" has \"" + member + "\" twice";
            return false;
        }
        std::string why;
        if (!readFloat(field.value(), size[axis], why)) {
            what = "\"Size\".\"" + member + "\" " + why;
            return false;
        }
        seen[axis] = true;
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (!seen[axis]) {
            what = std::string("\"Size\" has no \"") + "xyz"[axis] + "\"";
            return false;
        }
    }
    return true;
}

bool readRecord(std::string_view text, ProtoModel& model, std::string& what) {
    if (text.size() > ProtoModel::MAX_RECORD_BYTES) {
        what = std::to_string(text.size()) + " bytes, over the limit of " +
               engine::ResourceLimits::bytesText(ProtoModel::MAX_RECORD_BYTES);
        return false;
    }
    // The on-demand parser wants padding past the text; a copy costs far less than the parse.
    // The parser keeps its buffers between records; one per thread since loads run in parallel.
    thread_local ondemand::parser parser;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3); // a byte order mark some editors write
    const simdjson::padded_string padded(text);
    ondemand::document document;
    if (const auto code = parser.iterate(padded).get(document)) {
        what = simdjson::error_message(code);
        return false;
    }
    // Text after the record (a second object, a stray brace) would be skipped unnoticed by the
    // member walk below; the root value's extent shows it. raw_json() runs over the structure
    // only, without reading the numbers, and the walk then starts again from the top.
    std::string_view whole;
    if (const auto code = document.raw_json().get(whole)) {
        what = simdjson::error_message(code);
        return false;
    }
    const size_t rootEnd = static_cast<size_t>(whole.data() - padded.data()) + trimEnd(whole).size();
    if (rootEnd != trimEnd(std::string_view(padded.data(), padded.size())).size()) {
        what = "text after the record's closing brace";
        return false;
    }
    document.rewind();
    ondemand::object root;
    if (const auto code = document.get_object().get(root)) {
        what = code == simdjson::INCORRECT_TYPE ? "the record is not a JSON object" : simdjson::error_message(code);
        return false;
    }
    bool hasBlocks = false;
    bool hasSize = false;
    for (auto field : root) {
        std::string_view key;
        if (const auto code = field.unescaped_key().get(key)) {
            what = simdjson::error_message(code);
            return false;
        }
        if (key == "Blocks") {
            if (hasBlocks) {
                what = "\"Blocks\" appears twice";
                return false;
            }
            if (!readBlocks(field.value(), model.Blocks, what)) return false;
            hasBlocks = true;
        } else if (key == "Size") {
            if (hasSize) {
                what = "\"Size\" appears twice";
                return false;
            }
            if (!readSize(field.value(), model.Size, what)) return false;
            hasSize = true;
        }
        // Any other member is skipped unread: records may carry notes for their authors.
    }
    if (!hasBlocks) {
        what = "no \"Blocks\" member";
        return false;
    }
    if (!hasSize) {
        what = "no \"Size\" member";
        return false;
    }
    return true;
}

} // namespace

std::vector<glm::vec3> ProtoModel::positions() const {
    const size_t triples = Blocks.size() / 3;
    std::vector<glm::vec3> result;
    result.reserve(triples);
    std::unordered_set<glm::vec3, PositionHash> seen;
    seen.reserve(triples);
    for (size_t i = 0; i < triples; ++i) {
        const glm::vec3 p(Blocks[3 * i], Blocks[3 * i + 1], Blocks[3 * i + 2]);
        if (seen.insert(p).second) result.push_back(p);
    }
    return result;
}

std::optional<ProtoModel> ProtoModel::parse(std::string_view text, std::string_view name, std::string* error) {
    ProtoModel model;
    std::string what;
    if (!readRecord(text, model, what)) {
        if (error) *error = "invalid model record \"" + std::string(name) + "\": " + what;
        return std::nullopt;
    }
    return model;
}
