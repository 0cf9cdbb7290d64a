#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/RecycledBlocks.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringConstraint.h"
#include "engine/physics/SpringJoint.h"

namespace engine {

namespace detail {

struct BodyProxy;
struct JointProxy;

// What a Bullet collision object's user pointer points at.
enum ProxyKind : int { kColliderObject = 1, kBodyObject = 2 };

// The transforms that moved since the last sync, each proxy once. Moves may come from the job
// workers (objects turned to the camera), so the list takes a lock.
struct MovedList {
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
    std::vector<struct MoveWatch*> items;
};

struct MoveWatch : TransformObserver {
    MovedList* list = nullptr;
    std::atomic<bool> queued{false};
    bool isBody = false;

    MoveWatch() = default;
    MoveWatch(const MoveWatch&) = delete;
    MoveWatch& operator=(const MoveWatch&) = delete;

    void TransformChanged() override {
        if (!list || queued.exchange(true, std::memory_order_acq_rel)) return;
        while (list->lock.test_and_set(std::memory_order_acquire)) {
        }
        list->items.push_back(this);
        list->lock.clear(std::memory_order_release);
    }
    // Hears `t`, queueing itself on `moved` when it moves.
    void Start(Transform& t, MovedList& moved) {
        list = &moved;
        Watch(&t);
    }
    void Stop() {
        Watch(nullptr);
        if (list && queued.exchange(false, std::memory_order_acq_rel)) {
            while (list->lock.test_and_set(std::memory_order_acquire)) {
            }
            std::erase(list->items, this);
            list->lock.clear(std::memory_order_release);
        }
        list = nullptr;
    }
};

struct ColliderProxy : MoveWatch {
    Collider* collider = nullptr;
    size_t index = 0;
    // Set while the collider is part of a body's shape; otherwise it is a standalone object.
    BodyProxy* body = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    WorldShape built{};
    glm::mat4 matrix{0.0f};
    int layer = -1;
    bool dirty = true;
};

struct BodyProxy : MoveWatch {
    Rigidbody* rb = nullptr;
    size_t index = 0;
    std::unique_ptr<btRigidBody> body;
    // The compound or empty shape when the body is not simply its one collider's shape.
    std::unique_ptr<btCollisionShape> ownShape;
    std::vector<ColliderProxy*> parts;
    std::vector<JointProxy*> joints;
    glm::mat4 matrix{0.0f};
    int layer = -1;
    bool kinematic = false;
    bool dirty = true;
    // The body's island: dynamic bodies joined through joints (kinematic ones end an island).
    BodyProxy* islandParent = nullptr;
    float islandSubstep = 0;
    // Activation state kept while the body sits out another island's substeps.
    int heldState = 0;
    float heldDeactivation = 0;
};

struct JointProxy {
    SpringJoint* joint = nullptr;
    size_t index = 0;
    std::unique_ptr<SpringConstraint> constraint;
    BodyProxy* a = nullptr;
    BodyProxy* b = nullptr;
    bool dirty = true;
};

} // namespace detail

using detail::BodyProxy;
using detail::ColliderProxy;
using detail::JointProxy;
using detail::SpringConstraint;

namespace {

// A proxy from `free` (those taken out of play, used again so that pooled objects coming back
// allocate nothing), or a new one when it is empty; `live` proxies are in play. A new proxy makes
// room for every proxy to come back, so that taking one out of play later allocates nothing.
template <class T>
std::unique_ptr<T> TakeProxy(std::vector<std::unique_ptr<T>>& free, size_t live) {
    if (free.empty()) {
        if (free.capacity() < live + 1) free.reserve(std::max(live + 1, 2 * free.capacity()));
        return std::make_unique<T>();
    }
    std::unique_ptr<T> p = std::move(free.back());
    free.pop_back();
    return p;
}

// Bullet's memory comes from recycled blocks. Its broadphase frees and makes tree nodes whenever
// a box moves between its trees of moving and of still things (a box untouched for two substeps
// goes to the still tree, and back when it moves), and bodies, shapes and joints of pooled
// objects coming back into play are made again: all of it would reach the heap every frame.
// Each block carries its size in front, since Bullet frees without one.
constexpr std::size_t kBlockHeader = 16;

void* TakeBulletBlock(size_t size, int alignment) {
    if (alignment > int(kBlockHeader)) {
        // Bullet asks for 16 bytes everywhere; a larger alignment takes a plain over-aligned block.
        auto* raw = static_cast<unsigned char*>(
            ::operator new(size + size_t(alignment), std::align_val_t(alignment)));
        auto* header = reinterpret_cast<std::size_t*>(raw + alignment - kBlockHeader);
        header[0] = 0;
        header[1] = size_t(alignment);
        return raw + alignment;
    }
    const std::size_t whole = size + kBlockHeader;
    auto* header = static_cast<std::size_t*>(RecycledBlocks::Take(whole));
    header[0] = whole;
    return reinterpret_cast<unsigned char*>(header) + kBlockHeader;
}

void GiveBulletBlock(void* p) {
    if (!p) return;
    auto* header = reinterpret_cast<std::size_t*>(static_cast<unsigned char*>(p) - kBlockHeader);
    if (header[0] == 0) {
        const auto alignment = std::align_val_t(header[1]);
        ::operator delete(static_cast<unsigned char*>(p) - header[1], alignment);
        return;
    }
    RecycledBlocks::Give(header, header[0]);
}

// The first member of the physics world: Bullet allocates from its members on, and every block
// it ever frees must have come from the same allocator.
struct BulletMemory {
    BulletMemory() {
        [[maybe_unused]] static const bool installed = [] {
            btAlignedAllocSetCustomAligned(TakeBulletBlock, GiveBulletBlock);
            return true;
        }();
    }
};

// Unlimited rays are cut here; single precision keeps hit points exact to well under a
// millimetre at this length (the hit fraction carries the precision, not the segment).
constexpr float kLongestRay = 1e6f;
constexpr float kFriction = 0.6f;
// Beyond this a spring too stiff for its bodies is softened by the solver rather than stepped finer.
constexpr int kMaxSubsteps = 32;

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

btTransform Pose(const glm::vec3& p, const glm::quat& q) {
    return btTransform(ToBt(glm::normalize(q)), ToBt(p));
}

bool Finite(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    const btQuaternion q = t.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
           std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

bool SameDimensions(const WorldShape& a, const WorldShape& b) {
    return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius &&
           a.halfHeight == b.halfHeight && a.axis == b.axis;
}

std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s) {
    // Bullet keeps a collision margin inside boxes; thin boxes get a thinner margin so the shape
    // keeps its size.
    constexpr float kMin = 1e-4f;
    switch (s.kind) {
    case ColliderKind::Box: {
        const glm::vec3 h = glm::max(s.halfExtents, glm::vec3(kMin));
        auto box = std::make_unique<btBoxShape>(ToBt(h));
        box->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
        return box;
    }
    case ColliderKind::Sphere:
        return std::make_unique<btSphereShape>(std::max(s.radius, kMin));
    case ColliderKind::Capsule: {
        const float r = std::max(s.radius, kMin);
        const float h = 2.0f * s.halfHeight;
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
    }
    }
    return nullptr;
}

int LayerOf(const Component& c) {
    return std::clamp(c.GetObject().Layer(), 0, Layers::Count - 1);
}
int GroupBit(int layer) {
    return int(1u << layer);
}

// Drag as a fraction of velocity lost per second, the way Bullet applies it: v *= (1 - d)^dt.
float DampingFromDrag(float drag) {
    return 1.0f - std::exp(-drag);
}

// The nearest hit that passes the layer and trigger filters.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    LayerMask mask;
    QueryTriggers triggers;
    const ColliderProxy* hitCollider = nullptr;
    btVector3 normal{0, 0, 0};

