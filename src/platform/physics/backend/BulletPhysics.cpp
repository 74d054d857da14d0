#include "platform/physics/backend/BulletPhysics.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/backend/BulletTypes.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<PhysicsSystem> CreatePhysicsSystem() {
    return std::make_unique<BulletPhysics>();
}

namespace {

// Below these speeds (m/s, rad/s) for two seconds a body falls asleep. Bullet's defaults are
// high enough to stop a body that is still visibly sliding.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

BodyProxy* BodyOf(const btCollisionObject* object) {
    if (object->getUserIndex() == kBodyObject) {
        return static_cast<BodyProxy*>(object->getUserPointer());
    }
    if (object->getUserIndex() == kColliderObject) {
        return static_cast<ColliderProxy*>(object->getUserPointer())->body;
    }
    return nullptr;
}

// The layers of a body's colliders, for the ray casts' mask test in the broadphase.
int BodyGroup(const BodyProxy& body) {
    int group = 0;
    for (const ColliderProxy* child : body.children) {
        group |= LayerBit(child->layer);
    }
    return group;
}

// Wakes the moving bodies that touch a box: a collider moved or removed under a sleeping body
// would otherwise leave it hanging in the air.
struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!object->isStaticOrKinematicObject()) {
            object->activate(true);
        }
        return true;
    }
};

template <class T> void SwapRemove(std::vector<std::unique_ptr<T>>& items, std::size_t index) {
    if (index + 1 != items.size()) {
        items[index] = std::move(items.back());
        items[index]->index = index;
    }
    items.pop_back();
}

} // namespace

// Pairs worth Bullet's narrow phase: solid shapes of which at least one moves by itself.
// Triggers are tested on their own after each step, and a collider that only follows its body
// never collides with that body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!a->hasContactResponse() || !b->hasContactResponse()) {
            return false;
        }
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) {
            return false;
        }
        const BodyProxy* body = BodyOf(a);
        return body == nullptr || body != BodyOf(b);
    }
};

BulletPhysics::BulletPhysics()
    : configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      pairFilter_(std::make_unique<PairFilter>()) {
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter_.get());
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), configuration_.get());
    world_->setGravity(ToBt(gravity_));
    // Static colliders are re-boxed when they move (UpdatePose), not every step.
    world_->setForceUpdateAllAabbs(false);
}

BulletPhysics::~BulletPhysics() {
    Clear();
}

BulletPhysics* BulletPhysics::Active() {
    Runtime* runtime = Runtime::TryCurrent();
    return runtime != nullptr ? dynamic_cast<BulletPhysics*>(runtime->Find<PhysicsSystem>())
                              : nullptr;
}

void BulletPhysics::FixedStep(float step) {
    SyncAll();
    ApplyTargets();
    world_->stepSimulation(step, 0, step);
    WriteBack();
    UpdateTriggers();
}

bool BulletPhysics::InSync() const {
    return !membersChanged_ && !attachmentsDirty_ &&
           syncedTransforms_ == Transform::changeCount() &&
           syncedSettings_ == Physics::settingsChangeCount() &&
           syncedLayers_ == GameObject::layerChangeCount();
}

void BulletPhysics::SyncIfNeeded() {
    if (!InSync()) {
        SyncAll();
    }
}

bool BulletPhysics::OnlyPartsOf(const GameObject& object, const BodyProxy* body,
                                const ColliderProxy* self) {
    for (const auto& component : object.components()) {
        if (const auto* collider = dynamic_cast<const Collider*>(component.get())) {
            const ColliderProxy* proxy = collider->proxy_;
            if (proxy != nullptr && proxy != self && (body == nullptr || proxy->body != body)) {
                return false;
            }
        } else if (const auto* rigidbody = dynamic_cast<const Rigidbody*>(component.get())) {
            if (rigidbody->body_ != nullptr && rigidbody->body_ != body) {
                return false;
            }
        }
    }
    for (const Transform* child : object.transform()->children()) {
        if (!OnlyPartsOf(*child->gameObject(), body, self)) {
            return false;
        }
    }
    return true;
}

