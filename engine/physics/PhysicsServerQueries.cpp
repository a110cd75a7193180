// PhysicsServer: ray and box-sweep queries over both Bullet worlds.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsServer.h"
#include "engine/physics/ServerRecords.h"

namespace engine {

namespace {

// Bullet passes the normal in world space or in the hit object's own frame, as the flag says. Only
// the basis is applied to a local normal: it is a direction, so the object's position must not
// enter into it.
glm::vec3 worldNormal(const btCollisionObject* object, const btVector3& normal, bool inWorldSpace) {
    const btVector3 n = inWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
    return toGlm(n);
}

// One raw hit of a query, before it is turned into a collider.
struct RawHit {
    const btCollisionObject* object;
    // Picks the collider within the hit body through colliderAt; -1 when Bullet gave no shape
    // info.
    int childIndex;
    // World units along the query, 0 for an object the box already overlaps at its start.
    float distance;
    glm::vec3 point;
    glm::vec3 normal;
};

// Gathers every ray hit that passes the filter. The caller must fill in from, to and length before
// the test, because points and distances are worked out from them here.
struct AllRayHits : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    float length = 0;
    std::vector<RawHit> hits;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet puts the index of the child in m_triangleIndex.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const btVector3 point = from.lerp(to, r.m_hitFraction);
        // The fraction runs from 0 to 1 over the segment, so 0.25 on a ray 20 long gives a
        // distance of 5.
        hits.push_back({r.m_collisionObject, child, r.m_hitFraction * length, toGlm(point),
                        worldNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace)});
        // Not lowering the closest fraction keeps Bullet reporting everything along the ray.
        return m_closestHitFraction;
    }
};

struct AllSweepHits : btCollisionWorld::ConvexResultCallback {
    float length = 0;
    std::vector<RawHit> hits;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // In spite of its name m_hitPointLocal is a world position for a convex sweep, so it needs
        // no transform.
        hits.push_back({r.m_hitCollisionObject, child, r.m_hitFraction * length, toGlm(r.m_hitPointLocal),
                        worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace)});
        return m_closestHitFraction;
    }
};

// Everything a box overlaps where it stands: a convex sweep misses some of the objects it
// starts inside of.
struct StartOverlaps : btCollisionWorld::ContactResultCallback {
    // Must be set before contactTest: it is how addSingleResult tells the box from the object it
    // touches.
    const btCollisionObject* probe = nullptr;
    std::vector<RawHit> hits;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A negative distance is penetration; at zero or above the shapes only touch or are close.
        if (cp.getDistance() >= 0) return 0;
        // The probe can be on either side of a contact. Index, point and normal are all picked by
        // this flag, so that they describe the other object, with the normal pointing from it
        // towards the box.
        const bool otherIsB = w0->getCollisionObject() == probe;
        const btCollisionObject* other = otherIsB ? w1->getCollisionObject() : w0->getCollisionObject();
        // m_normalWorldOnB points from B towards A.
        const btVector3 normal = otherIsB ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        const btVector3 point = otherIsB ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
        hits.push_back({other, otherIsB ? index1 : index0, 0.0f, toGlm(point), toGlm(normal)});
        return 0;
    }
};

// Turns raw hits into the final answer: finds the collider of each, drops those on other layers,
// keeps the nearest per collider and sorts by distance. Hits without a body or collider are
// skipped.
std::vector<QueryHit> resolveHits(std::vector<RawHit>& raw, LayerMask layers) {
    struct Hit {
        const ServerCollider* collider;
        QueryHit hit;
    };
    std::vector<Hit> hits;
    hits.reserve(raw.size());
    for (const RawHit& h : raw) {
        auto* body = static_cast<const ServerBody*>(h.object->getUserPointer());
        const ServerCollider* collider = body ? body->colliderAt(h.childIndex) : nullptr;
        if (!collider) continue;
        // Bullet filters whole objects, while the layer belongs to the collider, so each hit is
        // checked once more here.
        if (!(layers & layerBit(collider->def.layer))) continue;
        hits.push_back({collider, {collider->id, h.point, h.normal, h.distance}});
    }
    // One hit per collider, the nearest; ties in collider order.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.collider != b.collider) return a.collider < b.collider;
        return a.hit.distance < b.hit.distance;
    });
    // unique drops only neighbours, so it relies on the sort above. Hits A at 3, B at 1 and A at 0
    // sort to A0, A3, B1 (if A has the lower address) and leave A0, B1.
    hits.erase(std::unique(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.collider == b.collider; }),
               hits.end());
    // The first sort went by address, which means nothing to callers; this one puts the nearest
    // first and settles equal distances by def.order.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.hit.distance != b.hit.distance) return a.hit.distance < b.hit.distance;
        return a.collider->def.order < b.collider->def.order;
    });
    std::vector<QueryHit> result;
    result.reserve(hits.size());
    for (const Hit& h : hits) result.push_back(h.hit);
    return result;
}

} // namespace