    RayCallback(LayerMask m, QueryTriggers t) : mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj->getUserIndex() == detail::kColliderObject) {
            const auto* p = static_cast<const ColliderProxy*>(obj->getUserPointer());
            if (triggers == QueryTriggers::Ignore && p->collider->IsTrigger()) return false;
            return mask.Contains(p->collider->GetObject().Layer());
        }
        if (obj->getUserIndex() == detail::kBodyObject) {
            const auto* b = static_cast<const BodyProxy*>(obj->getUserPointer());
            return !b->parts.empty() && mask.Contains(b->rb->GetObject().Layer());
        }
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A hit where the ray begins is the shape the ray starts inside, which a ray never hits.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        const btCollisionObject* obj = r.m_collisionObject;
        const ColliderProxy* p = nullptr;
        if (obj->getUserIndex() == detail::kColliderObject) {
            p = static_cast<const ColliderProxy*>(obj->getUserPointer());
        } else {
            const auto* b = static_cast<const BodyProxy*>(obj->getUserPointer());
            // A compound reports the child it hit as the "triangle index".
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            if (b->parts.size() == 1)
                p = b->parts[0];
            else if (child >= 0 && size_t(child) < b->parts.size())
                p = b->parts[size_t(child)];
            else
                return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = obj;
        hitCollider = p;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    BulletMemory memory;
    btDefaultCollisionConfiguration config;
    // Bullet leaves spheres against boxes to its general convex test (GJK, then EPA for every
    // overlap), which is most of a rope's cost where its links lie on floors and stations.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    // Taken out (no Bullet objects left), kept for the next AddCollider.
    std::vector<std::unique_ptr<ColliderProxy>> freeColliders;
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    std::vector<std::unique_ptr<BodyProxy>> freeBodies;
    std::vector<std::unique_ptr<JointProxy>> joints;
    std::vector<std::unique_ptr<JointProxy>> freeJoints;
    // Kept from call to call so that neither allocates once grown.
    std::vector<Collider*> ownColliders;
    std::vector<glm::vec3> partOffsets;
    uint32_t collisionMask[Layers::Count];
    bool structureDirty = false;
    detail::MovedList moved;
    // The moved list taken by a sync (swapped with moved.items, so neither allocates for long).
    std::vector<detail::MoveWatch*> syncing;
    bool reportedNonFinite = false;
    static constexpr float kNoLimit = 1e30f;
    int lastSubsteps = 1;

    // Islands step at their own rate: a group is every island that needs the same number of
    // substeps; bodies on no stiff joint make the group of the fixed step's own rate.
    struct Group {
        int substeps = 1;
        btAlignedObjectArray<btRigidBody*> bodies;
        std::vector<BodyProxy*> members;
    };
    std::vector<Group> groups;
    size_t groupCount = 0;
    btAlignedObjectArray<btRigidBody*> allBodies;

    struct KinematicMove {
        btRigidBody* body;
        btTransform from, to;
    };
    std::vector<KinematicMove> moves;

    Impl() {
        boxSphere.m_swapped = true;
        dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Only what is awake is boxed again each substep; moved colliders and teleported bodies
        // are boxed in Sync.
        world.setForceUpdateAllAabbs(false);
        std::fill(std::begin(collisionMask), std::end(collisionMask), ~0u);
    }

    ~Impl() {
        // Bullet's world must not outlive anything still registered in it, nor the reverse.
        for (auto& j : joints)
            if (j->constraint) world.removeConstraint(j->constraint.get());
        for (auto& b : bodies)
            if (b->body) world.removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->object) world.removeCollisionObject(c->object.get());
    }