void BulletPhysics::SceneTeardown() {
    Clear();
}

void BulletPhysics::Clear() {
    for (auto& proxy : proxies_) {
        if (proxy->inWorld) {
            world_->removeCollisionObject(proxy->object.get());
        }
        proxy->collider->proxy_ = nullptr;
    }
    for (auto& body : bodies_) {
        if (body->inWorld) {
            world_->removeRigidBody(body->body.get());
        }
        body->rigidbody->body_ = nullptr;
    }
    proxies_.clear();
    bodies_.clear();
    pairs_.clear();
    attachmentsDirty_ = false;
    membersChanged_ = true;
}

// ---- membership ----

void BulletPhysics::Add(Collider& collider) {
    if (collider.proxy_ != nullptr) {
        return;
    }
    auto owned = std::make_unique<ColliderProxy>();
    ColliderProxy& proxy = *owned;
    proxy.collider = &collider;
    proxy.id = nextProxyId_++;
    proxy.index = proxies_.size();
    proxy.isCharacter = dynamic_cast<CharacterController*>(&collider) != nullptr;
    proxy.gameObject = collider.gameObject();
    proxy.transform = collider.transform();
    proxy.layer = proxy.gameObject->layer();
    proxies_.push_back(std::move(owned));
    collider.proxy_ = &proxy;
    membersChanged_ = true;
    SyncCollider(proxy);
    FinishBodies();
}

void BulletPhysics::Remove(Collider& collider) {
    ColliderProxy* proxy = collider.proxy_;
    if (proxy == nullptr) {
        return;
    }
    std::vector<TriggerEvent> exits;
    TakePairsOf(*proxy, exits);
    Unplace(*proxy);
    FinishBodies();
    collider.proxy_ = nullptr;
    SwapRemove(proxies_, proxy->index);
    membersChanged_ = true;
    Dispatch(exits, TriggerHook::Exit);
}

void BulletPhysics::Add(Rigidbody& rigidbody) {
    if (rigidbody.body_ != nullptr) {
        return;
    }
    auto owned = std::make_unique<BodyProxy>();
    BodyProxy& body = *owned;
    body.rigidbody = &rigidbody;
    body.index = bodies_.size();
    body.compound = std::make_unique<btCompoundShape>();
    body.empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, body.empty.get());
    body.body = std::make_unique<btRigidBody>(info);
    body.body->setUserPointer(&body);
    body.body->setUserIndex(kBodyObject);
    body.body->setSleepingThresholds(kSleepLinear, kSleepAngular);

    Transform& transform = *rigidbody.transform();
    const btTransform pose = BodyWorldPose(transform);
    body.poseValid = IsFinite(pose);
    if (body.poseValid) {
        body.body->setWorldTransform(pose);
        body.body->setInterpolationWorldTransform(pose);
    } else {
        WarnOnce(rigidbody.warned_, rigidbody, "its position or rotation is not a finite number");
    }
    body.scale = transform.lossyScale();
    body.chain.Store(&transform, nullptr);
    body.body->setLinearVelocity(ToBt(rigidbody.velocity_));
    body.body->setAngularVelocity(ToBt(rigidbody.angularVelocity_));

    bodies_.push_back(std::move(owned));
    rigidbody.body_ = &body;
    membersChanged_ = true;
    // Its colliders (and those of its children) join it at the next sync.
    attachmentsDirty_ = true;
    FinishBody(body);
}

void BulletPhysics::Remove(Rigidbody& rigidbody) {
    BodyProxy* body = rigidbody.body_;
    if (body == nullptr) {
        return;
    }
    rigidbody.velocity_ = ToGlm(body->body->getLinearVelocity());
    rigidbody.angularVelocity_ = ToGlm(body->body->getAngularVelocity());
    if (body->inWorld) {
        world_->removeRigidBody(body->body.get());
        body->inWorld = false;
    }
    rigidbody.body_ = nullptr;
    membersChanged_ = true;
    DetachAll(*body);
    SwapRemove(bodies_, body->index);
    FinishBodies();
}

