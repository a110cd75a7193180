#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/log/Log.h"
#include "engine/res/ResourceSystem.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

constexpr glm::vec3 GRAVITY{0.0f, -9.81f, 0.0f};

std::vector<ParticleSystem*>& activeList() {
    static std::vector<ParticleSystem*> list;
    return list;
}

// Seeds in creation order: the same scene gives the same effects on every run.
uint32_t nextSeed() {
    static uint32_t counter = 0;
    uint32_t x = ++counter * 0x9E3779B9u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    return x ? x : 1u;
}

} // namespace

ParticleSystem::ParticleSystem() : _random(nextSeed()) {}

ParticleSystem::ParticleSystem(ParticleSettings settings) : _settings(std::move(settings)), _random(nextSeed()) {}

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), _settings(other._settings), _random(nextSeed()), _pendingPath(other._pendingPath) {
    // The original's load delivers to the original only; the copy asks for its own (the
    // resource cache makes it cheap).
    if (!_pendingPath.empty()) requestSettings();
}

ParticleSystem::~ParticleSystem() { ParticleSystem::onDisable(); }

const std::vector<ParticleSystem*>& ParticleSystem::active() { return activeList(); }

void ParticleSystem::onEnable() {
    if (_slot < 0) {
        auto& list = activeList();
        _slot = static_cast<int>(list.size());
        list.push_back(this);
    }
    if (_settings.playOnEnable) play();
}

void ParticleSystem::onDisable() {
    if (_slot < 0) return;
    auto& list = activeList();
    ParticleSystem* last = list.back();
    list[static_cast<size_t>(_slot)] = last;
    last->_slot = _slot;
    list.pop_back();
    _slot = -1;
    stop(true);
}

void ParticleSystem::loadSettings(std::string path) {
    _pendingPath = std::move(path);
    requestSettings();
}

void ParticleSystem::requestSettings() {
    Resources* resources = ResourceSystem::current();
    if (!resources) {
        Log::error("particles: no resources to load the settings \"" + _pendingPath + "\" from");
        _pendingPath.clear();
        return;
    }
    if (!resources->hasType<ParticleSettings>()) ParticleSettings::registerResourceType(*resources);
    Handle<ParticleSystem> self(this);
    const std::string path = _pendingPath;
    auto request = resources->load<ParticleSettings>(path);
    request->then([self, path, request = request.get()](const std::shared_ptr<const ParticleSettings>& loaded) {
        ParticleSystem* system = self.get();
        // A newer load replaced this one: its result is not wanted.
        if (!system || system->_pendingPath != path) return;
        system->_pendingPath.clear();
        if (!loaded) {
            Log::error("particles: the settings \"" + path + "\" could not be loaded: " + request->error());
            return;
        }
        const bool wasPlayOnEnable = system->_settings.playOnEnable;
        system->_settings = *loaded;
        // An effect shown while its settings were loading plays as soon as it knows it should.
        if (!wasPlayOnEnable && loaded->playOnEnable && system->isActiveAndEnabled()) system->play();
    });
}

void ParticleSystem::setDuration(float seconds) { _settings.duration = std::max(seconds, 0.01f); }

void ParticleSystem::setStartLifetimeMultiplier(float multiplier) {
    _settings.startLifetimeMultiplier = std::max(multiplier, 0.0f);
}

void ParticleSystem::play() {
    if (_emitting) return;
    _emitting = true;
    _time = 0.0f;
    _rateCarry = 0.0f;
    // Emission starts where the node is now, not along a path from where it last played.
    _haveLastWorld = false;
}

void ParticleSystem::stop(bool clearParticles) {
    _emitting = false;
    if (clearParticles) clear();
}

void ParticleSystem::clear() { _particles.clear(); }

void ParticleSystem::emit(int count) {
    if (!node()) return;
    _world = node()->worldMatrix();
    _worldRotation = node()->rotation();
    if (!_haveLastWorld) _lastWorld = _world;
    for (int i = 0; i < count; ++i) spawn(0.0f, 1.0f);
}

