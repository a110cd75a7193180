// ResourceLimits: how large and how deeply nested each kind of resource file may be. A file past
// a limit fails to load with a reason that names the file and the limit, so hostile or broken
// content costs one logged error instead of a crash, a hang or all of memory. Every limit leaves
// wide headroom over the largest shipped file of its kind (noted beside it); the content
// validator checks the shipped files against these same numbers.
//
// The limits of the game's own kinds live with them: the building model record in
// data/ProtoModel.h (ProtoModel::MAX_*), the hammer skin model in gameplay/HammerSkinModel.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct ResourceLimits {
    static constexpr uint64_t MIB = 1024 * 1024;

    // --- file sizes, in bytes, checked before a file is read ---
    // A resource type registered without a limit of its own.
    static constexpr uint64_t DEFAULT_BYTES = 16 * MIB;
    // TextAsset (model records, the largest 250 KB) and BytesAsset (the level configuration, 4 KB).
    static constexpr uint64_t TEXT_BYTES = 16 * MIB;
    static constexpr uint64_t BINARY_BYTES = 16 * MIB;
    // A screen template, and the sum of the template files one template reads for its nested
    // templates (the largest template 48 KB).
    static constexpr uint64_t TEMPLATE_BYTES = 4 * MIB;
    static constexpr uint64_t TEMPLATE_EXPANDED_BYTES = 16 * MIB;
    // A picture: a sprite file (.svg 9 KB, .png 100 KB, .atlas 2.5 KB), the image an atlas names,
    // a texture.
    static constexpr uint64_t IMAGE_BYTES = 8 * MIB;
    // An animation clip (5 KB), a material (35 bytes), particle settings (637 bytes).
    static constexpr uint64_t ANIMATION_BYTES = 4 * MIB;
    static constexpr uint64_t MATERIAL_BYTES = 1 * MIB;
    static constexpr uint64_t PARTICLE_BYTES = 1 * MIB;
    // A sound clip (58 KB).
    static constexpr uint64_t AUDIO_BYTES = 32 * MIB;

    // --- structure ---
    // Nesting of arrays and objects in any JSON resource (the deepest shipped file: 20 levels).
    // Checked on the text before it is parsed, so nothing recursive ever meets a deeper one.
    static constexpr size_t JSON_DEPTH = 128;
    // Templates included in templates, one inside the other (shipped: 1).
    static constexpr int TEMPLATE_NESTING = 8;
    // Nodes of one template with its nested templates expanded (the largest: 123) and how deep
    // they nest (the deepest: 8).
    static constexpr size_t TEMPLATE_NODES = 4096;
    static constexpr int TEMPLATE_NODE_DEPTH = 64;

    // --- pictures and sound ---
    // Width or height of a vector sprite, canvas units (the largest 1000).
    static constexpr float SPRITE_SIZE = 4096.0f;
    // Width or height of a decoded or rasterised image, pixels (the largest 1024; a 1000-unit
    // sprite at the highest density, 4, is 4000).
    static constexpr int IMAGE_SIDE = 8192;
    // Length of a decoded sound clip, seconds (the longest 0.66 s).
    static constexpr double AUDIO_SECONDS = 300.0;
    // Particles of one effect alive at once, and born in one burst (shipped: 400 and 90).
    static constexpr int PARTICLES = 100000;

    // The depth of the deepest array or object in JSON text, found by a linear scan that skips
    // strings; it reads no further than one level past limit. Malformed text is the parser's to
    // report: this only counts brackets.
    static size_t jsonDepth(std::string_view text, size_t limit = JSON_DEPTH);
    // Empty when text nests no deeper than JSON_DEPTH; otherwise the reason, naming what.
    static std::string checkJsonDepth(std::string_view text, std::string_view what);
    // "4 MiB", "300 KiB", "12 bytes": a limit as a person reads it.
    static std::string bytesText(uint64_t bytes);
};

} // namespace engine