    int Mask(int layer) const { return int(collisionMask[layer]); }

    // --- Placement ---

    void DestroyConstraint(JointProxy& j) {
        if (!j.constraint) return;
        world.removeConstraint(j.constraint.get());
        j.constraint.reset();
        if (j.a) std::erase(j.a->joints, &j);
        if (j.b) std::erase(j.b->joints, &j);
        j.a = j.b = nullptr;
        structureDirty = true;
    }

    // Takes the body out of Bullet (its joints too); it is built again on the next sync.
    void TakeOutBody(BodyProxy& b) {
        b.dirty = true;
        structureDirty = true;
        if (!b.body) return;
        while (!b.joints.empty())
            DestroyConstraint(*b.joints.back());
        if (b.kinematic) {
            b.rb->_velocity = glm::vec3(0.0f);
            b.rb->_angularVelocity = glm::vec3(0.0f);
        } else {
            b.rb->_velocity = ToGlm(b.body->getLinearVelocity());
            b.rb->_angularVelocity = ToGlm(b.body->getAngularVelocity());
        }
        world.removeRigidBody(b.body.get());
        b.body.reset();
        b.ownShape.reset();
        for (ColliderProxy* p : b.parts)
            p->shape.reset();
    }

    void TakeOutCollider(ColliderProxy& p) {
        if (p.object) {
            world.removeCollisionObject(p.object.get());
            p.object.reset();
        }
        if (p.body) {
            TakeOutBody(*p.body);
            std::erase(p.body->parts, &p);
            p.body = nullptr;
        }
        p.shape.reset();
    }

    void PlaceCollider(ColliderProxy& p) {
        TakeOutCollider(p);
        p.dirty = false;
        Collider& c = *p.collider;
        BodyProxy* body = nullptr;
        if (!c.IsTrigger())
            if (Rigidbody* rb = c.GetObject().GetComponent<Rigidbody>()) body = rb->_proxy.get();
        if (body) {
            TakeOutBody(*body);
            body->parts.push_back(&p);
            p.body = body;
            return;
        }
        const WorldShape s = c.GetWorldShape();
        p.shape = MakeShape(s);
        p.built = s;
        p.object = std::make_unique<btCollisionObject>();
        p.object->setCollisionShape(p.shape.get());
        p.object->setWorldTransform(Pose(s.center, s.rotation));
        p.object->setFriction(kFriction);
        if (c.IsTrigger())
            p.object->setCollisionFlags(p.object->getCollisionFlags() |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
        p.object->setUserPointer(&p);
        p.object->setUserIndex(detail::kColliderObject);
        // Static, as Bullet keeps its static bodies: it meets only what is awake.
        p.object->setActivationState(ISLAND_SLEEPING);
        p.layer = LayerOf(c);
        p.matrix = c.GetTransform().LocalToWorldMatrix();
        world.addCollisionObject(p.object.get(), GroupBit(p.layer), Mask(p.layer));
    }

    void BuildBody(BodyProxy& b) {
        TakeOutBody(b);
        b.dirty = false;
        Rigidbody& rb = *b.rb;
        const Transform& t = rb.GetTransform();
        const glm::vec3 position = t.Position();
        const glm::quat rotation = t.Rotation();
        const glm::quat toLocal = glm::inverse(rotation);

        btCollisionShape* shape = nullptr;
        std::vector<glm::vec3>& offsets = partOffsets;
        offsets.clear();
        for (ColliderProxy* p : b.parts) {
            const WorldShape s = p->collider->GetWorldShape();
            p->shape = MakeShape(s);
            p->built = s;
            offsets.push_back(toLocal * (s.center - position));
        }
        if (b.parts.size() == 1 && glm::dot(offsets[0], offsets[0]) < 1e-12f) {
            shape = b.parts[0]->shape.get();
        } else if (b.parts.empty()) {
            b.ownShape = std::make_unique<btEmptyShape>();
            shape = b.ownShape.get();
        } else {
            // Children in part order, so a ray's child index names the collider.
            auto compound = std::make_unique<btCompoundShape>(true, int(b.parts.size()));
            for (size_t i = 0; i < b.parts.size(); ++i)
                compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(offsets[i])),
                                        b.parts[i]->shape.get());
            shape = compound.get();
            b.ownShape = std::move(compound);
        }

