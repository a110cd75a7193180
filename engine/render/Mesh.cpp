/*
 * Holds triangle geometry, derives bounds from it, and generates the stock shapes. The generators
 * append to a vertex and an index list and pass both to the constructor, which goes through
 * setData(), so bounds and version are set in one place. Triangles run counter-clockwise seen from
 * outside, and merge() preserves that under mirroring. Round shapes repeat a column of vertices
 * where the surface closes, because one vertex cannot hold both ends of the uv range. builtin()
 * caches the shapes it is asked for by name and shares them.
 */
#include "engine/render/Mesh.h"

#include <atomic>
#include <cassert>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

constexpr float TWO_PI = glm::two_pi<float>();
// Edge band of the box faces, in uv units: about 6 % of a face on each side.
constexpr float BOX_FACE_EDGES = 0.06f;

// Appends a quad a-b-c-d (counter-clockwise seen from outside) with one normal.
void addQuad(std::vector<Vertex>& v, std::vector<uint32_t>& idx, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
             const glm::vec3& d, const glm::vec3& normal, const glm::vec2& uvA, const glm::vec2& uvB, const glm::vec2& uvC,
             const glm::vec2& uvD) {
    // Taken before the pushes, so it is the index of a. The two triangles a-b-c and a-c-d share
    // the diagonal from a to c.
    const auto base = static_cast<uint32_t>(v.size());
    v.push_back({a, normal, uvA});
    v.push_back({b, normal, uvB});
    v.push_back({c, normal, uvC});
    v.push_back({d, normal, uvD});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Points towards the side from which a, b, c appear counter-clockwise, so swapping two arguments
// flips it.
glm::vec3 faceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    return glm::normalize(glm::cross(b - a, c - a));
}

} // namespace

// One counter serves all meshes, so two meshes never receive the same number, even when they are
// filled on different threads. The first value handed out is 1, which leaves 0 to mean "nothing
// uploaded" in GpuMesh.
uint64_t Mesh::nextVersion() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

// Delegating to setData() gives a constructed mesh its bounds and version the same way as a
// refilled one.
Mesh::Mesh(std::vector<Vertex> vertices, std::vector<uint32_t> indices) { setData(std::move(vertices), std::move(indices)); }

// Replaces the geometry alone: cell shades, shadow mesh and face edges set earlier stay as they
// are, so a caller whose shape changes has to renew those itself.
void Mesh::setData(std::vector<Vertex> vertices, std::vector<uint32_t> indices) {
    assert(indices.size() % 3 == 0 && "a mesh is made of whole triangles");
    _vertices = std::move(vertices);
    _indices = std::move(indices);
    // Reset first, because include() merely widens the box and the old extents would otherwise
    // linger.
    _bounds = {};
    for (const Vertex& v : _vertices) _bounds.include(v.position);
    _version = nextVersion();
}

// The new version is what makes GpuMeshCache::bind() notice the change. One version covers the
// whole mesh, so the vertices and indices are uploaded again as well.
void Mesh::setCellShades(CellShades shades) {
    assert(shades.texels.size() == static_cast<size_t>(shades.size.x) * shades.size.y * shades.size.z &&
           "one texel per cell of the block");
    _cellShades = std::move(shades);
    _version = nextVersion();
}

// Joins the parts into one mesh, with their transforms baked into the vertices. Parts without a
// mesh are skipped in both passes. Cell shades, shadow meshes and face edges of the parts are not
// carried over.
Mesh Mesh::merge(const std::vector<Part>& parts) {
    size_t vertexCount = 0, indexCount = 0;
    for (const Part& part : parts)
        if (part.mesh) {
            vertexCount += part.mesh->vertices().size();
            indexCount += part.mesh->indices().size();
        }
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    vertices.reserve(vertexCount);
    indices.reserve(indexCount);
    for (const Part& part : parts) {
        if (!part.mesh) continue;
        // The upper-left 3 × 3 holds rotation and scale without the translation, which must not
        // affect normals.
        const glm::mat3 linear(part.transform);
        // Normals go through the inverse transpose, so they stay perpendicular under a
        // non-uniform scale.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        // A mirroring transform turns the triangles inside out unless their order is reversed.
        const bool mirrored = glm::determinant(linear) < 0.0f;
        // Indices of a part count from its own first vertex; adding base shifts them. After a
        // 24-vertex box, the next part's index 0 becomes 24.
        const auto base = static_cast<uint32_t>(vertices.size());
        // Iterates by value, so the source mesh stays untouched and the fields not changed below
        // are copied as they are.
        for (Vertex v : part.mesh->vertices()) {
            v.position = glm::vec3(part.transform * glm::vec4(v.position, 1.0f));
            // Under a scale of (2, 1, 1) the normal (0.707, 0.707, 0) becomes (0.354, 0.707, 0),
            // and after normalising (0.447, 0.894, 0): it tilts away from the stretched axis.
            const glm::vec3 n = normalMatrix * v.normal;
            const float length = glm::length(n);
            // A zero-length result keeps the original normal, avoiding a division by zero.
            v.normal = length > 0.0f ? n / length : v.normal;
            vertices.push_back(v);
        }
        const auto& source = part.mesh->indices();
        // The bound i + 2 skips an incomplete last triangle, which can reach this point when
        // asserts are compiled out.
        for (size_t i = 0; i + 2 < source.size(); i += 3) {
            if (mirrored)
                indices.insert(indices.end(), {base + source[i], base + source[i + 2], base + source[i + 1]});
            else
                indices.insert(indices.end(), {base + source[i], base + source[i + 1], base + source[i + 2]});
        }
    }
    return Mesh(std::move(vertices), std::move(indices));
}

