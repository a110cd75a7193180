/*
 * Turns JSON into keyframed clips, samples their curves and shares loaded clips between callers.
 * loadShared resolves a path and looks in a process-wide table; on a miss it reads the file and
 * passes the bytes to parseFile, which checks the nesting depth before parse builds the clip.
 * parse leaves keys and events sorted by time, and sample depends on that order for its binary
 * search. Bad input makes the parse functions throw, which loadShared turns into error text and a
 * null result.
 */
#include "engine/ui/AnimationClip.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/res/ResourceLimits.h"
#include "engine/ui/TemplateSources.h"

namespace engine {
namespace {

const std::pair<const char*, Ease> EASES[] = {
    {"Linear", Ease::Linear},     {"InQuad", Ease::InQuad},   {"OutQuad", Ease::OutQuad},     {"InOutQuad", Ease::InOutQuad},
    {"OutCubic", Ease::OutCubic}, {"OutBack", Ease::OutBack}, {"InOutBack", Ease::InOutBack}, {"InFlash", Ease::InFlash},
};

const std::pair<const char*, AnimationClip::Property> PROPERTIES[] = {
    {"scale", AnimationClip::Property::Scale},
    {"position", AnimationClip::Property::Position},
    {"anchoredPosition", AnimationClip::Property::AnchoredPosition},
    {"sizeDelta", AnimationClip::Property::SizeDelta},
    {"rotation", AnimationClip::Property::Rotation},
    {"alpha", AnimationClip::Property::Alpha},
    {"color", AnimationClip::Property::Color},
    {"active", AnimationClip::Property::Active},
};

const std::pair<const char*, AnimationClip::WrapMode> WRAPS[] = {
    {"once", AnimationClip::WrapMode::Once},
    {"loop", AnimationClip::WrapMode::Loop},
    {"pingpong", AnimationClip::WrapMode::PingPong},
    {"clampForever", AnimationClip::WrapMode::ClampForever},
};

// The match is exact and case-sensitive: "Linear" is found, "linear" throws. A misspelt name
// therefore fails the whole clip instead of falling back to a default.
template <class T, size_t N>
T lookup(const std::pair<const char*, T> (&table)[N], const std::string& name, const char* what) {
    for (const auto& [text, value] : table)
        if (name == text) return value;
    throw std::runtime_error(std::string("unknown ") + what + " \"" + name + "\"");
}

// A lone number or boolean fills all four components but reports one: 0.5 gives (0.5, 0.5, 0.5,
// 0.5) with components 1. A list fills only what it has: [0.5, 2] gives (0.5, 2, 0, 0) with
// components 2. An empty list is refused by the final throw.
glm::vec4 readValue(const TemplateJson& v, int& components) {
    if (v.is_boolean()) {
        components = 1;
        return glm::vec4(v.get<bool>() ? 1.0f : 0.0f);
    }
    if (v.is_number()) {
        components = 1;
        return glm::vec4(v.get<float>());
    }
    if (v.is_array() && !v.empty() && v.size() <= 4) {
        glm::vec4 out(0.0f);
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) throw std::runtime_error("a key value holds numbers");
            out[static_cast<int>(i)] = v[i].get<float>();
        }
        components = static_cast<int>(v.size());
        return out;
    }
    throw std::runtime_error("a key value is a number, true/false, or a list of up to 4 numbers");
}

// Weak pointers let a clip die with its last user. The dead entry stays in the map until the next
// successful load of that file refills it.
struct SharedClips {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<const AnimationClip>> clips;
};

SharedClips& sharedClips() {
    static SharedClips instance;
    return instance;
}

} // namespace

