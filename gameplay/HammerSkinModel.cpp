/*
 * Turns the JSON of one hammer skin into merged meshes and hangs them under a scene node. The
 * loader registered here hands a file's bytes to the parser, which checks the top level, decodes
 * the looks, builds a mesh and a transform for each part, groups the parts by look and merges each
 * group into one piece. Instantiation later only reads those pieces and makes a child node for
 * each. Bad input leaves through one throwing helper, so a model is either returned complete or
 * not at all.
 */
#include "gameplay/HammerSkinModel.h"

#include <map>
#include <set>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/render/MeshRenderer.h"
#include "engine/res/ResourceLimits.h"
#include "engine/res/Resources.h"
#include "engine/scene/Node.h"

namespace {

using nlohmann::json;

// Since this never returns, callers go on to use an iterator or value right after a failed check
// without an else branch.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("hammer model " + where + ": " + what);
}

glm::vec3 readVec3(const json& v, const std::string& where, const char* key) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        fail(where, std::string("\"") + key + "\" needs [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// The fallback stands in only for an absent key; a key that is present with a wrong value fails.
// The comparison is made after narrowing to float, so 1e-60 becomes 0 and is refused too.
float readPositive(const json& part, const std::string& where, const char* key, float fallback) {
    auto it = part.find(key);
    if (it == part.end()) return fallback;
    if (!it->is_number() || !(it->get<float>() > 0.0f)) fail(where, std::string("\"") + key + "\" needs a number above 0");
    return it->get<float>();
}

// The shape of one part, at its own size.
engine::Mesh makeShape(const json& part, const std::string& where) {
    // Serves both as the list of known shapes and as the dimension keys each one accepts. A new
    // shape needs an entry here and its own branch below.
    static const std::map<std::string, std::set<std::string>> KEYS = {
        {"box", {"size"}},
        {"slab", {"size", "bevel"}},
        {"cylinder", {"radius", "height"}},
        {"sphere", {"radius"}},
        {"chainLink", {"length", "width", "thickness"}},
    };
    static const std::set<std::string> COMMON = {"shape", "position", "rotation", "scale", "look"};
    auto shapeIt = part.find("shape");
    if (shapeIt == part.end() || !shapeIt->is_string())
        fail(where, "\"shape\" needs one of box, slab, cylinder, sphere, chainLink");
    const std::string shape = shapeIt->get<std::string>();
    auto keys = KEYS.find(shape);
    if (keys == KEYS.end()) fail(where, "unknown shape \"" + shape + "\" (box, slab, cylinder, sphere, chainLink)");
    // Keys are checked against the part's own shape, so "bevel" passes on a slab but fails on a
    // box, where it would have no effect.
    for (auto it = part.begin(); it != part.end(); ++it)
        if (!COMMON.count(it.key()) && !keys->second.count(it.key()))
            fail(where, "unknown key \"" + it.key() + "\" for a " + shape);

    if (shape == "box" || shape == "slab") {
        glm::vec3 size(1.0f);
        if (auto it = part.find("size"); it != part.end()) size = readVec3(*it, where, "size");
        if (!(size.x > 0 && size.y > 0 && size.z > 0)) fail(where, "\"size\" needs three numbers above 0");
        if (shape == "box") return engine::Mesh::box(size);
        float bevel = 0.05f;
        if (auto it = part.find("bevel"); it != part.end()) {
            // Unlike the other dimensions a bevel may be 0, which is why readPositive is not used
            // here.
            if (!it->is_number() || it->get<float>() < 0.0f) fail(where, "\"bevel\" needs a number from 0 up");
            bevel = it->get<float>();
        }
        return engine::Mesh::slab(size, bevel);
    }
    if (shape == "cylinder")
        return engine::Mesh::cylinder(readPositive(part, where, "radius", 0.5f), readPositive(part, where, "height", 1.0f));
    if (shape == "sphere") return engine::Mesh::sphere(readPositive(part, where, "radius", 0.5f));
    // Reached without a test of its own because KEYS has already limited the shape to five names;
    // a shape added there without a branch above would end up here as a chain link.
    return engine::Mesh::chainLink(readPositive(part, where, "length", 2.4f), readPositive(part, where, "width", 1.2f),
                                   readPositive(part, where, "thickness", 0.3f));
}

// The matrix scales first, then rotates, then moves. With scale [2, 1, 1], rotation [0, 0, 90] and
// position [0, 0, 1], the point (1, 0, 0) goes to (2, 0, 0), then (0, 2, 0), then (0, 2, 1). The
// three angles turn about x, then y, then z.
glm::mat4 partTransform(const json& part, const std::string& where) {
    glm::vec3 position(0.0f), rotation(0.0f), scale(1.0f);
    if (auto it = part.find("position"); it != part.end()) position = readVec3(*it, where, "position");
    if (auto it = part.find("rotation"); it != part.end()) rotation = readVec3(*it, where, "rotation");
    if (auto it = part.find("scale"); it != part.end()) scale = readVec3(*it, where, "scale");
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m *= glm::mat4_cast(glm::quat(glm::radians(rotation)));
    return glm::scale(m, scale);
}

} // namespace

