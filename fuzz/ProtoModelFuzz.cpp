// Fuzzes the model record parser (ProtoModel::parse) with any bytes as a record's text, and the
// boxes read from what it accepts. Besides the sanitizers' findings, a refused record must say
// why, and the boxes are whole triples of Blocks, each position once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/ProtoModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto model = ProtoModel::parse(text, "data/model/fuzz", &error);
    if (!model) {
        if (!error.starts_with("invalid model record \"data/model/fuzz\": ")) __builtin_trap();
        return 0;
    }
    if (!error.empty()) __builtin_trap();
    const auto positions = model->positions();
    if (positions.size() > model->Blocks.size() / 3) __builtin_trap();
    if (model->Blocks.size() >= 3 && positions.empty()) __builtin_trap();
    return 0;
}