// Times before the first key or after the last hold that key's value. With Linear keys 0 at 0 s
// and 1 at 0.3 s, time 0.15 gives t = 0.5 and the value 0.5.
glm::vec4 AnimationClip::sample(const Curve& curve, float time) {
    const auto& keys = curve.keys;
    if (keys.empty()) return glm::vec4(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key strictly later than time. The returns above have dealt with both ends,
    // so next is a real key and has one before it. When several keys share a time, the last of
    // them becomes prev, which gives an instant jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    auto prev = next - 1;
    if (curve.step) return prev->value;
    const float span = next->time - prev->time;
    const float t = span > 0 ? (time - prev->time) / span : 1.0f;
    return glm::mix(prev->value, next->value, ease(curve.ease, t));
}

std::shared_ptr<AnimationClip> AnimationClip::parse(const TemplateJson& j, std::string_view fallbackName) {
    if (!j.is_object()) throw std::runtime_error("a clip is a JSON object");
    auto clip = std::make_shared<AnimationClip>();
    // The fallback applies only when the key is absent; an explicit empty name is kept and then
    // refused.
    clip->name = j.value("name", std::string(fallbackName));
    if (clip->name.empty()) throw std::runtime_error("a clip needs a name");
    clip->wrapMode = lookup(WRAPS, j.value("wrap", std::string("once")), "wrap mode");
    // Starting at 0 means a clip with neither curves nor events gets length 0, and a derived
    // length can't be negative.
    float last = 0;
    if (j.contains("curves")) {
        for (const auto& c : j.at("curves")) {
            Curve curve;
            curve.path = c.value("path", std::string());
            curve.property = lookup(PROPERTIES, c.at("property").get<std::string>(), "property");
            const std::string easeName = c.value("ease", std::string("Linear"));
            // Step has no entry in EASES, so it has to be caught before the lookup, which would
            // throw on it.
            if (easeName == "Step")
                curve.step = true;
            else
                curve.ease = lookup(EASES, easeName, "ease");
            for (const auto& k : c.at("keys")) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number()) throw std::runtime_error("a key is [time, value]");
                Key key;
                key.time = k[0].get<float>();
                // Each key overwrites components, so the last key in file order sets the curve's
                // count.
                key.value = readValue(k[1], curve.components);
                curve.keys.push_back(key);
            }
            if (curve.keys.empty()) throw std::runtime_error("a curve needs keys");
            // Stable, so keys with equal times keep their file order, which decides the value a
            // jump lands on. It must run before back() is read as the latest key.
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const Key& a, const Key& b) { return a.time < b.time; });
            last = std::max(last, curve.keys.back().time);
            clip->curves.push_back(std::move(curve));
        }
    }
    if (j.contains("events")) {
        for (const auto& e : j.at("events")) {
            Event event;
            event.time = e.at("time").get<float>();
            event.function = e.at("function").get<std::string>();
            event.argument = e.value("argument", std::string());
            last = std::max(last, event.time);
            clip->events.push_back(std::move(event));
        }
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
    }
    // An explicit length wins even when it is shorter: a length of 0.2 with a last key at 0.3
    // stays 0.2.
    clip->length = j.contains("length") ? j.at("length").get<float>() : last;
    if (clip->length < 0) throw std::runtime_error("a clip's length is not negative");
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::parseFile(const std::vector<uint8_t>& bytes, std::string_view fallbackName) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (std::string deep = ResourceLimits::checkJsonDepth(text, "the clip"); !deep.empty()) throw std::runtime_error(deep);
    return parse(TemplateJson::parse(text), fallbackName);
}

std::shared_ptr<const AnimationClip> AnimationClip::loadShared(std::string_view path, const TemplateSources& sources,
                                                               std::string& error) {
    const std::filesystem::path file = sources.resolve(path, {".anim"});
    if (file.empty()) {
        error = "no animation clip \"" + std::string(path) + "\"";
        return nullptr;
    }
    SharedClips& shared = sharedClips();
    {
        // Held for the lookup only, so reading and parsing one file doesn't block loads of others.
        // Two threads may thus both miss and parse the same file.
        std::lock_guard lock(shared.mutex);
        if (auto it = shared.clips.find(file.string()); it != shared.clips.end())
            if (auto alive = it->second.lock()) return alive;
    }
    std::vector<uint8_t> bytes;
    if (!sources.read(file, ResourceLimits::ANIMATION_BYTES, bytes, error)) return nullptr;
    std::shared_ptr<const AnimationClip> clip;
    // The JSON library's exceptions derive from std::exception, not std::runtime_error, hence the
    // wider catch.
    try {
        clip = parseFile(bytes, file.stem().string());
    } catch (const std::exception& e) {
        error = "animation clip \"" + std::string(path) + "\": " + e.what();
        return nullptr;
    }
    std::lock_guard lock(shared.mutex);
    auto& slot = shared.clips[file.string()];
    // Another thread may have stored the same file in the meantime. Its clip is then returned and
    // this one dropped, so that callers share one object.
    if (auto alive = slot.lock()) return alive;
    slot = clip;
    return clip;
}

} // namespace engine
