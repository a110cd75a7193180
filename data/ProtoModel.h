// ProtoModel: one building model, read from its JSON record under "data/model". The level scene
// builds the building from it (box positions, centring, base size, hanging point, framing) and
// the hammer reads its depth. Records are parsed once at load into the model table and shared
// read-only from there.
//
// Record text: {"Blocks": [x0, y0, z0, x1, y1, z1, ...], "Size": {"x": w, "y": h, "z": d}}.
// Member names are case-sensitive; other members are ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/res/ResourceLimits.h"

struct ProtoModel {
    // Limits of one record, beyond which it is refused as malformed: the largest shipped model
    // (fortress) has 30,460 boxes in 250 KB. Every box is a scene node with a body, so the box
    // count is what bounds the memory and the frame time of a level.
    static constexpr size_t MAX_BOXES = 150000; // positions in Blocks, repeated ones included
    static constexpr size_t MAX_RECORD_BYTES = engine::ResourceLimits::TEXT_BYTES;
    // No depth limit of its own: the record's parser never recurses, so a member nested a
    // million levels deep is skipped like any other.

    // Box positions flattened, in record order; may repeat a position and end in a partial triple.
    std::vector<float> Blocks;
    // Extent in grid units: width (x), height (y), depth (z). A box at p stands at p - Size / 2.
    glm::vec3 Size{0.0f};

    // The boxes: Blocks read as whole (x, y, z) triples from the start, a trailing one or two
    // values ignored, each position kept once (exact comparison) in the order it first appears.
    std::vector<glm::vec3> positions() const;

    // Reads a record's text. name says where it came from ("data/model/tower") and only goes into
    // the message. A record that is not well formed, or beyond the limits above, yields nothing
    // and, when error is given, a message naming the record and what is wrong with it. No side
    // effects and no engine needed: safe on any thread.
    static std::optional<ProtoModel> parse(std::string_view text, std::string_view name, std::string* error = nullptr);
};