void BulletPhysics::DetachAll(BodyProxy& body) {
    std::vector<ColliderProxy*> former = body.children;
    former.insert(former.end(), body.followers.begin(), body.followers.end());
    for (ColliderProxy* proxy : former) {
        Unplace(*proxy);
        proxy->body = nullptr;
        proxy->attachmentKnown = false;
    }
    // They stand alone now, or join a body further up.
    for (ColliderProxy* proxy : former) {
        SyncCollider(*proxy);
    }
}

// ---- syncing ----

void BulletPhysics::SyncTransforms() {
    SyncAll();
}

void BulletPhysics::SyncAll() {
    // Read first: whatever changes from here on is seen by the next sync.
    syncedTransforms_ = Transform::changeCount();
    syncedSettings_ = Physics::settingsChangeCount();
    syncedLayers_ = GameObject::layerChangeCount();
    membersChanged_ = false;
    if (attachmentsDirty_) {
        attachmentsDirty_ = false;
        for (auto& proxy : proxies_) {
            proxy->attachmentKnown = false;
        }
    }
    for (auto& body : bodies_) {
        SyncBody(*body);
    }
    for (auto& proxy : proxies_) {
        SyncCollider(*proxy);
    }
    FinishBodies();
}

void BulletPhysics::SyncBody(BodyProxy& body) {
    Rigidbody& rb = *body.rigidbody;
    if (!SameBits(body.mass, rb.mass()) || !SameBits(body.drag, rb.drag()) ||
        !SameBits(body.angularDrag, rb.angularDrag()) || body.useGravity != rb.useGravity() ||
        body.kinematic != rb.isKinematic() || body.constraints != rb.constraints()) {
        body.shapeDirty = true; // settings are applied as the body re-enters the world
    }
    const Transform& transform = *rb.transform();
    if (body.chain.Compare(&transform, nullptr) == PoseChain::Change::None) {
        return;
    }
    body.chain.Store(&transform, nullptr);
    const glm::vec3 scale = transform.lossyScale();
    if (!SameBits(scale, body.scale)) {
        body.scale = scale;
        for (ColliderProxy* child : body.children) {
            child->rebuild = true; // their shapes carry the body's scale
        }
    }
    // Someone set the transform: the body is teleported there, keeping its velocity.
    const btTransform pose = BodyWorldPose(transform);
    const bool valid = IsFinite(pose);
    if (valid != body.poseValid) {
        body.poseValid = valid;
        body.shapeDirty = true;
        if (!valid) {
            WarnOnce(rb.warned_, rb, "its position or rotation is not a finite number");
        }
    }
    if (valid) {
        body.body->setWorldTransform(pose);
        body.body->setInterpolationWorldTransform(pose);
        body.body->activate(true);
        body.aabbDirty = true;
    }
}

const Transform* BulletPhysics::ChainStop(const ColliderProxy& proxy) const {
    // A child of a compound is placed relative to its body; the body's own motion moves it.
    return proxy.inCompound ? proxy.body->rigidbody->transform() : nullptr;
}

void BulletPhysics::SyncCollider(ColliderProxy& proxy) {
    const Collider& collider = *proxy.collider;
    const Transform* transform = proxy.transform;
    const PoseChain::Change change = proxy.chain.Compare(transform, ChainStop(proxy));
    if (!proxy.attachmentKnown || change == PoseChain::Change::Structure) {
        ResolveAttachment(proxy);
    }
    const ColliderShape shape = collider.Shape();
    const bool trigger = collider.isTrigger() && !proxy.isCharacter;
    const bool looked = change != PoseChain::Change::None || proxy.rebuild;
    const glm::vec3 scale = looked ? transform->lossyScale() : proxy.builtScale;
    bool placed = false;
    if (proxy.rebuild || !SameBits(shape, proxy.built) || trigger != proxy.builtTrigger ||
        !SameBits(scale, proxy.builtScale)) {
        Rebuild(proxy, shape, trigger, scale);
        placed = true;
    } else if (proxy.needsPlace && proxy.hasShape) {
        Place(proxy);
        placed = true;
    } else if (change != PoseChain::Change::None) {
        UpdatePose(proxy);
    }
    if (placed || change != PoseChain::Change::None) {
        proxy.chain.Store(transform, ChainStop(proxy));
    }
    UpdateLayer(proxy);
}

