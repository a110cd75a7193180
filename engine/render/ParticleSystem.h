// ParticleSystem: a particle effect on a node (the dust of a falling box, the win burst, sparks).
// It emits particles for `duration` seconds after play() (bursts at set times and a steady
// rate), moves them under its settings and lets each die at the end of its lifetime; the
// BillboardRenderer draws them as camera-facing quads. The simulation runs in lateUpdate, after
// routines and tweens have placed the node for the frame, on game time, so it runs the same in
// headless mode: counts, ages and positions are there to read, only nothing is drawn.
//
// play() on an effect that is not emitting starts a new cycle at time 0 (particles still alive
// from before keep going); on one that is emitting it does nothing. stop() ends the emission and
// lets the particles live out their lives (or clears them). Hiding the node (or disabling the
// component) clears the effect and stops it; with playOnEnable it plays again when shown.
//
// Each effect draws from its own random sequence (seeded in creation order unless set), so
// effects never disturb the game's random source and a run repeats exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/ParticleSettings.h"
#include "engine/scene/Component.h"

namespace engine {

class ParticleSystem : public Component {
public:
    ParticleSystem();
    explicit ParticleSystem(ParticleSettings settings);
    // A copy has the settings (and a pending settings load) of the original, but none of its
    // particles, and is not playing.
    ParticleSystem(const ParticleSystem& other);
    ~ParticleSystem() override;

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    // --- settings ----------------------------------------------------------------------
    // Changes apply from the next frame on; particles alive keep the lifetime, size and
    // colour they were born with.
    ParticleSettings& settings() { return _settings; }
    const ParticleSettings& settings() const { return _settings; }
    void setSettings(const ParticleSettings& settings) { _settings = settings; }
    // Loads settings from a JSON resource ("fx/smoke") through the running engine's Resources;
    // they replace the current ones when the load completes (a later frame). A failed load is
    // logged and leaves the settings as they are.
    void loadSettings(std::string path);
    // True while a loadSettings() has not completed.
    bool settingsPending() const { return !_pendingPath.empty(); }

    // Seconds of emission per cycle.
    float duration() const { return _settings.duration; }
    void setDuration(float seconds);
    bool looping() const { return _settings.looping; }
    void setLooping(bool looping) { _settings.looping = looping; }
    // Scales the lifetime of the particles born from now on.
    float startLifetimeMultiplier() const { return _settings.startLifetimeMultiplier; }
    void setStartLifetimeMultiplier(float multiplier);

    // --- playing -----------------------------------------------------------------------
    void play();
    void stop(bool clearParticles = false);
    // Removes every live particle at once.
    void clear();
    // Emits count particles now, whether playing or not.
    void emit(int count);
    // Emits count particles now with the shape centred on a world point instead of the node (the
    // node still turns the shape), whether playing or not; tint multiplies their start colour.
    // Meant for one effect serving many places at once (a burst per broken box), so a full
    // system makes room: the new particles take the places of earlier ones, oldest slots first,
    // instead of being dropped. World space only; a local-space system emits nothing here.
    void emitAt(const glm::vec3& worldPoint, int count, const glm::vec4& tint = glm::vec4(1.0f));
    // Emitting, or particles alive: the effect is still showing something.
    bool isPlaying() const { return _emitting || !_particles.empty(); }
    // Between play() and the end of its duration (never ending when looping) or stop().
    bool isEmitting() const { return _emitting; }
    // Seconds into the current cycle.
    float time() const { return _time; }

    // Advances the effect by dt seconds; lateUpdate does this with the frame's delta time.
    void simulate(float dt);

    size_t particleCount() const { return _particles.size(); }
    const std::vector<Particle>& particles() const { return _particles; }
    // Where a particle is in the world now (its position through the node for local space).
    glm::vec3 worldPosition(const Particle& particle) const;

    void setRandomSeed(uint32_t seed) { _random = seed ? seed : 1u; }

    // Every system enabled on an active node, in no particular order (what SceneDrawBinding submits).
    static const std::vector<ParticleSystem*>& active();

private:
    // Emits what falls in [from, to) of the cycle; frameStart is where `from` lies within the
    // frame being simulated (seconds from its start), frameLength that frame's length.
    void emitBetween(float from, float to, float frameStart, float frameLength);
    // One particle, born `preAge` seconds before the end of the frame, with the emitter at the
    // given fraction of the way from its last place to its place now.
    void spawn(float preAge, float emitterFraction);
    // Stores a new particle: appended, or when full and replacing, over the slot the replace
    // cursor is at.
    void store(const Particle& particle, bool replace);
    float random01();
    void requestSettings();

    ParticleSettings _settings;
    std::vector<Particle> _particles;
    bool _emitting = false;
    float _time = 0.0f;
    // Fraction of a particle owed by the rate emission.
    float _rateCarry = 0.0f;
    // emitAt: the colour its particles are tinted with, whether they may replace others, and the
    // next slot they replace when the system is full.
    glm::vec4 _tint{1.0f};
    bool _replacing = false;
    size_t _replaceCursor = 0;
    uint32_t _random;
    // The emitter's world transform at the last simulated frame and now (World space emits along
    // the path between them, so a moving effect leaves a trail rather than clumps).
    glm::mat4 _lastWorld{1.0f};
    glm::mat4 _world{1.0f};
    glm::quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Gravity in the simulation's space for this frame.
    glm::vec3 _gravity{0.0f};
    bool _haveLastWorld = false;
    std::string _pendingPath;
    // Index in active(); -1 while not enabled.
    int _slot = -1;
};

} // namespace engine
