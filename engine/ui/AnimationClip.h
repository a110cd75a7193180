// AnimationClip: a named, keyframed animation of a node and its children, played by Animation.
// Each curve animates one property of the node at a path below the animated node ("" is the node
// itself): scale, position (local), anchoredPosition, sizeDelta, rotation (about z, degrees),
// alpha (the node's CanvasGroup if it has one, else its graphic), color (its graphic) or active.
// Events call a handler by name (the nearest view's, as a control's handler is found) when play
// passes their time; a clip of an opening screen ends with one ("anim_openAnimFinish").
//
// JSON, as a file ("anim/ui_open.anim", resource type "AnimationClip") or inline in a template:
//   {"name": "ui_open", "length": 0.3, "wrap": "once",
//    "curves": [{"path": "panel", "property": "scale", "ease": "OutBack",
//                "keys": [[0, [0.6, 0.6, 1]], [0.3, [1, 1, 1]]]},
//               {"path": "", "property": "alpha", "keys": [[0, 0], [0.15, 1]]}],
//    "events": [{"time": 0.3, "function": "anim_openAnimFinish"}]}
// keys are [time in seconds, value]; ease (between each pair of keys) is one of the tween eases
// (Linear default, OutQuad, InOutBack, ...) or "Step" (hold the earlier key). length defaults to
// the last key or event; wrap is once, loop, pingpong or clampForever.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/ui/ComponentRegistry.h"

#include "engine/tween/Ease.h"

namespace engine {

struct TemplateSources;

struct AnimationClip {
    enum class WrapMode { Once, Loop, PingPong, ClampForever };
    enum class Property { Scale, Position, AnchoredPosition, SizeDelta, Rotation, Alpha, Color, Active };

    struct Key {
        float time = 0;
        glm::vec4 value{0.0f};
    };
    struct Curve {
        std::string path;
        Property property = Property::Scale;
        // How many components the keys give (a 2D scale leaves z alone).
        int components = 1;
        bool step = false;
        Ease ease = Ease::Linear;
        std::vector<Key> keys; // sorted by time
    };
    struct Event {
        float time = 0;
        std::string function;
        std::string argument; // handed to handlers that take a string
    };

    std::string name;
    float length = 0; // seconds
    WrapMode wrapMode = WrapMode::Once;
    std::vector<Curve> curves;
    std::vector<Event> events; // sorted by time

    // The curve's value at a time in [0, length].
    static glm::vec4 sample(const Curve& curve, float time);

    // Reads a clip; throws std::runtime_error naming what is wrong.
    static std::shared_ptr<AnimationClip> parse(const TemplateJson& j, std::string_view fallbackName);
    // Reads a clip file's text (".anim"), refusing one nested deeper than ResourceLimits allows;
    // throws std::runtime_error naming what is wrong. Any thread.
    static std::shared_ptr<AnimationClip> parseFile(const std::vector<uint8_t>& bytes, std::string_view fallbackName);
    // The clip of a resource path (".anim"), shared with every other load of the file while alive;
    // empty, with the reason in error, when it cannot be loaded. Any thread.
    static std::shared_ptr<const AnimationClip> loadShared(std::string_view path, const TemplateSources& sources,
                                                           std::string& error);
};

} // namespace engine
