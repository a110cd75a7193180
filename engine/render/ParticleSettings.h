// ParticleSettings: everything that decides how a ParticleSystem looks and moves: how long it
// plays, what it emits and when, how particles start, and how their size and colour change over
// their life. The shipped effects are JSON resources under "fx/" (fx/smoke, fx/confetti,
// fx/sparks), loaded as the type "ParticleSettings" (ParticleSystem::loadSettings registers it),
// so an effect is tuned by editing its file:
//
//   {
//     "duration": 0.5,                 // seconds of emission per cycle, > 0; default 1
//     "looping": false,                // start the next cycle when one ends; default false
//     "playOnEnable": false,           // play when the node is shown; default false
//     "startLifetime": [0.6, 1.0],     // a particle lives a random value of this range, times
//     "startLifetimeMultiplier": 1.2,  //   this multiplier, in seconds (a number is [n, n])
//     "startSpeed": [0.5, 1.5],        // units per second along the shape's direction
//     "startSize": [0.4, 0.8],         // world units across
//     "startRotation": [0, 360],       // degrees, in the screen plane
//     "rotationSpeed": [-90, 90],      // degrees per second
//     "startColor": ["#ffffff", [1, 0.8, 0.2, 1]],  // one is picked at random per particle
//     "sizeOverLife": [[0, 0.5], [1, 1.5]],         // [life fraction, factor] keys, linear between
//     "colorOverLife": [[0, "#ffffff00"], [0.2, "#ffffffcc"], [1, "#ffffff00"]],  // multiplies
//     "gravityModifier": 0.2,          // times the world's gravity (9.81 down)
//     "drag": 2,                       // velocity lost per second: v *= exp(-drag × dt)
//     "rateOverTime": 0,               // particles per second while emitting
//     "bursts": [[0, 12]],             // [seconds into the cycle, count]
//     "maxParticles": 200,             // alive at once; emission beyond it is dropped
//     "shape": "sphere",               // "sphere", "hemisphere", "cone" or "box"
//     "radius": 0.4,                   // sphere, hemisphere and the cone's base
//     "angle": 25,                     // the cone's half angle, degrees
//     "boxSize": [1, 1, 1],            // the box's edges
//     "space": "world",                // "local" particles move with the node, "world" ones stay
//     "blend": "alpha",                // "alpha" (sorted back to front) or "additive"
//     "sprite": "soft",                // "soft" (round, fading edge), "disc" or "chip" (a square)
//     "texture": "img/fx/star",        // an image resource instead of the sprite; optional
//     "velocityStretch": 0             // > 0 stretches particles along their motion (sparks)
//   }
//
// Every key is optional; an unknown key or a value of the wrong kind fails the load with the
// file and the key in the error. Shapes are in the node's frame: the cone and the box emit along
// the node's up (+y), the sphere outwards from its centre. The shipped effects keep their
// lifetime ranges within [0, 1], so startLifetimeMultiplier reads as the longest life in
// seconds; the level waits multiplier + duration before it reuses a smoke puff.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Resources;

struct ParticleSettings {
    // A value drawn uniformly from [min, max] for each particle.
    struct Range {
        float min = 0.0f;
        float max = 0.0f;
        float pick(float unit) const { return min + (max - min) * unit; }
    };
    struct Burst {
        float time = 0.0f; // seconds into the cycle
        int count = 0;
    };
    struct SizeKey {
        float time = 0.0f; // fraction of the particle's life, 0..1
        float value = 1.0f;
    };
    struct ColorKey {
        float time = 0.0f; // fraction of the particle's life, 0..1
        glm::vec4 color{1.0f};
    };
    enum class Shape { Sphere, Hemisphere, Cone, Box };
    enum class Space { Local, World };
    enum class Blend { Alpha, Additive };
    // Sprites drawn in code, so an effect needs no image file.
    enum class Sprite { Soft, Disc, Chip };

    float duration = 1.0f;
    bool looping = false;
    bool playOnEnable = false;
    Range startLifetime{1.0f, 1.0f};
    float startLifetimeMultiplier = 1.0f;
    Range startSpeed{1.0f, 1.0f};
    Range startSize{0.5f, 0.5f};
    Range startRotation{0.0f, 0.0f};
    Range rotationSpeed{0.0f, 0.0f};
    std::vector<glm::vec4> startColors{glm::vec4(1.0f)};
    // Sorted by time; empty means 1 throughout.
    std::vector<SizeKey> sizeOverLife;
    // Sorted by time; empty means white throughout.
    std::vector<ColorKey> colorOverLife;
    float gravityModifier = 0.0f;
    float drag = 0.0f;
    float rateOverTime = 10.0f;
    std::vector<Burst> bursts;
    int maxParticles = 1000;
    Shape shape = Shape::Cone;
    float radius = 0.5f;
    float angle = 25.0f;
    glm::vec3 boxSize{1.0f};
    Space space = Space::Local;
    Blend blend = Blend::Alpha;
    Sprite sprite = Sprite::Soft;
    std::string texture;
    float velocityStretch = 0.0f;

    // The curves at a life fraction t (clamped to 0..1); the first and last keys hold beyond
    // their times.
    float sizeAt(float t) const;
    glm::vec4 colorAt(float t) const;

    // Parses the JSON form above. where names the source in error messages. Throws
    // std::runtime_error on bad data (the message names where and the key).
    static std::shared_ptr<ParticleSettings> parse(std::string_view json, const std::string& where);
    // Makes "ParticleSettings" loadable from .json files (decoded on the loader threads).
    static void registerResourceType(Resources& resources);
};

// One live particle of a ParticleSystem, as it simulates and as the BillboardRenderer draws it.
struct Particle {
    // In the node's frame for Space::Local, in the world for Space::World.
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;      // seconds since birth
    float lifetime = 1.0f; // seconds it lives in all
    float size = 1.0f;     // start size, world units; the size curve multiplies it
    float rotation = 0.0f; // degrees
    float rotationSpeed = 0.0f;
    glm::vec4 color{1.0f}; // start colour; the colour curve multiplies it
};

} // namespace engine