        b.kinematic = rb._isKinematic;
        const float mass = b.kinematic ? 0.0f : std::max(rb._mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (!b.kinematic) {
            if (b.parts.empty())
                inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
            else
                shape->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_friction = kFriction;
        info.m_linearSleepingThreshold = 0.05f;
        info.m_angularSleepingThreshold = 0.05f;
        b.body = std::make_unique<btRigidBody>(info);
        btRigidBody& body = *b.body;
        const btTransform pose = Pose(position, rotation);
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.setUserPointer(&b);
        body.setUserIndex(detail::kBodyObject);
        if (b.kinematic) {
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setActivationState(DISABLE_DEACTIVATION);
        } else {
            if (!rb._useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setLinearVelocity(ToBt(rb._velocity));
            body.setAngularVelocity(ToBt(rb._angularVelocity));
        }
        ApplySettings(b);
        b.layer = LayerOf(rb);
        b.matrix = t.LocalToWorldMatrix();
        // A body without colliders still moves and holds joints, but touches nothing.
        world.addRigidBody(&body, GroupBit(b.layer), b.parts.empty() ? 0 : Mask(b.layer));
        if (!b.kinematic && !rb._useGravity) body.setGravity(btVector3(0, 0, 0));
    }

    // Settings that change in place, without rebuilding the body.
    void ApplySettings(BodyProxy& b) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        body.setDamping(DampingFromDrag(rb._drag), DampingFromDrag(rb._angularDrag));
        if (b.kinematic) return;
        const bool gravityOff = (body.getFlags() & BT_DISABLE_WORLD_GRAVITY) != 0;
        if (gravityOff == rb._useGravity) {
            if (rb._useGravity) {
                body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
                body.setGravity(world.getGravity());
            } else {
                body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
                body.setGravity(btVector3(0, 0, 0));
            }
        }
        const btCollisionShape* shape = body.getCollisionShape();
        if (rb._collisionDetection != CollisionDetection::Discrete && shape->isConvex()) {
            btVector3 center;
            btScalar radius;
            shape->getBoundingSphere(center, radius);
            body.setCcdMotionThreshold(radius * 0.5f);
            body.setCcdSweptSphereRadius(radius * 0.4f);
        } else {
            body.setCcdMotionThreshold(0);
        }
        body.activate(true);
    }

    void BuildJoint(JointProxy& jp) {
        DestroyConstraint(jp);
        jp.dirty = false;
        SpringJoint& j = *jp.joint;
        Rigidbody* own = j.GetObject().GetComponent<Rigidbody>();
        BodyProxy* a = own ? own->_proxy.get() : nullptr;
        if (!a || !a->body) return; // waits for its body
        Rigidbody* other = j.ConnectedBody();
        if (!other && j._connectedBody.IsSet()) return; // its body is gone: hold nothing
        BodyProxy* b = nullptr;
        if (other) {
            b = other->_proxy.get();
            if (!b || !b->body || b == a) return; // waits for the connected body
        }
        const Transform& ta = own->GetTransform();
        if (j._autoConfigure && !j._anchorConfigured) {
            const glm::vec3 worldAnchor = ta.TransformPoint(j._anchor);
            j._connectedAnchor =
                other ? other->GetTransform().InverseTransformPoint(worldAnchor) : worldAnchor;
            j._anchorConfigured = true;
        }
        // Body frames are unscaled: anchors given in scaled local space are scaled here.
        const btVector3 pivotA = ToBt(j._anchor * ta.LossyScale());
        const btVector3 pivotB =
            ToBt(other ? j._connectedAnchor * other->GetTransform().LossyScale() : j._connectedAnchor);
        btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
        jp.constraint =
            std::make_unique<SpringConstraint>(*a->body, bodyB, pivotA, pivotB, j._spring, j._damper);
        SpringConstraint& c = *jp.constraint;
        auto iterations = [](const Rigidbody& r) {
            return std::max(r._solverIterations, r._solverVelocityIterations);
        };
        c.setOverrideNumSolverIterations(std::max(iterations(*own), other ? iterations(*other) : 0));
        world.addConstraint(&c, !j._enableCollision);
        jp.a = a;
        jp.b = b;
        a->joints.push_back(&jp);
        if (b) b->joints.push_back(&jp);
        // Island sleeping does not see a kinematic body pulling through a spring: keep them awake.
        for (BodyProxy* x : {a, b})
            if (x && !x->kinematic) x->body->forceActivationState(DISABLE_DEACTIVATION);
    }

    void Rebuild() {
        structureDirty = false;
        for (auto& p : colliders)
            if (p->dirty) PlaceCollider(*p);
        for (auto& b : bodies)
            if (b->dirty) BuildBody(*b);
        for (auto& j : joints)
            if (j->dirty || !j->constraint) BuildJoint(*j);
        BuildIslands();
        structureDirty = false;
    }

    static BodyProxy* IslandOf(BodyProxy* b) {
        while (b->islandParent != b) {
            b->islandParent = b->islandParent->islandParent;
            b = b->islandParent;
        }
        return b;
    }

    // Joints make islands of the dynamic bodies they connect; each island keeps the longest
    // substep its stiffest joint allows (kNoLimit: no spring needs substeps).
    void BuildIslands() {
        for (auto& b : bodies) {
            b->islandParent = b.get();
            b->islandSubstep = kNoLimit;
        }
        for (auto& j : joints) {
            if (!j->constraint) continue;
            BodyProxy* a = j->a && !j->a->kinematic ? IslandOf(j->a) : nullptr;
            BodyProxy* b = j->b && !j->b->kinematic ? IslandOf(j->b) : nullptr;
            if (a && b && a != b) b->islandParent = a;
        }
        for (auto& j : joints) {
            if (!j->constraint) continue;
            BodyProxy* end = j->a && !j->a->kinematic ? j->a : j->b && !j->b->kinematic ? j->b : nullptr;
            if (!end) continue;
            BodyProxy* root = IslandOf(end);
            root->islandSubstep = std::min(root->islandSubstep, LongestSubstep(*j));
        }
    }

    // The longest substep a spring stays accurate at. Solved implicitly a spring is stable at any
    // step, but implicit steps damp: an overdamped spring (a rope's links) loses nothing to that,
    // while one meant to swing needs sqrt(k/m) * h kept at 0.25 - where it is an explicit force.
    static float LongestSubstep(const JointProxy& j) {
        float mass = kNoLimit;
        for (const BodyProxy* b : {j.a, j.b})
            if (b && !b->kinematic) mass = std::min(mass, std::max(b->rb->_mass, 1e-4f));
        if (mass == kNoLimit) return kNoLimit;
        const SpringJoint& s = *j.joint;
        if (s._spring <= 0) return kNoLimit;
        const float critical = 2.0f * std::sqrt(s._spring * mass);
        if (s._damper >= critical) return kNoLimit;
        return 0.25f * std::sqrt(mass / s._spring);
    }

    // --- Sync ---

    void SyncCollider(ColliderProxy& p) {
        if (!p.object) return; // a part of a body, or not placed yet: placing reads the transform
        const Collider& c = *p.collider;
        const glm::mat4& m = c.GetTransform().LocalToWorldMatrix();
        if (m == p.matrix) return;
        p.matrix = m;
        const WorldShape s = c.GetWorldShape();
        if (!SameDimensions(s, p.built)) {
            PlaceCollider(p);
            return;
        }
        p.object->setWorldTransform(Pose(s.center, s.rotation));
        world.updateSingleAabb(p.object.get());
    }

    // False when the body had to be taken out (its shape changed size).
    bool SyncBody(BodyProxy& b) {
        if (!b.body) return true;
        const Transform& t = b.rb->GetTransform();
        const glm::mat4& m = t.LocalToWorldMatrix();
        if (m == b.matrix) return true;
        b.matrix = m;
        for (ColliderProxy* p : b.parts)
            if (!SameDimensions(p->collider->GetWorldShape(), p->built)) {
                TakeOutBody(b);
                return false;
            }
        btRigidBody& body = *b.body;
        const btTransform pose = Pose(t.Position(), t.Rotation());
        // Kinematic: only the current pose; the step starts from the interpolation pose
        // (where the last step left it), so its velocity stays right.
        body.setWorldTransform(pose);
        if (!b.kinematic) { // a dynamic body whose transform was set: a teleport
            body.setInterpolationWorldTransform(pose);
            body.activate(true);
        }
        world.updateSingleAabb(&body);
        return true;
    }

    // Only what moved since the last sync is looked at: every collider and body hears its own
    // transform, so a query after a few moves costs those few, not the whole scene.
    void Sync(bool forStep) {
        if (forStep) {
            // Layers change without notice; bodies and colliders pick up new ones per step (ray
            // casts read layers directly).
            for (auto& p : colliders)
                if (p->object && LayerOf(*p->collider) != p->layer) p->dirty = structureDirty = true;
            for (auto& b : bodies)
                if (b->body && LayerOf(*b->rb) != b->layer) TakeOutBody(*b);
        }
        while (moved.lock.test_and_set(std::memory_order_acquire)) {
        }
        syncing.swap(moved.items);
        moved.lock.clear(std::memory_order_release);
        if (structureDirty) Rebuild();
        // Workers queue their moves in whatever order they run; Bullet's pairs and contacts
        // follow the order boxes are updated in, so sync in registration order.
        std::sort(syncing.begin(), syncing.end(), [](const detail::MoveWatch* a, const detail::MoveWatch* b) {
            const auto key = [](const detail::MoveWatch* w) {
                return std::pair(w->isBody, w->isBody ? static_cast<const BodyProxy*>(w)->index
                                                      : static_cast<const ColliderProxy*>(w)->index);
            };
            return key(a) < key(b);
        });
        bool rebuilt = false;
        for (detail::MoveWatch* w : syncing) {
            w->queued.store(false, std::memory_order_release);
            if (w->isBody)
                rebuilt |= !SyncBody(static_cast<BodyProxy&>(*w));
            else
                SyncCollider(static_cast<ColliderProxy&>(*w));
        }
        syncing.clear();
        if (rebuilt) Rebuild();
    }

    int SubstepsFor(float dt, int minSubsteps, float longest) const {
        int substeps = minSubsteps;
        if (longest < kNoLimit) substeps = std::max(substeps, int(std::ceil(dt / longest - 1e-3f)));
        return std::clamp(substeps, 1, kMaxSubsteps);
    }

    // Sorts the working dynamic bodies into groups by the substeps their island needs.
    void PlanGroups(float dt, int minSubsteps) {
        for (size_t g = 0; g < groupCount; ++g) {
            groups[g].bodies.resize(0);
            groups[g].members.clear();
        }
        groupCount = 0;
        for (auto& b : bodies) {
            if (!b->body || b->kinematic) continue;
            const int n = SubstepsFor(dt, minSubsteps, IslandOf(b.get())->islandSubstep);
            size_t g = 0;
            while (g < groupCount && groups[g].substeps != n)
                ++g;
            if (g == groupCount) {
                if (groups.size() == groupCount) groups.emplace_back();
                groups[g].substeps = n;
                ++groupCount;
            }
            groups[g].bodies.push_back(b->body.get());
            groups[g].members.push_back(b.get());
        }
    }

    // `substeps` steps of dt / substeps for the bodies in `group` (null: every body).
    void RunSubsteps(float dt, int substeps, const Group* group) {
        const float h = dt / float(substeps);
        for (int s = 0; s < substeps; ++s) {
            // Kinematic bodies move over this substep's share of the step; Bullet takes their
            // velocity from the interpolation pose to the world pose.
            const float f0 = float(s) / float(substeps), f1 = float(s + 1) / float(substeps);
            for (const KinematicMove& m : moves) {
                m.body->setInterpolationWorldTransform(Lerp(m, f0));
                m.body->setWorldTransform(Lerp(m, f1));
            }
            // Bullet clears forces after each call: give them again on every substep.
            auto push = [](BodyProxy& b) {
                const Rigidbody& rb = *b.rb;
                const glm::vec3 force = rb._pendingForce + rb._pendingAcceleration * rb._mass;
                if (force != glm::vec3(0.0f)) {
                    b.body->applyCentralForce(ToBt(force));
                    b.body->activate(true);
                }
            };
            if (group) {
                for (BodyProxy* b : group->members)
                    push(*b);
                KeepHeldInPlay(*group);
            } else {
                for (auto& b : bodies)
                    if (b->body && !b->kinematic) push(*b);
            }
            world.stepSimulation(h, 0);
        }
    }

    // The broadphase moves a box that has not been touched for two steps to its tree of still
    // things, and back (freeing and making tree nodes) when it moves again: the bodies sitting
    // out would go there and back every frame. Touching their boxes, unchanged, keeps them.
    void KeepHeldInPlay(const Group& running) {
        for (size_t g = 0; g < groupCount; ++g) {
            if (&groups[g] == &running) continue;
            for (BodyProxy* b : groups[g].members) {
                btRigidBody& body = *b->body;
                btBroadphaseProxy* proxy = body.getBroadphaseHandle();
                if (proxy && body.getActivationState() == DISABLE_SIMULATION)
                    broadphase.setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, &dispatcher);
            }
        }
    }