std::shared_ptr<HammerSkinModel> HammerSkinModel::parse(std::string_view text, const std::string& where) {
    // Runs on the raw text, so nesting that is too deep is refused before any tree is built from
    // it.
    if (std::string deep = engine::ResourceLimits::checkJsonDepth(text, "the file"); !deep.empty()) fail(where, deep);
    json root;
    try {
        // The library's exceptions do not derive from std::runtime_error, so they are converted to
        // keep the promised exception type and to name the source.
        root = json::parse(text);
    } catch (const json::exception& e) {
        fail(where, std::string("not JSON: ") + e.what());
    }
    if (!root.is_object()) fail(where, "the file needs an object with \"looks\" and \"parts\"");
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "name" && it.key() != "looks" && it.key() != "parts")
            fail(where, "unknown key \"" + it.key() + "\"");

    auto model = std::make_shared<HammerSkinModel>();
    if (auto it = root.find("name"); it != root.end()) {
        if (!it->is_string()) fail(where, "\"name\" needs a text");
        model->name = it->get<std::string>();
    }

    std::map<std::string, std::shared_ptr<const engine::Material>> looks;
    auto looksIt = root.find("looks");
    if (looksIt == root.end() || !looksIt->is_object() || looksIt->empty())
        fail(where, "\"looks\" needs an object of named materials");
    // Materials are decoded before the parts, so that a part can be checked against the finished
    // names. Each look is written back to text because the material parser takes text.
    for (auto it = looksIt->begin(); it != looksIt->end(); ++it)
        looks[it.key()] = engine::Material::parse(it->dump(), where + " look \"" + it.key() + "\"");

    auto partsIt = root.find("parts");
    if (partsIt == root.end() || !partsIt->is_array() || partsIt->empty()) fail(where, "\"parts\" needs a list of parts");
    // Comes before the loop so that an oversized list costs no mesh generation.
    if (partsIt->size() > MAX_PARTS)
        fail(where, std::to_string(partsIt->size()) + " parts, over the limit of " + std::to_string(MAX_PARTS));
    // Parts of one look become one mesh, in the order the looks first appear.
    std::vector<std::string> order;
    // This map sorts by name, so the order of first use is kept in the separate list. Parts with
    // looks steel, brass, steel give the order steel, brass and two pieces, the first merged from
    // two parts.
    std::map<std::string, std::vector<std::pair<engine::Mesh, glm::mat4>>> byLook;
    for (size_t i = 0; i < partsIt->size(); ++i) {
        const json& part = (*partsIt)[i];
        // Parts are counted from 1 in messages: index 0 is reported as "part 1".
        const std::string at = where + " part " + std::to_string(i + 1);
        if (!part.is_object()) fail(at, "a part needs an object");
        auto lookIt = part.find("look");
        if (lookIt == part.end() || !lookIt->is_string()) fail(at, "\"look\" needs the name of one of \"looks\"");
        const std::string look = lookIt->get<std::string>();
        if (!looks.count(look)) fail(at, "unknown look \"" + look + "\"");
        engine::Mesh mesh = makeShape(part, at);
        // Has to come before the next line, where operator[] creates the entry and would make
        // every look seem already listed.
        if (!byLook.count(look)) order.push_back(look);
        byLook[look].emplace_back(std::move(mesh), partTransform(part, at));
    }
    for (const std::string& look : order) {
        std::vector<engine::Mesh::Part> parts;
        // The merge list holds pointers to the meshes stored in byLook, so the binding must stay a
        // reference and byLook must not change until the merge is done.
        for (const auto& [mesh, transform] : byLook[look]) parts.push_back({&mesh, transform});
        model->pieces.push_back({look, std::make_shared<engine::Mesh>(engine::Mesh::merge(parts)), looks[look]});
    }
    return model;
}

void HammerSkinModel::registerResourceType(engine::Resources& resources) {
    if (resources.hasType<HammerSkinModel>()) return;
    resources.registerType<HammerSkinModel>(
        "HammerSkinModel", {".json"},
        [](const engine::Resources::Bytes& bytes, const std::filesystem::path& file) {
            return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file.string());
        },
        MAX_FILE_BYTES);
}

// The parent must not be null. An earlier "skin" child is left in place, so a caller changing
// skins has to remove the old one itself.
engine::Node* HammerSkinModel::instantiate(engine::Node* parent) const {
    engine::Node* root = parent->createChild("skin");
    for (const Piece& piece : pieces) {
        engine::Node* child = root->createChild(piece.look);
        child->addComponent<engine::MeshRenderer>(piece.mesh, piece.material);
    }
    return root;
}