Mesh Mesh::box(const glm::vec3& size) {
    const glm::vec3 h = size * 0.5f;
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    // Six faces of four vertices and six indices. Corners are not shared between faces, since each
    // face needs its own normal and uv there.
    v.reserve(24);
    idx.reserve(36);
    const glm::vec2 uv0(0, 0), uv1(1, 0), uv2(1, 1), uv3(0, 1);
    // +x, -x, +y, -y, +z, -z; each quad counter-clockwise seen from outside.
    addQuad(v, idx, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {1, 0, 0}, uv0, uv1, uv2, uv3);
    addQuad(v, idx, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-1, 0, 0}, uv0, uv1, uv2,
            uv3);
    addQuad(v, idx, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 1, 0}, uv0, uv1, uv2, uv3);
    addQuad(v, idx, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, -1, 0}, uv0, uv1, uv2,
            uv3);
    addQuad(v, idx, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1}, uv0, uv1, uv2, uv3);
    addQuad(v, idx, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {0, 0, -1}, uv0, uv1, uv2,
            uv3);
    Mesh mesh(std::move(v), std::move(idx));
    mesh.setFaceEdges(BOX_FACE_EDGES);

    // The shadow map needs only the 8 corners: a third of the vertices to transform.
    std::vector<Vertex> corners;
    // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is binary
    // 101, so it sits at (h.x, -h.y, h.z). The index table below relies on this numbering: the +x
    // face uses 1, 3, 7 and 5, the corners with bit 0 set.
    for (int i = 0; i < 8; ++i)
        corners.push_back({glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z)});
    std::vector<uint32_t> cornerIdx = {
        1, 3, 7, 1, 7, 5, // +x
        0, 4, 6, 0, 6, 2, // -x
        2, 6, 7, 2, 7, 3, // +y
        0, 1, 5, 0, 5, 4, // -y
        4, 5, 7, 4, 7, 6, // +z
        0, 2, 3, 0, 3, 1, // -z
    };
    // The corners span the same box as the full mesh, so the shadow keeps its outline.
    mesh.setShadowMesh(std::make_shared<const Mesh>(std::move(corners), std::move(cornerIdx)));
    return mesh;
}