    static btTransform Lerp(const KinematicMove& m, float f) {
        btTransform x;
        x.setOrigin(m.from.getOrigin().lerp(m.to.getOrigin(), f));
        x.setRotation(m.from.getRotation().slerp(m.to.getRotation(), f));
        return x;
    }

    // Keeps the group's awake bodies out of the simulation (hold) or lets them back in as they were.
    static void Hold(Group& group, bool hold) {
        for (BodyProxy* b : group.members) {
            btRigidBody& body = *b->body;
            if (hold) {
                b->heldState = body.getActivationState();
                if (b->heldState == ISLAND_SLEEPING || b->heldState == DISABLE_SIMULATION) continue;
                b->heldDeactivation = body.getDeactivationTime();
                body.forceActivationState(DISABLE_SIMULATION);
            } else if (body.getActivationState() == DISABLE_SIMULATION &&
                       b->heldState != DISABLE_SIMULATION) {
                body.forceActivationState(b->heldState);
                body.setDeactivationTime(b->heldDeactivation);
            }
        }
    }

    // Stepping the whole world at the rate of its stiffest spring would cost every body the
    // substeps of one swinging chain. Instead each group takes its own substeps while every body outside
    // it sits out: Bullet integrates only the bodies in its non-static list, and a body held in
    // DISABLE_SIMULATION is neither integrated nor woken, yet still meets the group's bodies in
    // contacts with its mass. So a rope substeps against a car or crate standing where the
    // car's own step left it, and the car feels the rope's pushes in its next step.
    void Step(float dt, int minSubsteps) {
        Sync(true);
        if (!(dt > 0)) return;
        PlanGroups(dt, minSubsteps);
        moves.clear();
        for (auto& b : bodies) {
            if (!b->body || !b->kinematic) continue;
            const btTransform& from = b->body->getInterpolationWorldTransform();
            const btTransform& to = b->body->getWorldTransform();
            if (!(from == to)) moves.push_back({b->body.get(), from, to});
        }
        lastSubsteps = minSubsteps;
        if (groupCount <= 1) {
            lastSubsteps = groupCount == 1 ? groups[0].substeps : std::clamp(minSubsteps, 1, kMaxSubsteps);
            RunSubsteps(dt, lastSubsteps, nullptr);
        } else {
            btAlignedObjectArray<btRigidBody*>& listed = world.getNonStaticRigidBodies();
            allBodies.resize(0);
            for (int i = 0; i < listed.size(); ++i)
                allBodies.push_back(listed[i]);
            for (size_t g = 0; g < groupCount; ++g) {
                Group& group = groups[g];
                lastSubsteps = std::max(lastSubsteps, group.substeps);
                for (size_t o = 0; o < groupCount; ++o)
                    if (o != g) Hold(groups[o], true);
                listed.resize(0);
                for (int i = 0; i < group.bodies.size(); ++i)
                    listed.push_back(group.bodies[i]);
                RunSubsteps(dt, group.substeps, &group);
                // Bullet boxes a body before it moves: box the group where it ended for the next.
                for (int i = 0; i < group.bodies.size(); ++i)
                    world.updateSingleAabb(group.bodies[i]);
                for (size_t o = 0; o < groupCount; ++o)
                    if (o != g) Hold(groups[o], false);
            }
            listed.resize(0);
            for (int i = 0; i < allBodies.size(); ++i)
                listed.push_back(allBodies[i]);
        }
        for (auto& b : bodies) {
            Rigidbody& rb = *b->rb;
            rb._pendingForce = rb._pendingAcceleration = glm::vec3(0.0f);
            if (!b->body || b->kinematic || !b->body->isActive()) continue;
            const btTransform& x = b->body->getWorldTransform();
            if (!Finite(x)) {
                if (!reportedNonFinite)
                    LogError("physics: the body on '" + rb.GetObject().Name() + "' left the finite numbers");
                reportedNonFinite = true;
                continue;
            }
            Transform& t = rb.GetTransform();
            // The body need not hear its own move (what hangs below it still does).
            detail::MovedList* list = b->list;
            b->list = nullptr;
            t.SetPositionAndRotation(ToGlm(x.getOrigin()), ToGlm(x.getRotation()));
            b->list = list;
            b->matrix = t.LocalToWorldMatrix();
        }
        // The next query looks again: triggers and children ride along with the bodies.
    }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : _world(&world), _impl(std::make_unique<Impl>()) {
    _step = ScopedHook(world, world.AddHook(
                                  Phase::FixedUpdate, "Physics",
                                  [this] { Simulate(_world->GetTime().FixedDeltaTime()); }, HookPlace::After,
                                  world.Entry(WorldEntry::FixedComponents)));
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->FindSystem<PhysicsWorld>() : nullptr;
}

glm::vec3 PhysicsWorld::Gravity() const {
    return ToGlm(_impl->world.getGravity());
}
void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    _impl->world.setGravity(ToBt(gravity));
}

