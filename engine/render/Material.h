// Material: how a surface looks: a colour, an optional texture and a few lighting parameters.
// Level materials are JSON resources ("material/brick"), loaded through Resources as the type
// "Material" once registerResourceType() has run (installRenderer does it):
//
//   {
//     "color": [0.8, 0.35, 0.25, 1],   // r, g, b[, a], each 0..1, or "#rrggbb" / "#rrggbbaa"; default white
//     "texture": "img/brick",          // resource path of an image (PNG or SVG); optional
//     "textureScale": [1, 1],          // multiplies the mesh's uv; default [1, 1]
//     "emissive": [0, 0, 0],           // light of its own, added after lighting; default black
//     "specular": 0.3,                 // strength of the sun's highlight, 0..1; default 0
//     "shininess": 32                  // tightness of that highlight, 1..256; default 32
//   }
//
// Every key is optional. An unknown key or a value of the wrong kind fails the load, with the
// file and the key in the request's error, so a typo cannot pass unnoticed. The texture image is
// loaded by the renderer the first time it draws with the material (windowed mode only); until
// then the surface shows its colour alone.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {

class Resources;
struct ImageAsset;

struct Material {
    glm::vec4 color{1.0f};
    // Resource path of the texture image; empty for none.
    std::string texture;
    // A texture made in code; used instead of texture when set.
    std::shared_ptr<const ImageAsset> image;
    glm::vec2 textureScale{1.0f};
    glm::vec3 emissive{0.0f};
    float specular = 0.0f;
    float shininess = 32.0f;

    bool hasTexture() const { return image != nullptr || !texture.empty(); }

    // A plain coloured material.
    static std::shared_ptr<Material> colored(const glm::vec4& color, float specular = 0.0f);
    // Parses the JSON form above. where names the source in error messages. Throws
    // std::runtime_error on bad data (the message names where and the key).
    static std::shared_ptr<Material> parse(std::string_view json, const std::string& where);
    // Makes "Material" loadable from .json files (decoded on the loader threads).
    static void registerResourceType(Resources& resources);
};

} // namespace engine