void BulletPhysics::ResolveAttachment(ColliderProxy& proxy) {
    proxy.attachmentKnown = true;
    BodyProxy* body = nullptr;
    if (!proxy.isCharacter) {
        if (Rigidbody* rigidbody = proxy.collider->attachedRigidbody()) {
            body = rigidbody->body_;
        }
    }
    if (body != proxy.body) {
        Unplace(proxy);
        proxy.body = body;
    }
}

void BulletPhysics::Rebuild(ColliderProxy& proxy, const ColliderShape& shape, bool trigger,
                            glm::vec3 scale) {
    Unplace(proxy);
    proxy.built = shape;
    proxy.builtTrigger = trigger;
    proxy.builtScale = scale;
    proxy.rebuild = false;
    std::string problem;
    proxy.hasShape = BuildShape(proxy, shape, scale, problem);
    if (!proxy.hasShape && !problem.empty()) {
        WarnOnce(proxy.collider->warned_, *proxy.collider,
                 problem + "; it takes part in no contacts, triggers or queries");
    }
    Place(proxy);
}

void BulletPhysics::Place(ColliderProxy& proxy) {
    if (!proxy.hasShape || proxy.inCompound || proxy.inWorld) {
        return;
    }
    const btTransform pose = ColliderWorldPose(proxy);
    if (!IsFinite(pose)) {
        WarnOnce(proxy.collider->warned_, *proxy.collider,
                 "its position or rotation is not a finite number; it takes part in nothing");
        return;
    }
    BodyProxy* body = proxy.body;
    const bool isMesh = proxy.built.kind == ColliderShape::Kind::Mesh;
    if (body != nullptr && !proxy.builtTrigger && !isMesh) {
        if (!body->poseValid) {
            return; // placed once the body has a pose again
        }
        proxy.localPose = BodyWorldPose(*body->rigidbody->transform()).inverse() * pose;
        body->compound->addChildShape(proxy.localPose, proxy.shape.get());
        body->children.push_back(&proxy);
        body->shapeDirty = true;
        proxy.inCompound = true;
        proxy.needsPlace = false;
        return;
    }
    if (isMesh && body != nullptr && !body->rigidbody->isKinematic()) {
        WarnOnce(proxy.collider->warned_, *proxy.collider,
                 "a mesh on a moving Rigidbody follows it but takes no part in its motion");
    }
    if (!proxy.object) {
        proxy.object = std::make_unique<btCollisionObject>();
        proxy.object->setUserPointer(&proxy);
        proxy.object->setUserIndex(kColliderObject);
    }
    btCollisionObject& object = *proxy.object;
    object.setCollisionShape(proxy.shape.get());
    object.setWorldTransform(pose);
    object.setInterpolationWorldTransform(pose);
    int flags = proxy.isCharacter ? btCollisionObject::CF_KINEMATIC_OBJECT
                                  : btCollisionObject::CF_STATIC_OBJECT;
    if (proxy.builtTrigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object.setCollisionFlags(flags);
    // Static objects sleep, so that steps do not re-box them; a controller stays awake to wake
    // the bodies it walks into.
    object.forceActivationState(proxy.isCharacter ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    proxy.layer = proxy.gameObject->layer();
    world_->addCollisionObject(&object, LayerBit(proxy.layer), -1);
    proxy.inWorld = true;
    proxy.needsPlace = false;
    if (body != nullptr) {
        body->followers.push_back(&proxy);
    }
    WakeBodiesNear(proxy);
}

void BulletPhysics::Unplace(ColliderProxy& proxy) {
    if (proxy.inCompound) {
        BodyProxy& body = *proxy.body;
        body.compound->removeChildShape(proxy.shape.get());
        std::erase(body.children, &proxy);
        body.shapeDirty = true;
        proxy.inCompound = false;
    }
    if (proxy.inWorld) {
        WakeBodiesNear(proxy);
        world_->removeCollisionObject(proxy.object.get());
        proxy.inWorld = false;
        if (proxy.body != nullptr) {
            std::erase(proxy.body->followers, &proxy);
        }
    }
    proxy.needsPlace = true;
}

void BulletPhysics::UpdatePose(ColliderProxy& proxy) {
    if (!proxy.inCompound && !proxy.inWorld) {
        Place(proxy);
        return;
    }
    const btTransform pose = ColliderWorldPose(proxy);
    if (!IsFinite(pose)) {
        WarnOnce(proxy.collider->warned_, *proxy.collider,
                 "its position or rotation is not a finite number; it takes part in nothing");
        Unplace(proxy);
        return;
    }
    if (proxy.inCompound) {
        BodyProxy& body = *proxy.body;
        proxy.localPose = BodyWorldPose(*body.rigidbody->transform()).inverse() * pose;
        btCompoundShape& compound = *body.compound;
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            if (compound.getChildShape(i) == proxy.shape.get()) {
                compound.updateChildTransform(i, proxy.localPose);
                break;
            }
        }
        body.aabbDirty = true;
        return;
    }
    WakeBodiesNear(proxy);
    proxy.object->setWorldTransform(pose);
    proxy.object->setInterpolationWorldTransform(pose);
    world_->updateSingleAabb(proxy.object.get());
    WakeBodiesNear(proxy);
}

void BulletPhysics::UpdateLayer(ColliderProxy& proxy) {
    const int layer = proxy.gameObject->layer();
    if (layer == proxy.layer) {
        return;
    }
    proxy.layer = layer;
    if (proxy.inWorld) {
        proxy.object->getBroadphaseHandle()->m_collisionFilterGroup = LayerBit(layer);
    }
    if (proxy.inCompound && proxy.body->inWorld) {
        proxy.body->body->getBroadphaseHandle()->m_collisionFilterGroup = BodyGroup(*proxy.body);
    }
}

void BulletPhysics::WakeBodiesNear(const ColliderProxy& proxy) {
    if (!proxy.inWorld || proxy.isCharacter || proxy.builtTrigger) {
        return;
    }
    const btBroadphaseProxy* handle = proxy.object->getBroadphaseHandle();
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    Waker waker;
    broadphase_->aabbTest(handle->m_aabbMin - margin, handle->m_aabbMax + margin, waker);
}

// ---- bodies ----

void BulletPhysics::FinishBodies() {
    for (auto& body : bodies_) {
        if (body->shapeDirty || body->aabbDirty) {
            FinishBody(*body);
        }
    }
}

void BulletPhysics::FinishBody(BodyProxy& body) {
    if (!body.shapeDirty) {
        body.aabbDirty = false;
        if (body.inWorld) {
            world_->updateSingleAabb(body.body.get());
        }
        return;
    }
    // Bullet wants a body out of the world while its shape, mass or kind changes.
    body.shapeDirty = false;
    body.aabbDirty = false;
    if (body.inWorld) {
        world_->removeRigidBody(body.body.get());
        body.inWorld = false;
    }
    if (!body.poseValid) {
        return;
    }
    btCollisionShape* shape = body.children.empty()
                                  ? static_cast<btCollisionShape*>(body.empty.get())
                                  : static_cast<btCollisionShape*>(body.compound.get());
    body.body->setCollisionShape(shape);
    ApplySettings(body);
    world_->addRigidBody(body.body.get(), BodyGroup(body), -1);
    body.body->forceActivationState(body.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.body->activate(true);
    body.inWorld = true;
}

void BulletPhysics::ApplySettings(BodyProxy& body) {
    Rigidbody& rb = *body.rigidbody;
    body.mass = rb.mass();
    body.drag = rb.drag();
    body.angularDrag = rb.angularDrag();
    body.useGravity = rb.useGravity();
    body.kinematic = rb.isKinematic();
    body.constraints = rb.constraints();

    btRigidBody& bt = *body.body;
    const int flags = bt.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                 btCollisionObject::CF_KINEMATIC_OBJECT);
    if (body.kinematic) {
        bt.setMassProps(0.0f, btVector3(0, 0, 0));
        bt.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        float mass = rb.mass();
        if (!(mass > 0.0f) || !std::isfinite(mass)) {
            WarnOnce(rb.warned_, rb, "its mass must be a positive number; it uses 1");
            mass = 1.0f;
        }
        btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
        if (!body.children.empty()) {
            body.compound->calculateLocalInertia(mass, inertia);
        }
        bt.setMassProps(mass, inertia);
        bt.setCollisionFlags(flags);
    }
    bt.updateInertiaTensor();

    const bool falls = body.useGravity && !body.kinematic;
    bt.setFlags(falls ? bt.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                      : bt.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bt.setGravity(falls ? ToBt(gravity_) : btVector3(0, 0, 0));
    // The usual game-engine drag d slows by a factor 1 / (1 + d dt); Bullet's damping c by (1 -
    // c)^dt. They agree for small steps when c = 1 - e^-d.
    bt.setDamping(1.0f - std::exp(-std::max(0.0f, rb.drag())),
                  1.0f - std::exp(-std::max(0.0f, rb.angularDrag())));
    const auto freeAlong = [&](std::int32_t bit) { return (body.constraints & bit) ? 0.0f : 1.0f; };
    bt.setLinearFactor(btVector3(freeAlong(Rigidbody::FreezePositionX),
                                 freeAlong(Rigidbody::FreezePositionY),
                                 freeAlong(Rigidbody::FreezePositionZ)));
    bt.setAngularFactor(btVector3(freeAlong(Rigidbody::FreezeRotationX),
                                  freeAlong(Rigidbody::FreezeRotationY),
                                  freeAlong(Rigidbody::FreezeRotationZ)));
    // Fast small bodies are swept, so that they do not pass through thin walls between steps.
    if (!body.kinematic && !body.children.empty()) {
        btVector3 lo, hi;
        body.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 size = hi - lo;
        const float smallest = std::max(0.0f, 0.5f * std::min({size.x(), size.y(), size.z()}));
        bt.setCcdMotionThreshold(smallest);
        bt.setCcdSweptSphereRadius(0.8f * smallest);
    }
}

void BulletPhysics::ApplyTargets() {
    for (auto& body : bodies_) {
        body->targetApplied = false;
        if (!body->hasTargetPosition && !body->hasTargetRotation) {
            continue;
        }
        if (body->inWorld) {
            btTransform pose = body->body->getWorldTransform();
            if (body->hasTargetPosition) {
                pose.setOrigin(ToBt(body->targetPosition));
            }
            if (body->hasTargetRotation) {
                pose.setRotation(ToBt(body->targetRotation));
            }
            // A kinematic body keeps its pose of the last step as where it comes from, so that
            // Bullet gives it the velocity that pushes what is in its way.
            body->body->setWorldTransform(pose);
            if (!body->kinematic) {
                body->body->setInterpolationWorldTransform(pose);
            }
            body->body->activate(true);
            body->targetApplied = true;
        }
        body->hasTargetPosition = false;
        body->hasTargetRotation = false;
    }
}

void BulletPhysics::WriteBack() {
    // The world's own writes leave it in sync when only the written bodies' own parts follow
    // them; anything else under a moved body is looked at again by the next query.
    bool inSync = InSync();
    for (auto& body : bodies_) {
        if (!body->inWorld) {
            continue;
        }
        const bool moved = body->kinematic ? body->targetApplied : body->body->isActive();
        if (!moved) {
            continue;
        }
        Transform& transform = *body->rigidbody->transform();
        const btTransform& pose = body->body->getWorldTransform();
        transform.setPosition(ToGlm(pose.getOrigin()));
        transform.setRotation(ToGlm(pose.getRotation()));
        body->chain.Store(&transform, nullptr);
        // Triggers and meshes riding on it are tested where it is now.
        for (std::size_t i = 0; i < body->followers.size(); ++i) {
            ColliderProxy& follower = *body->followers[i];
            UpdatePose(follower);
            follower.chain.Store(follower.transform, nullptr);
        }
        inSync = inSync && OnlyPartsOf(*transform.gameObject(), body.get(), nullptr);
    }
    if (inSync) {
        syncedTransforms_ = Transform::changeCount();
    }
}

glm::vec3 BulletPhysics::Velocity(const Rigidbody& rigidbody) const {
    return ToGlm(rigidbody.body_->body->getLinearVelocity());
}

void BulletPhysics::SetVelocity(Rigidbody& rigidbody, glm::vec3 value) {
    BodyProxy& body = *rigidbody.body_;
    if (!IsFinite(value)) {
        WarnOnce(rigidbody.warned_, rigidbody,
                 "its velocity was set to a value that is not finite");
        return;
    }
    body.body->setLinearVelocity(ToBt(value));
    body.body->activate(true);
}

glm::vec3 BulletPhysics::AngularVelocity(const Rigidbody& rigidbody) const {
    return ToGlm(rigidbody.body_->body->getAngularVelocity());
}

void BulletPhysics::SetAngularVelocity(Rigidbody& rigidbody, glm::vec3 value) {
    BodyProxy& body = *rigidbody.body_;
    if (!IsFinite(value)) {
        WarnOnce(rigidbody.warned_, rigidbody,
                 "its angular velocity was set to a value that is not finite");
        return;
    }
    body.body->setAngularVelocity(ToBt(value));
    body.body->activate(true);
}

bool BulletPhysics::IsSleeping(const Rigidbody& rigidbody) const {
    return !rigidbody.body_->body->isActive();
}

void BulletPhysics::AddForce(Rigidbody& rigidbody, glm::vec3 force, ForceMode mode) {
    BodyProxy& body = *rigidbody.body_;
    if (!IsFinite(force)) {
        WarnOnce(rigidbody.warned_, rigidbody, "AddForce was given a vector that is not finite");
        return;
    }
    btRigidBody& bt = *body.body;
    if (rigidbody.isKinematic() || bt.getInvMass() <= 0.0f) {
        return;
    }
    const btVector3 v = ToBt(force);
    switch (mode) {
    case ForceMode::Force:
        bt.applyCentralForce(v); // gathered until the next step, which applies and clears it
        break;
    case ForceMode::Acceleration:
        bt.applyCentralForce(v / bt.getInvMass());
        break;
    case ForceMode::Impulse:
        bt.applyCentralImpulse(v);
        break;
    case ForceMode::VelocityChange:
        bt.setLinearVelocity(bt.getLinearVelocity() + v * bt.getLinearFactor());
        break;
    }
    bt.activate(true);
}

void BulletPhysics::MovePosition(Rigidbody& rigidbody, glm::vec3 position) {
    BodyProxy& body = *rigidbody.body_;
    if (!IsFinite(position)) {
        WarnOnce(rigidbody.warned_, rigidbody,
                 "MovePosition was given a position that is not finite");
        return;
    }
    body.targetPosition = position;
    body.hasTargetPosition = true;
}

void BulletPhysics::MoveRotation(Rigidbody& rigidbody, glm::quat rotation) {
    BodyProxy& body = *rigidbody.body_;
    if (!IsFinite(rotation) || glm::dot(rotation, rotation) < 1e-12f) {
        WarnOnce(rigidbody.warned_, rigidbody,
                 "MoveRotation was given a rotation that is not usable");
        return;
    }
    body.targetRotation = glm::normalize(rotation);
    body.hasTargetRotation = true;
}

void BulletPhysics::setGravity(glm::vec3 value) {
    if (!IsFinite(value)) {
        Debug::LogWarning("Physics.gravity was set to a value that is not finite; it stays");
        return;
    }
    gravity_ = value;
    world_->setGravity(ToBt(value));
    // Bullet gives the new gravity to awake bodies only; sleeping ones must wake to feel it.
    for (auto& body : bodies_) {
        if (body->useGravity && !body->kinematic) {
            body->body->setGravity(ToBt(value));
            body->body->activate(true);
        }
    }
}

void BulletPhysics::WarnOnce(bool& warned, const Component& component, std::string_view problem) {
    if (warned) {
        return;
    }
    warned = true;
    Debug::LogWarning(component.GetType().name + " on '" + component.name() +
                      "': " + std::string(problem));
}