void PhysicsWorld::SetMinSubsteps(int substeps) {
    _minSubsteps = std::clamp(substeps, 1, kMaxSubsteps);
}

int PhysicsWorld::LastSubsteps() const {
    return _impl->lastSubsteps;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= Layers::Count || b < 0 || b >= Layers::Count)
        throw std::out_of_range("layer index outside 0..31");
    Impl& m = *_impl;
    if (ignore) {
        m.collisionMask[a] &= ~(1u << b);
        m.collisionMask[b] &= ~(1u << a);
    } else {
        m.collisionMask[a] |= 1u << b;
        m.collisionMask[b] |= 1u << a;
    }
    // Registered objects on those layers are added again with the new mask.
    for (auto& p : m.colliders)
        if (p->object && (p->layer == a || p->layer == b)) p->dirty = m.structureDirty = true;
    for (auto& body : m.bodies)
        if (body->body && (body->layer == a || body->layer == b)) m.TakeOutBody(*body);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= Layers::Count || b < 0 || b >= Layers::Count) return false;
    return (_impl->collisionMask[a] & (1u << b)) == 0;
}

void PhysicsWorld::Simulate(float dt) {
    _impl->Step(dt, _minSubsteps);
}

void PhysicsWorld::SyncTransforms() {
    _impl->Sync(false);
}