// Bevels the top edges alone; the sides meet the bottom at square edges.
Mesh Mesh::slab(const glm::vec3& size, float bevel) {
    const glm::vec3 h = size * 0.5f;
    // Staying below the smallest half extent keeps the inset top from shrinking to nothing and
    // leaves the sides some height. A slab of size 1 allows at most 0.495; with a bevel of 0.05,
    // edgeY, ix and iz are all 0.45.
    bevel = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}) * 0.99f);
    const float topY = h.y, edgeY = h.y - bevel, bottomY = -h.y;
    const float ix = h.x - bevel, iz = h.z - bevel;
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    // Takes uv straight from x and z, so a texture repeats per unit of length instead of
    // stretching with the size. Top and chamfers both use it, which makes the texture run on
    // across their shared edges.
    auto uvXZ = [](const glm::vec3& p) { return glm::vec2(p.x, p.z); };
    // The normal comes from the first three corners, so their order decides which way the quad
    // faces, and d has to lie in the same plane.
    auto quad = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, const glm::vec2& ua,
                    const glm::vec2& ub, const glm::vec2& uc,
                    const glm::vec2& ud) { addQuad(v, idx, a, b, c, d, faceNormal(a, b, c), ua, ub, uc, ud); };
    // Top, inset by the bevel.
    {
        glm::vec3 a{-ix, topY, iz}, b{ix, topY, iz}, c{ix, topY, -iz}, d{-ix, topY, -iz};
        quad(a, b, c, d, uvXZ(a), uvXZ(b), uvXZ(c), uvXZ(d));
    }
    // Chamfers from the top's edge down to the sides.
    {
        // The lower edge has the full width and the upper one the inset width. Neighbouring
        // chamfers share their slanted ends, so the corners close without extra triangles.
        glm::vec3 a{-h.x, edgeY, h.z}, b{h.x, edgeY, h.z}, c{ix, topY, iz}, d{-ix, topY, iz};
        quad(a, b, c, d, uvXZ(a), uvXZ(b), uvXZ(c), uvXZ(d));
        a = {h.x, edgeY, -h.z}, b = {-h.x, edgeY, -h.z}, c = {-ix, topY, -iz}, d = {ix, topY, -iz};
        quad(a, b, c, d, uvXZ(a), uvXZ(b), uvXZ(c), uvXZ(d));
        a = {h.x, edgeY, h.z}, b = {h.x, edgeY, -h.z}, c = {ix, topY, -iz}, d = {ix, topY, iz};
        quad(a, b, c, d, uvXZ(a), uvXZ(b), uvXZ(c), uvXZ(d));
        a = {-h.x, edgeY, -h.z}, b = {-h.x, edgeY, h.z}, c = {-ix, topY, iz}, d = {-ix, topY, -iz};
        quad(a, b, c, d, uvXZ(a), uvXZ(b), uvXZ(c), uvXZ(d));
    }
    // Sides, with uv along the side and down it.
    const float sideV = edgeY - bottomY;
    // Here v is 0 at the bottom and sideV at the chamfer: 0.95 for a height of 1 and a bevel of
    // 0.05.
    quad({-h.x, bottomY, h.z}, {h.x, bottomY, h.z}, {h.x, edgeY, h.z}, {-h.x, edgeY, h.z}, {0, 0}, {size.x, 0},
         {size.x, sideV}, {0, sideV});
    quad({h.x, bottomY, -h.z}, {-h.x, bottomY, -h.z}, {-h.x, edgeY, -h.z}, {h.x, edgeY, -h.z}, {0, 0}, {size.x, 0},
         {size.x, sideV}, {0, sideV});
    quad({h.x, bottomY, h.z}, {h.x, bottomY, -h.z}, {h.x, edgeY, -h.z}, {h.x, edgeY, h.z}, {0, 0}, {size.z, 0},
         {size.z, sideV}, {0, sideV});
    quad({-h.x, bottomY, -h.z}, {-h.x, bottomY, h.z}, {-h.x, edgeY, h.z}, {-h.x, edgeY, -h.z}, {0, 0}, {size.z, 0},
         {size.z, sideV}, {0, sideV});
    // Bottom.
    quad({-h.x, bottomY, -h.z}, {h.x, bottomY, -h.z}, {h.x, bottomY, h.z}, {-h.x, bottomY, h.z}, {0, 0}, {size.x, 0},
         {size.x, size.z}, {0, size.z});
    return Mesh(std::move(v), std::move(idx));
}