void ParticleSystem::emitAt(const glm::vec3& worldPoint, int count, const glm::vec4& tint) {
    if (!node() || count <= 0 || _settings.space != ParticleSettings::Space::World) return;
    // The emitter stands at the point for these particles only; the node's own place, and the
    // path it moved along since the last frame, stay what they were for its play() emission.
    const glm::mat4 world = _world, lastWorld = _lastWorld;
    const glm::quat worldRotation = _worldRotation;
    _worldRotation = node()->rotation();
    _world = glm::translate(glm::mat4(1.0f), worldPoint) * glm::mat4_cast(_worldRotation);
    _lastWorld = _world;
    _gravity = GRAVITY * _settings.gravityModifier;
    _tint = tint;
    _replacing = true;
    for (int i = 0; i < count; ++i) spawn(0.0f, 1.0f);
    _replacing = false;
    _tint = glm::vec4(1.0f);
    _world = world;
    _lastWorld = lastWorld;
    _worldRotation = worldRotation;
}

float ParticleSystem::random01() {
    // xorshift32: plenty for scattering particles, and cheap at thousands a second.
    _random ^= _random << 13;
    _random ^= _random >> 17;
    _random ^= _random << 5;
    return static_cast<float>(_random >> 8) * (1.0f / 16777215.0f);
}

glm::vec3 ParticleSystem::worldPosition(const Particle& particle) const {
    if (_settings.space == ParticleSettings::Space::World || !node()) return particle.position;
    return glm::vec3(node()->worldMatrix() * glm::vec4(particle.position, 1.0f));
}

void ParticleSystem::lateUpdate() {
    if (_emitting || !_particles.empty()) simulate(Time::deltaTime());
}

void ParticleSystem::simulate(float dt) {
    if (!(dt > 0.0f) || !node()) return;
    const ParticleSettings& s = _settings;
    _world = node()->worldMatrix();
    _worldRotation = node()->rotation();
    if (!_haveLastWorld) {
        _lastWorld = _world;
        _haveLastWorld = true;
    }

    // Age and move what is alive.
    _gravity = GRAVITY * s.gravityModifier;
    if (s.space == ParticleSettings::Space::Local) {
        // Into the node's frame; a node scaled to nothing has no frame to fall in.
        const glm::mat3 frame(_world);
        _gravity = std::abs(glm::determinant(frame)) > 1e-12f ? glm::inverse(frame) * _gravity : glm::vec3(0.0f);
    }
    const glm::vec3 gravity = _gravity;
    const float keep = s.drag > 0.0f ? std::exp(-s.drag * dt) : 1.0f;
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        p.velocity = p.velocity * keep + gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
        ++i;
    }

    // Emit what this frame's stretch of the cycle holds, wrapping into the next cycle when
    // looping.
    float covered = 0.0f;
    while (_emitting && covered < dt) {
        const float duration = std::max(s.duration, 0.01f);
        const float end = std::min(_time + (dt - covered), duration);
        if (end <= _time && _time < duration) break; // what is left is below float resolution
        emitBetween(_time, end, covered, dt);
        covered += end - _time;
        _time = end;
        if (_time >= duration) {
            if (s.looping) {
                _time = 0.0f;
            } else {
                _emitting = false;
            }
        }
    }
    _lastWorld = _world;
}

void ParticleSystem::emitBetween(float from, float to, float frameStart, float frameLength) {
    const ParticleSettings& s = _settings;
    auto bornAt = [&](float cycleTime) {
        const float inFrame = frameStart + (cycleTime - from);
        spawn(std::max(frameLength - inFrame, 0.0f), frameLength > 0.0f ? inFrame / frameLength : 1.0f);
    };
    for (const ParticleSettings::Burst& burst : s.bursts)
        if (burst.time >= from && burst.time < to)
            for (int i = 0; i < burst.count; ++i) bornAt(burst.time);
    if (s.rateOverTime > 0.0f) {
        // Particles are due where the running count crosses a whole number.
        const float startCarry = _rateCarry;
        _rateCarry += s.rateOverTime * (to - from);
        const int due = static_cast<int>(_rateCarry);
        for (int k = 1; k <= due; ++k) bornAt(from + (static_cast<float>(k) - startCarry) / s.rateOverTime);
        _rateCarry -= static_cast<float>(due);
    }
}