size_t PhysicsWorld::StaticColliderCount() const {
    return size_t(std::count_if(_impl->colliders.begin(), _impl->colliders.end(),
                                [](const auto& p) { return p->object != nullptr; }));
}
size_t PhysicsWorld::BodyCount() const {
    return size_t(std::count_if(_impl->bodies.begin(), _impl->bodies.end(),
                                [](const auto& b) { return b->body != nullptr; }));
}
size_t PhysicsWorld::JointCount() const {
    return size_t(std::count_if(_impl->joints.begin(), _impl->joints.end(),
                                [](const auto& j) { return j->constraint != nullptr; }));
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit,
                           float maxDistance, LayerMask mask, QueryTriggers triggers) {
    const float length = glm::length(direction);
    if (!(length > 0) || !std::isfinite(length) || !(maxDistance > 0) || mask == LayerMask::None())
        return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    _impl->Sync(false);
    const glm::vec3 dir = direction / length;
    const float reach = std::min(maxDistance, kLongestRay);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * reach);
    RayCallback cb(mask, triggers);
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; // exact on spheres and capsules
    _impl->world.rayTest(from, to, cb);
    if (!cb.hitCollider) return false;
    if (hit) {
        const float distance = reach * cb.m_closestHitFraction;
        hit->collider = cb.hitCollider->collider;
        hit->object = &hit->collider->GetObject();
        hit->rigidbody = cb.hitCollider->body ? cb.hitCollider->body->rb : nullptr;
        hit->distance = distance;
        hit->point = origin + dir * distance;
        const glm::vec3 n = ToGlm(cb.normal);
        const float nl = glm::length(n);
        hit->normal = nl > 0 ? n / nl : -dir;
    }
    return true;
}

// --- Registration ---