// A length that takes a query from this point past everything in both worlds: the distance to the
// farthest corner of their joint bounds, plus 1. It lets callers pass a huge or infinite
// maxDistance.
float PhysicsServer::reach(const glm::vec3& from) const {
    btVector3 lo, hi;
    _broadphase->getBroadphaseAabb(lo, hi);
    if (_standing->getNumCollisionObjects() > 0) {
        btVector3 slo, shi;
        _standingBroadphase->getBroadphaseAabb(slo, shi);
        lo.setMin(slo);
        hi.setMax(shi);
    }
    float farthest = 0;
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of corner picks low or high on one axis: 5 (binary 101) is hi.x, lo.y, hi.z.
        const glm::vec3 c((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(), (corner & 4) ? hi.z() : lo.z());
        farthest = std::max(farthest, glm::length(c - from));
    }
    return farthest + 1.0f;
}

std::vector<QueryHit> PhysicsServer::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                             LayerMask layers) const {
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN is turned away too.
    if (!(length > 1e-12f) || !(maxDistance > 0)) return {};
    const glm::vec3 dir = direction / length;
    // With the farthest corner 49 away, a maxDistance of 1000 becomes 50, and an infinite one
    // still gives a finite end point.
    const float distance = std::min(maxDistance, reach(origin));
    AllRayHits callback;
    callback.from = toBullet(origin);
    callback.to = toBullet(origin + dir * distance);
    callback.length = distance;
    callback.m_collisionFilterGroup = physics_filter::QUERY_GROUP;
    callback.m_collisionFilterMask = physics_filter::queryMask(layers);
    // The default sub-simplex cast stops up to a centimetre short on long rays; GJK is exact.
    callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    _world->rayTest(callback.from, callback.to, callback);
    // The same callback serves both worlds, so their hits are merged and sorted together below.
    if (layers & layerBit(PhysicsLayer::StandingBox) && _standing->getNumCollisionObjects() > 0)
        _standing->rayTest(callback.from, callback.to, callback);
    return resolveHits(callback.hits, layers);
}

std::vector<QueryHit> PhysicsServer::boxSweep(const glm::vec3& center, const glm::vec3& halfExtents,
                                              const glm::quat& rotation, const glm::vec3& direction, float maxDistance,
                                              LayerMask layers) const {
    const glm::vec3 half = glm::abs(halfExtents);
    const float smallest = std::min({half.x, half.y, half.z});
    // A box with no size to speak of is cast as a ray from its centre.
    if (std::max({half.x, half.y, half.z}) <= 1e-6f) return raycast(center, direction, maxDistance, layers);
    const float length = glm::length(direction);
    // Unlike for a ray, a distance of 0 is allowed: it reports what the box overlaps where it
    // stands. The direction must still have a length.
    if (!(length > 1e-12f) || !(maxDistance >= 0)) return {};
    const glm::vec3 dir = direction / length;
    const float distance = std::min(maxDistance, reach(center) + glm::length(half));

    btBoxShape box(toBullet(half));
    // The margin lies inside the box, so it must stay below the smallest half extent: 0.02 gives
    // 0.01, while 0.5 is capped at 0.04.
    box.setMargin(std::clamp(smallest * 0.5f, 0.0f, 0.04f));
    const btQuaternion q = toBullet(glm::normalize(rotation));
    const btTransform from(q, toBullet(center));
    // Both ends share one rotation, so the box slides without turning.
    const btTransform to(q, toBullet(center + dir * distance));

    AllSweepHits sweep;
    sweep.length = distance;
    sweep.m_collisionFilterGroup = physics_filter::QUERY_GROUP;
    sweep.m_collisionFilterMask = physics_filter::queryMask(layers);
    const bool standing = (layers & layerBit(PhysicsLayer::StandingBox)) && _standing->getNumCollisionObjects() > 0;
    if (distance > 0) {
        _world->convexSweepTest(&box, from, to, sweep, 0.0f);
        if (standing) _standing->convexSweepTest(&box, from, to, sweep, 0.0f);
    }

    // A passing object that is in neither world; it borrows the box on the stack, and both last
    // only for this call.
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(from);
    StartOverlaps overlaps;
    overlaps.probe = &probe;
    overlaps.m_collisionFilterGroup = physics_filter::QUERY_GROUP;
    overlaps.m_collisionFilterMask = physics_filter::queryMask(layers);
    _world->contactTest(&probe, overlaps);
    if (standing) _standing->contactTest(&probe, overlaps);

    std::vector<RawHit> raw = std::move(sweep.hits);
    // A collider found by both the sweep and the overlap test ends up as one hit, since
    // resolveHits keeps the smaller distance.
    raw.insert(raw.end(), overlaps.hits.begin(), overlaps.hits.end());
    return resolveHits(raw, layers);
}

} // namespace engine
