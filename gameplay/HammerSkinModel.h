// HammerSkinModel: the look of one hammer skin, a resource under "model/hammer/<skinModel>"
// (a .json file), instantiated under the hammer head when the player picks the skin. It is a
// list of parts, each a generated mesh shape with a colour; parts of one look are merged into one
// mesh when the file is decoded (on a loader thread), so a skin costs one draw per look.
//
// Coordinates are the head's local units (the head is scaled by the hammer size). The chain hangs
// from +z; at the bottom of the swing the head moves along its local y, so the striking faces
// sit at the ends of the y axis.
//
//   {
//     "name": "Classic",                        // optional, for people reading the file
//     "looks": {                                // named materials; the Material JSON of
//       "steel": {"color": "#8a9099", "specular": 0.6}   // engine/render/Material.h
//     },
//     "parts": [
//       {"shape": "box", "size": [2.2, 3.4, 2.2], "look": "steel"},
//       {"shape": "slab", "size": [2.4, 0.3, 2.4], "bevel": 0.08, "position": [0, 1.75, 0], "look": "steel"},
//       {"shape": "cylinder", "radius": 0.4, "height": 1.2, "rotation": [90, 0, 0],
//        "position": [0, 0, 1.4], "look": "brass"},
//       {"shape": "sphere", "radius": 0.3, "look": "gem"},
//       {"shape": "chainLink", "length": 2.4, "width": 1.2, "thickness": 0.3, "look": "steel"}
//     ]
//   }
//
// Part keys: "shape" (box, slab, cylinder, sphere, chainLink; required), its dimensions ("size"
// for box and slab, "bevel" for slab, "radius" and "height" for cylinder, "radius" for sphere,
// "length", "width", "thickness" for chainLink; the shape's defaults when left out), "position"
// [x, y, z], "rotation" Euler angles in degrees [x, y, z] (as Node::setLocalEulerAngles takes
// them), "scale" [x, y, z] and "look" (a name of "looks"; required). An unknown key, an
// unknown shape or look, or a value of the wrong kind fails the load with the file and the place
// in the message, so a typo cannot pass unnoticed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
class Node;
class Resources;
} // namespace engine

class HammerSkinModel {
public:
    // Limits of one file, beyond which it fails to load: the shipped skins have at most 22 parts
    // in 2.4 KB. Parts are merged into meshes on a loader thread, so their count bounds the
    // memory and the time a skin costs.
    static constexpr size_t MAX_PARTS = 1024;
    static constexpr uint64_t MAX_FILE_BYTES = 1024 * 1024;

    // One merged mesh with its material.
    struct Piece {
        std::string look;
        std::shared_ptr<const engine::Mesh> mesh;
        std::shared_ptr<const engine::Material> material;
    };

    std::string name;
    std::vector<Piece> pieces;

    // Parses the JSON above. where names the source in messages. Throws std::runtime_error on
    // bad data. Any thread.
    static std::shared_ptr<HammerSkinModel> parse(std::string_view json, const std::string& where);
    // Makes "HammerSkinModel" loadable from .json files; does nothing when it already is.
    static void registerResourceType(engine::Resources& resources);

    // Builds the skin as a new last child of parent, named "skin", with one child per piece.
    // Main thread.
    engine::Node* instantiate(engine::Node* parent) const;
};