void ParticleSystem::spawn(float preAge, float emitterFraction) {
    const ParticleSettings& s = _settings;
    if (s.maxParticles <= 0 || (static_cast<int>(_particles.size()) >= s.maxParticles && !_replacing)) return;
    Particle p;
    p.lifetime = s.startLifetime.pick(random01()) * s.startLifetimeMultiplier;
    if (preAge >= p.lifetime) return;

    // Place and direction in the node's frame.
    glm::vec3 local(0.0f), direction(0.0f, 1.0f, 0.0f);
    const float twoPi = glm::two_pi<float>();
    switch (s.shape) {
    case ParticleSettings::Shape::Sphere:
    case ParticleSettings::Shape::Hemisphere: {
        const float z = 2.0f * random01() - 1.0f, phi = twoPi * random01();
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        direction = {r * std::cos(phi), z, r * std::sin(phi)};
        if (s.shape == ParticleSettings::Shape::Hemisphere) direction.y = std::abs(direction.y);
        local = direction * (s.radius * std::cbrt(random01()));
        break;
    }
    case ParticleSettings::Shape::Cone: {
        const float phi = twoPi * random01(), spread = std::sqrt(random01());
        // Points at the rim leave at the full angle, points at the centre straight up.
        const float theta = glm::radians(s.angle) * spread;
        local = glm::vec3(std::cos(phi), 0.0f, std::sin(phi)) * (s.radius * spread);
        direction = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        break;
    }
    case ParticleSettings::Shape::Box: local = (glm::vec3(random01(), random01(), random01()) - 0.5f) * s.boxSize; break;
    }
    p.velocity = direction * s.startSpeed.pick(random01());
    if (s.space == ParticleSettings::Space::World) {
        const glm::vec3 now(_world * glm::vec4(local, 1.0f)), before(_lastWorld * glm::vec4(local, 1.0f));
        p.position = glm::mix(before, now, emitterFraction);
        p.velocity = _worldRotation * p.velocity;
    } else {
        p.position = local;
    }
    p.size = s.startSize.pick(random01());
    p.rotation = s.startRotation.pick(random01());
    p.rotationSpeed = s.rotationSpeed.pick(random01());
    if (!s.startColors.empty()) {
        const size_t pick = std::min(static_cast<size_t>(random01() * static_cast<float>(s.startColors.size())),
                                     s.startColors.size() - 1);
        p.color = s.startColors[pick];
    }
    p.color *= _tint;
    // Born partway through the frame: catch up with the rest of it, as one step of the same
    // integration the living get.
    if (preAge > 0.0f) {
        p.age = preAge;
        p.velocity = p.velocity * (s.drag > 0.0f ? std::exp(-s.drag * preAge) : 1.0f) + _gravity * preAge;
        p.position += p.velocity * preAge;
        p.rotation += p.rotationSpeed * preAge;
    }
    store(p, _replacing);
}

void ParticleSystem::store(const Particle& particle, bool replace) {
    const auto cap = static_cast<size_t>(_settings.maxParticles);
    if (_particles.size() < cap) {
        _particles.push_back(particle);
        return;
    }
    if (!replace || _particles.empty()) return;
    // A cursor walking the slots in turn: the particles just stored are the last it comes back
    // to, so a burst is not cut short by the next one. (Slots move when particles die, which only
    // makes the order approximate.)
    if (_replaceCursor >= _particles.size()) _replaceCursor = 0;
    _particles[_replaceCursor++] = particle;
}

} // namespace engine