void PhysicsWorld::AddCollider(Collider& c) {
    if (c._proxy.get()) return;
    Impl& m = *_impl;
    std::unique_ptr<ColliderProxy> p = TakeProxy(m.freeColliders, m.colliders.size());
    // What a proxy used before still holds of its last collider.
    p->body = nullptr;
    p->built = WorldShape{};
    p->matrix = glm::mat4(0.0f);
    p->layer = -1;
    p->dirty = true;
    p->collider = &c;
    p->Start(c.GetTransform(), m.moved);
    p->index = m.colliders.size();
    c._proxy.set(p.get());
    m.colliders.push_back(std::move(p));
    m.structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderProxy* p = c._proxy.get();
    if (!p) return;
    Impl& m = *_impl;
    m.TakeOutCollider(*p);
    p->Stop();
    p->collider = nullptr;
    c._proxy.set(nullptr);
    const size_t i = p->index;
    if (i + 1 != m.colliders.size()) {
        std::swap(m.colliders[i], m.colliders.back());
        m.colliders[i]->index = i;
    }
    m.freeColliders.push_back(std::move(m.colliders.back()));
    m.colliders.pop_back();
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    if (ColliderProxy* p = c._proxy.get()) {
        p->dirty = true;
        _impl->structureDirty = true;
        // A part of a body also needs its body rebuilt, even if it stays a part.
        if (p->body) _impl->TakeOutBody(*p->body);
    }
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb._proxy.get()) return;
    Impl& m = *_impl;
    std::unique_ptr<BodyProxy> b = TakeProxy(m.freeBodies, m.bodies.size());
    b->rb = &rb;
    b->isBody = true;
    b->Start(rb.GetTransform(), m.moved);
    b->index = m.bodies.size();
    rb._proxy.set(b.get());
    m.bodies.push_back(std::move(b));
    m.structureDirty = true;
    // The object's colliders become parts of the body.
    std::vector<Collider*>& own = m.ownColliders;
    own.clear();
    rb.GetObject().GetComponents(own);
    for (Collider* c : own)
        if (ColliderProxy* p = c->_proxy.get()) p->dirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    BodyProxy* b = rb._proxy.get();
    if (!b) return;
    Impl& m = *_impl;
    m.TakeOutBody(*b);
    b->Stop();
    // Its colliders stay, as static ones.
    for (ColliderProxy* p : b->parts) {
        p->body = nullptr;
        p->dirty = true;
    }
    rb._proxy.set(nullptr);
    const size_t i = b->index;
    if (i + 1 != m.bodies.size()) {
        std::swap(m.bodies[i], m.bodies.back());
        m.bodies[i]->index = i;
    }
    // Kept, with its lists' room, for the next AddBody.
    b->rb = nullptr;
    b->parts.clear();
    b->joints.clear();
    b->matrix = glm::mat4(0.0f);
    b->layer = -1;
    b->kinematic = false;
    b->dirty = true;
    b->islandParent = nullptr;
    b->islandSubstep = 0;
    b->heldState = 0;
    b->heldDeactivation = 0;
    m.freeBodies.push_back(std::move(m.bodies.back()));
    m.bodies.pop_back();
    m.structureDirty = true;
}

void PhysicsWorld::BodyChanged(Rigidbody& rb, bool rebuild) {
    BodyProxy* b = rb._proxy.get();
    if (!b) return;
    if (rebuild)
        _impl->TakeOutBody(*b);
    else if (b->body)
        _impl->ApplySettings(*b);
}

void PhysicsWorld::SetBodyVelocity(Rigidbody& rb, const glm::vec3* linear, const glm::vec3* angular) {
    BodyProxy* b = rb._proxy.get();
    if (!b || !b->body || b->kinematic) return;
    if (linear) b->body->setLinearVelocity(ToBt(*linear));
    if (angular) b->body->setAngularVelocity(ToBt(*angular));
    b->body->activate(true);
}

void PhysicsWorld::ReadBodyVelocity(const Rigidbody& rb, glm::vec3& linear, glm::vec3& angular) const {
    const BodyProxy* b = rb._proxy.get();
    if (!b || !b->body) {
        linear = rb._velocity;
        angular = rb._angularVelocity;
        return;
    }
    linear = ToGlm(b->body->getLinearVelocity());
    angular = ToGlm(b->body->getAngularVelocity());
}

void PhysicsWorld::AddJoint(SpringJoint& j) {
    if (j._proxy.get()) return;
    Impl& m = *_impl;
    std::unique_ptr<JointProxy> p = TakeProxy(m.freeJoints, m.joints.size());
    p->dirty = true;
    p->joint = &j;
    p->index = m.joints.size();
    j._proxy.set(p.get());
    m.joints.push_back(std::move(p));
    m.structureDirty = true;
}

void PhysicsWorld::RemoveJoint(SpringJoint& j) {
    JointProxy* p = j._proxy.get();
    if (!p) return;
    Impl& m = *_impl;
    m.DestroyConstraint(*p);
    j._proxy.set(nullptr);
    const size_t i = p->index;
    if (i + 1 != m.joints.size()) {
        std::swap(m.joints[i], m.joints.back());
        m.joints[i]->index = i;
    }
    p->joint = nullptr;
    m.freeJoints.push_back(std::move(m.joints.back()));
    m.joints.pop_back();
}

void PhysicsWorld::JointChanged(SpringJoint& j) {
    if (JointProxy* p = j._proxy.get()) {
        p->dirty = true;
        _impl->structureDirty = true;
    }
}

// ---------------------------------------------------------------------------------------------

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance,
                      LayerMask mask, QueryTriggers triggers) {
    return World::Current().System<PhysicsWorld>().Raycast(origin, direction, hit, maxDistance, mask,
                                                           triggers);
}

} // namespace engine