Mesh Mesh::cylinder(float radius, float height, int segments) {
    // Three is the fewest segments that enclose a volume.
    segments = std::max(segments, 3);
    const float hy = height * 0.5f;
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    // Sides: one extra column so the seam gets its own uv.
    for (int i = 0; i <= segments; ++i) {
        const float a = TWO_PI * static_cast<float>(i) / static_cast<float>(segments);
        // Angle 0 points along +z and grows towards +x: with four segments, i = 1 gives (1, 0, 0).
        // The normal is purely radial, so the shading runs smoothly around the side.
        const glm::vec3 n(std::sin(a), 0.0f, std::cos(a));
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        // Bottom first, then top: column i owns vertices 2i and 2i + 1, which the index loop below
        // depends on.
        v.push_back({n * radius + glm::vec3(0, -hy, 0), n, {u, 0}});
        v.push_back({n * radius + glm::vec3(0, hy, 0), n, {u, 1}});
    }
    for (int i = 0; i < segments; ++i) {
        const auto b = static_cast<uint32_t>(i * 2);
        idx.insert(idx.end(), {b, b + 2, b + 3, b, b + 3, b + 1});
    }
    // Caps as fans around a centre vertex.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? hy : -hy;
        const glm::vec3 n(0, cap == 0 ? 1.0f : -1.0f, 0);
        // The caps get vertices of their own, because the rim vertices of the side carry radial
        // normals.
        const auto centre = static_cast<uint32_t>(v.size());
        v.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
        for (int i = 0; i < segments; ++i) {
            const float a = TWO_PI * static_cast<float>(i) / static_cast<float>(segments);
            v.push_back({{std::sin(a) * radius, y, std::cos(a) * radius},
                         n,
                         {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
        }
        for (int i = 0; i < segments; ++i) {
            const uint32_t a = centre + 1 + static_cast<uint32_t>(i);
            // The modulo closes the fan on its first rim vertex: with 8 segments, i = 7 pairs rim
            // vertices 7 and 0. No repeated vertex is needed here, as the cap's uv has no seam.
            const uint32_t b = centre + 1 + static_cast<uint32_t>((i + 1) % segments);
            // Seen from below, the same angular order runs clockwise, so the lower cap swaps a and
            // b to face down.
            if (cap == 0)
                idx.insert(idx.end(), {centre, a, b});
            else
                idx.insert(idx.end(), {centre, b, a});
        }
    }
    return Mesh(std::move(v), std::move(idx));
}

// Sweeps a circle along a closed centre line: centreLine() maps arc length to a point and
// direction, samples picks the arc lengths, and a ring of vertices is placed at each of them and
// joined to the next.
Mesh Mesh::chainLink(float length, float width, float thickness, int pathSegments, int tubeSegments) {
    pathSegments = std::max(pathSegments, 8);
    tubeSegments = std::max(tubeSegments, 3);
    const float tube = thickness * 0.5f;
    // The tube's centre line: a stadium in the y/z plane, two half circles joined by straight runs.
    const float bendRadius = std::max(width * 0.5f - tube, tube * 0.5f);
    // For length 2.4, width 1.2 and thickness 0.3, tube is 0.15, bendRadius 0.45 and straight 0.6;
    // 0.6 + 0.45 + 0.15 gives back half the length. A length too short for straight runs yields 0,
    // which leaves a plain ring.
    const float straight = std::max(length * 0.5f - tube - bendRadius, 0.0f);
    const float bendLength = glm::pi<float>() * bendRadius;
    const float total = 4.0f * straight + 2.0f * bendLength;
    // Point and tangent at arc length s along the centre line, starting at (0, bendRadius, 0)
    // heading towards +z.
    auto centreLine = [&](float s, glm::vec3& point, glm::vec3& tangent) {
        s = std::fmod(s, total);
        // The path starts halfway along one straight run, so that run is split into a first and a
        // last half. The last half has no entry here; it is whatever remains after the four
        // subtractions.
        const float runs[4] = {straight, bendLength, 2.0f * straight, bendLength};
        if (s < runs[0]) {
            point = {0, bendRadius, s};
            tangent = {0, 0, 1};
            return;
        }
        // Each subtraction turns s into the distance covered within the next leg.
        s -= runs[0];
        if (s < runs[1]) {
            // Arc length divided by radius is the angle. At pi the point is (0, -bendRadius,
            // straight), exactly where the next leg begins.
            const float a = s / bendRadius; // 0..pi around the +z end
            point = {0, bendRadius * std::cos(a), straight + bendRadius * std::sin(a)};
            tangent = {0, -std::sin(a), std::cos(a)};
            return;
        }
        s -= runs[1];
        if (s < runs[2]) {
            point = {0, -bendRadius, straight - s};
            tangent = {0, 0, -1};
            return;
        }
        s -= runs[2];
        if (s < runs[3]) {
            const float a = s / bendRadius; // 0..pi around the -z end
            point = {0, -bendRadius * std::cos(a), -straight - bendRadius * std::sin(a)};
            tangent = {0, std::sin(a), -std::cos(a)};
            return;
        }
        s -= runs[3];
        // Runs from -straight up to 0, where it meets the start of the path.
        point = {0, bendRadius, -straight + s};
        tangent = {0, 0, 1};
    };
    // Spread the path's samples so that each straight run and each bend gets its share.
    std::vector<float> samples;
    // pathSegments refines the bends alone: 24 gives 10 per bend, and with one sample for each of
    // the three straight pieces that makes 23 rings.
    const int bendSegments = std::max(pathSegments / 2 - 2, 3);
    // Leaves out the end of the run, because the following run adds that position as its start;
    // including it would create two coinciding rings.
    auto addRun = [&](float start, float runLength, int count) {
        for (int i = 0; i < count; ++i)
            samples.push_back(start + runLength * static_cast<float>(i) / static_cast<float>(count));
    };
    float s = 0;
    // One sample is enough, as a straight tube needs no subdivision. Skipping an empty run avoids
    // a ring at the same place as the bend's first.
    if (straight > 0) addRun(s, straight, 1);
    s += straight;
    addRun(s, bendLength, bendSegments);
    s += bendLength;
    if (straight > 0) addRun(s, 2.0f * straight, 1);
    s += 2.0f * straight;
    addRun(s, bendLength, bendSegments);
    s += bendLength;
    if (straight > 0) addRun(s, straight, 1);

    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    const int rings = static_cast<int>(samples.size());
    const glm::vec3 side(1, 0, 0); // the loop's plane normal
    // The extra ring repeats the position of ring 0 with u = 1, so the texture does not run
    // backwards across the last gap. It has no entry in samples, hence the 0.0f below.
    for (int r = 0; r <= rings; ++r) {
        glm::vec3 p, t;
        centreLine(r == rings ? 0.0f : samples[static_cast<size_t>(r)], p, t);
        const glm::vec3 out = glm::normalize(glm::cross(t, side)); // away from the loop's centre
        for (int k = 0; k <= tubeSegments; ++k) {
            const float a = TWO_PI * static_cast<float>(k) / static_cast<float>(tubeSegments);
            // out and side are unit vectors at right angles to each other and to the path, so n is
            // a unit vector and serves both as normal and as offset direction.
            const glm::vec3 n = out * std::cos(a) + side * std::sin(a);
            v.push_back({p + n * tube,
                         n,
                         {static_cast<float>(r) / static_cast<float>(rings),
                          static_cast<float>(k) / static_cast<float>(tubeSegments)}});
        }
    }
    const auto columns = static_cast<uint32_t>(tubeSegments + 1);
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < tubeSegments; ++k) {
            // Vertices form a grid of rings by columns: b is the same column one ring further, and
            // + 1 is the next position around the tube.
            const uint32_t a = static_cast<uint32_t>(r) * columns + static_cast<uint32_t>(k);
            const uint32_t b = a + columns;
            idx.insert(idx.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    return Mesh(std::move(v), std::move(idx));
}

Mesh Mesh::sphere(float radius, int rings, int segments) {
    // Two rings leave one row of vertices between the poles, the least that gives a volume.
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    for (int r = 0; r <= rings; ++r) {
        // Runs from 0 at the top pole (+y) to pi at the bottom one, which is why v is flipped to
        // be 1 at the top.
        const float polar = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float a = TWO_PI * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 n(std::sin(polar) * std::sin(a), std::cos(polar), std::sin(polar) * std::cos(a));
            // Each pole is a full row of vertices at nearly one point, so the triangles there can
            // have different u values.
            v.push_back({n * radius,
                         n,
                         {static_cast<float>(s) / static_cast<float>(segments),
                          1.0f - static_cast<float>(r) / static_cast<float>(rings)}});
        }
    }
    const auto columns = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = static_cast<uint32_t>(r) * columns + static_cast<uint32_t>(s);
            const uint32_t b = a + columns;
            // At a pole, one edge of the grid cell shrinks to a point and one of its two triangles
            // has no area, so it is left out. With 4 rings and 8 segments that makes 48 triangles
            // instead of 64.
            if (r != 0) idx.insert(idx.end(), {a, b, a + 1});
            if (r != rings - 1) idx.insert(idx.end(), {a + 1, b, b + 1});
        }
    return Mesh(std::move(v), std::move(idx));
}

// Repeated requests for a name return the same mesh, so its users also share one GPU copy. An
// unknown name gives nullptr and is not stored.
std::shared_ptr<const Mesh> Mesh::builtin(std::string_view name) {
    static std::mutex mutex;
    // std::less<> allows a lookup by string_view without building a string. The cache holds a
    // reference to each mesh, so they outlive their users.
    static std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> cache;
    // Held while the shape is generated too, so two threads asking for the same name cannot both
    // build it.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    Mesh mesh;
    if (name == "box")
        mesh = box();
    else if (name == "slab")
        mesh = slab(glm::vec3(1.0f), 0.05f);
    else if (name == "cylinder")
        mesh = cylinder(0.5f, 1.0f);
    else if (name == "chainLink")
        mesh = chainLink(2.4f, 1.2f, 0.3f);
    else if (name == "sphere")
        mesh = sphere(0.5f);
    else
        return nullptr;
    auto shared = std::make_shared<const Mesh>(std::move(mesh));
    cache.emplace(std::string(name), shared);
    return shared;
}

} // namespace engine
