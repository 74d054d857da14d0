#include "platform/physics/backend/BulletPhysics.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/backend/BulletTypes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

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

struct RemoveEveryPair : btOverlapCallback {
    bool processOverlap(btBroadphasePair&) override { return true; }
};

BodySettings SettingsOf(const Rigidbody& rb) {
    return {rb.mass(),       rb.drag(),        rb.angularDrag(),
            rb.useGravity(), rb.isKinematic(), rb.constraints()};
}

bool SameSettings(const BodySettings& a, const BodySettings& b) {
    return SameBits(a.mass, b.mass) && SameBits(a.drag, b.drag) &&
           SameBits(a.angularDrag, b.angularDrag) && a.useGravity == b.useGravity &&
           a.kinematic == b.kinematic && a.constraints == b.constraints;
}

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
        if (!GroupsTouch(p0->m_collisionFilterGroup, p1->m_collisionFilterGroup)) {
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

void BulletPhysics::FixedStep(float step) {
    SyncIfNeeded();
    ApplyTargets();
    world_->stepSimulation(step, 0, step);
    WriteBack();
    UpdateTriggers();
}

bool BulletPhysics::InSync() const {
    return !membersChanged_ && !attachmentsDirty_ &&
           syncedTransforms_ == Transform::changeCount() &&
           syncedSettings_ == settingsChangeCount() &&
           syncedLayers_ == GameObject::layerChangeCount();
}

void BulletPhysics::SyncIfNeeded() {
    if (InSync()) {
        return;
    }
    // Only transforms changed: what watches them is all that can be out of date.
    if (!membersChanged_ && !attachmentsDirty_ && syncedSettings_ == settingsChangeCount() &&
        syncedLayers_ == GameObject::layerChangeCount() && Runtime::Current().changes().logMoves) {
        SyncMoved();
    } else {
        SyncAll();
    }
}

void BulletPhysics::SyncMoved() {
    syncedTransforms_ = Transform::changeCount();
    Runtime::Current().changes().TakeMoved(moved_);
    const std::uint64_t mark = ++syncMark_;
    movedBodies_.clear();
    movedColliders_.clear();
    const auto takeCollider = [&](ColliderProxy* proxy) {
        if (proxy->syncMark != mark) {
            proxy->syncMark = mark;
            movedColliders_.push_back(proxy);
        }
    };
    for (const Transform* transform : moved_) {
        const auto found = watchers_.find(transform);
        if (found == watchers_.end()) {
            continue;
        }
        for (const Watcher& watcher : found->second) {
            if (watcher.body != nullptr) {
                if (watcher.body->syncMark != mark) {
                    watcher.body->syncMark = mark;
                    movedBodies_.push_back(watcher.body);
                }
            } else {
                takeCollider(watcher.collider);
            }
        }
    }
    // In the order a full sync takes them, so that both leave the world alike.
    const auto byIndex = [](const auto* x, const auto* y) { return x->index < y->index; };
    std::sort(movedBodies_.begin(), movedBodies_.end(), byIndex);
    for (BodyProxy* body : movedBodies_) {
        SyncBody(*body);
    }
    // Taken after the bodies: a rescaled body leaves its colliders to be built again.
    for (ColliderProxy* proxy : pending_) {
        proxy->pendingListed = false;
        takeCollider(proxy);
    }
    pending_.clear();
    std::sort(movedColliders_.begin(), movedColliders_.end(), byIndex);
    for (ColliderProxy* proxy : movedColliders_) {
        SyncCollider(*proxy, false);
        ListIfPending(*proxy);
    }
    FinishBodies();
    RebalanceIfGrown();
}

void BulletPhysics::ListPending(ColliderProxy& proxy) {
    if (!proxy.pendingListed) {
        proxy.pendingListed = true;
        pending_.push_back(&proxy);
    }
}

void BulletPhysics::ListIfPending(ColliderProxy& proxy) {
    if (proxy.state == ColliderState::Unbuilt || proxy.state == ColliderState::Unplaced) {
        ListPending(proxy);
    }
}

void BulletPhysics::StoreChain(ColliderProxy& proxy) {
    proxy.chain.Store(proxy.transform, ChainStop(proxy));
    Watch(proxy);
}

void BulletPhysics::StoreChain(BodyProxy& body) {
    body.chain.Store(body.rigidbody->transform(), nullptr);
    Watch(body);
}

namespace {

// Whether `watching` already lists the transforms of `chain`, in order.
bool SameLinks(const std::vector<const Transform*>& watching, const PoseChain& chain) {
    if (watching.size() != chain.size()) {
        return false;
    }
    for (std::size_t i = 0; i < watching.size(); ++i) {
        if (watching[i] != chain.transformAt(i)) {
            return false;
        }
    }
    return true;
}

} // namespace

void BulletPhysics::Watch(ColliderProxy& proxy) {
    if (SameLinks(proxy.watching, proxy.chain)) {
        return;
    }
    Unwatch(proxy);
    for (std::size_t i = 0; i < proxy.chain.size(); ++i) {
        proxy.watching.push_back(proxy.chain.transformAt(i));
        watchers_[proxy.watching.back()].push_back({&proxy, nullptr});
    }
}

void BulletPhysics::Watch(BodyProxy& body) {
    if (SameLinks(body.watching, body.chain)) {
        return;
    }
    Unwatch(body);
    for (std::size_t i = 0; i < body.chain.size(); ++i) {
        body.watching.push_back(body.chain.transformAt(i));
        watchers_[body.watching.back()].push_back({nullptr, &body});
    }
}

void BulletPhysics::Unwatch(ColliderProxy& proxy) {
    for (const Transform* transform : proxy.watching) {
        const auto found = watchers_.find(transform);
        if (found == watchers_.end()) {
            continue;
        }
        std::erase_if(found->second, [&](const Watcher& w) { return w.collider == &proxy; });
        if (found->second.empty()) {
            watchers_.erase(found);
        }
    }
    proxy.watching.clear();
}

void BulletPhysics::Unwatch(BodyProxy& body) {
    for (const Transform* transform : body.watching) {
        const auto found = watchers_.find(transform);
        if (found == watchers_.end()) {
            continue;
        }
        std::erase_if(found->second, [&](const Watcher& w) { return w.body == &body; });
        if (found->second.empty()) {
            watchers_.erase(found);
        }
    }
    body.watching.clear();
}

void BulletPhysics::SceneTeardown() {
    Clear();
}

void BulletPhysics::Clear() {
    // Everything leaves at once. Taken out one by one, each object has Bullet look through all
    // the overlapping pairs, and each body through the list of moving bodies, which grows with
    // the square of the scene. So the pairs go first, in one pass; the moving bodies go in that
    // list's order, each found at its front; the rest from the back of the world's list.
    RemoveEveryPair everyPair;
    broadphase_->getOverlappingPairCache()->processAllOverlappingPairs(&everyPair,
                                                                       dispatcher_.get());
    const btAlignedObjectArray<btRigidBody*>& moving = world_->getNonStaticRigidBodies();
    while (moving.size() > 0) {
        world_->removeRigidBody(moving[0]);
    }
    const btCollisionObjectArray& objects = world_->getCollisionObjectArray();
    while (objects.size() > 0) {
        world_->removeCollisionObject(objects[objects.size() - 1]);
    }
    // The components keep their handles, which this world holds no more.
    colliderHandles_.Clear();
    bodyHandles_.Clear();
    proxies_.clear();
    bodies_.clear();
    pairs_.clear();
    watchers_.clear();
    pending_.clear();
    attachmentsDirty_ = false;
    membersChanged_ = true;
    placedSinceRebalance_ = 0;
}

// ---- membership ----

ColliderHandle BulletPhysics::AddCollider(Collider& collider) {
    auto owned = std::make_unique<ColliderProxy>();
    ColliderProxy& proxy = *owned;
    proxy.collider = &collider;
    proxy.handle = colliderHandles_.Insert(proxy);
    proxy.id = nextProxyId_++;
    proxy.index = proxies_.size();
    proxy.isCharacter = dynamic_cast<CharacterController*>(&collider) != nullptr;
    proxy.gameObject = collider.gameObject();
    proxy.transform = collider.transform();
    proxy.layer = proxy.gameObject->layer();
    proxies_.push_back(std::move(owned));
    // A collider is listed as pending at most once: room for all of them, so that listing one
    // in play (a collider switched off) never allocates.
    pending_.reserve(proxies_.capacity());
    membersChanged_ = true;
    SyncCollider(proxy, true);
    FinishBodies();
    return proxy.handle;
}

void BulletPhysics::RemoveCollider(ColliderHandle handle) {
    ColliderProxy* proxy = colliderHandles_.Find(handle);
    if (proxy == nullptr) {
        return;
    }
    std::vector<TriggerEvent> exits;
    TakePairsOf(*proxy, exits);
    Unplace(*proxy);
    FinishBodies();
    colliderHandles_.Erase(handle);
    Unwatch(*proxy);
    if (proxy->pendingListed) {
        std::erase(pending_, proxy);
    }
    SwapRemove(proxies_, proxy->index);
    membersChanged_ = true;
    Dispatch(exits, TriggerHook::Exit);
}

BodyHandle BulletPhysics::AddBody(Rigidbody& rigidbody, const BodyMotion& motion) {
    auto owned = std::make_unique<BodyProxy>();
    BodyProxy& body = *owned;
    body.rigidbody = &rigidbody;
    body.handle = bodyHandles_.Insert(body);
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
    if (IsFinite(pose)) {
        body.state = BodyState::Entering;
        body.body->setWorldTransform(pose);
        body.body->setInterpolationWorldTransform(pose);
    } else {
        body.state = BodyState::NoPose;
        rigidbody.WarnOnce("its position or rotation is not a finite number");
    }
    body.scale = transform.lossyScale();
    StoreChain(body);
    body.body->setLinearVelocity(ToBt(motion.velocity));
    body.body->setAngularVelocity(ToBt(motion.angularVelocity));

    bodies_.push_back(std::move(owned));
    membersChanged_ = true;
    // Its colliders (and those of its children) join it at the next sync.
    attachmentsDirty_ = true;
    FinishBody(body);
    return body.handle;
}

std::optional<BodyMotion> BulletPhysics::RemoveBody(BodyHandle handle) {
    BodyProxy* body = bodyHandles_.Find(handle);
    if (body == nullptr) {
        return std::nullopt;
    }
    const BodyMotion last{ToGlm(body->body->getLinearVelocity()),
                          ToGlm(body->body->getAngularVelocity())};
    if (body->inWorld()) {
        world_->removeRigidBody(body->body.get());
    }
    body->state = BodyState::NoPose; // out of the world, as its record goes
    // Gone before its colliders look for the body they move with.
    bodyHandles_.Erase(handle);
    membersChanged_ = true;
    DetachAll(*body);
    Unwatch(*body);
    SwapRemove(bodies_, body->index);
    FinishBodies();
    return last;
}

void BulletPhysics::DetachAll(BodyProxy& body) {
    std::vector<ColliderProxy*> former = body.children;
    former.insert(former.end(), body.followers.begin(), body.followers.end());
    for (ColliderProxy* proxy : former) {
        Unplace(*proxy);
        proxy->body = nullptr;
    }
    // They stand alone now, or join a body further up.
    for (ColliderProxy* proxy : former) {
        SyncCollider(*proxy, true);
    }
}

// ---- syncing ----

void BulletPhysics::SyncTransforms() {
    SyncAll();
}

void BulletPhysics::SyncAll() {
    // Read first: whatever changes from here on is seen by the next sync.
    syncedTransforms_ = Transform::changeCount();
    syncedSettings_ = settingsChangeCount();
    syncedLayers_ = GameObject::layerChangeCount();
    membersChanged_ = false;
    // From here on the run lists what moves, for the partial syncs up to the next full one.
    ChangeCounters& changes = Runtime::Current().changes();
    changes.logMoves = true;
    changes.TakeMoved(moved_);
    const bool resolve = std::exchange(attachmentsDirty_, false);
    for (auto& body : bodies_) {
        SyncBody(*body);
    }
    for (ColliderProxy* proxy : pending_) {
        proxy->pendingListed = false;
    }
    pending_.clear();
    for (auto& proxy : proxies_) {
        SyncCollider(*proxy, resolve);
        ListIfPending(*proxy);
    }
    FinishBodies();
    RebalanceIfGrown();
}

void BulletPhysics::RebalanceIfGrown() {
    // Bullet's box trees grow one object at a time, and a scene's load leaves them deep and
    // lopsided: every ray, box test and trigger test pays for that until the steps' slow
    // upkeep evens them out. After a large intake they are rebuilt balanced at once; that costs
    // about as much as the intake did, so it is kept for when the world has grown by a quarter.
    const int objects = world_->getNumCollisionObjects();
    if (placedSinceRebalance_ < 64 || placedSinceRebalance_ * 4 < objects) {
        return;
    }
    placedSinceRebalance_ = 0;
    broadphase_->m_sets[0].optimizeIncremental(objects);
    broadphase_->m_sets[1].optimizeIncremental(objects);
}

void BulletPhysics::SyncBody(BodyProxy& body) {
    Rigidbody& rb = *body.rigidbody;
    if (!SameSettings(body.settings, SettingsOf(rb))) {
        body.MarkChanged(); // settings are applied as the body re-enters the world
    }
    const Transform& transform = *rb.transform();
    if (body.chain.Compare(&transform, nullptr) == PoseChain::Change::None) {
        return;
    }
    StoreChain(body);
    const glm::vec3 scale = transform.lossyScale();
    if (!SameBits(scale, body.scale)) {
        body.scale = scale;
        // Their shapes carry the body's scale: out of the compound, to be built again.
        const std::vector<ColliderProxy*> children = body.children;
        for (ColliderProxy* child : children) {
            Unplace(*child);
            child->state = ColliderState::Unbuilt;
            ListPending(*child);
        }
    }
    // Someone set the transform: the body is teleported there, keeping its velocity.
    const btTransform pose = BodyWorldPose(transform);
    if (!IsFinite(pose)) {
        if (body.hasPose()) {
            if (body.inWorld()) {
                world_->removeRigidBody(body.body.get());
            }
            body.state = BodyState::NoPose;
            rb.WarnOnce("its position or rotation is not a finite number");
        }
        return;
    }
    if (!body.hasPose()) {
        body.state = BodyState::Entering;
    }
    body.body->setWorldTransform(pose);
    body.body->setInterpolationWorldTransform(pose);
    body.body->activate(true);
    body.MarkMoved();
}

const Transform* BulletPhysics::ChainStop(const ColliderProxy& proxy) const {
    // A child of a compound is placed relative to its body; the body's own motion moves it.
    return proxy.state == ColliderState::InCompound ? proxy.body->rigidbody->transform() : nullptr;
}

void BulletPhysics::SyncCollider(ColliderProxy& proxy, bool resolve) {
    const Collider& collider = *proxy.collider;
    const Transform* transform = proxy.transform;
    const PoseChain::Change change = proxy.chain.Compare(transform, ChainStop(proxy));
    if (resolve || change == PoseChain::Change::Structure) {
        ResolveAttachment(proxy);
    }
    const bool unbuilt = proxy.state == ColliderState::Unbuilt;
    BuiltFrom from{collider.Shape(),
                   change != PoseChain::Change::None || unbuilt ? transform->lossyScale()
                                                                : proxy.built.scale,
                   collider.isTrigger() && !proxy.isCharacter};
    bool placed = false;
    if (unbuilt || !SameBits(from.shape, proxy.built.shape) ||
        from.trigger != proxy.built.trigger || !SameBits(from.scale, proxy.built.scale)) {
        Rebuild(proxy, from);
        placed = true;
    } else if (proxy.state == ColliderState::Unplaced) {
        Place(proxy);
        placed = true;
    } else if (change != PoseChain::Change::None) {
        UpdatePose(proxy);
    }
    if (placed || change != PoseChain::Change::None) {
        StoreChain(proxy);
    }
    UpdateLayer(proxy);
}

void BulletPhysics::ResolveAttachment(ColliderProxy& proxy) {
    BodyProxy* body = nullptr;
    if (!proxy.isCharacter) {
        if (const Rigidbody* rigidbody = proxy.collider->attachedRigidbody()) {
            body = bodyHandles_.Find(rigidbody->physicsHandle());
        }
    }
    if (body != proxy.body) {
        Unplace(proxy);
        proxy.body = body;
    }
}

void BulletPhysics::Rebuild(ColliderProxy& proxy, const BuiltFrom& from) {
    Unplace(proxy);
    proxy.built = from;
    std::string problem;
    if (BuildShape(proxy, from.shape, from.scale, problem)) {
        proxy.state = ColliderState::Unplaced;
        Place(proxy);
    } else {
        proxy.state = ColliderState::Shapeless;
        if (!problem.empty()) {
            proxy.collider->WarnOnce(problem +
                                     "; it takes part in no contacts, triggers or queries");
        }
    }
}

void BulletPhysics::Place(ColliderProxy& proxy) {
    if (proxy.state != ColliderState::Unplaced) {
        return;
    }
    const btTransform pose = ColliderWorldPose(proxy);
    if (!IsFinite(pose)) {
        proxy.collider->WarnOnce(
            "its position or rotation is not a finite number; it takes part in nothing");
        return;
    }
    BodyProxy* body = proxy.body;
    const bool isMesh = proxy.built.shape.kind == ColliderShape::Kind::Mesh;
    if (body != nullptr && !proxy.built.trigger && !isMesh) {
        if (!body->hasPose()) {
            return; // placed once the body has a pose again
        }
        proxy.localPose = BodyWorldPose(*body->rigidbody->transform()).inverse() * pose;
        body->compound->addChildShape(proxy.localPose, proxy.shape.get());
        body->children.push_back(&proxy);
        body->MarkChanged();
        proxy.state = ColliderState::InCompound;
        return;
    }
    if (isMesh && body != nullptr && !body->rigidbody->isKinematic()) {
        proxy.collider->WarnOnce(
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
    if (proxy.built.trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object.setCollisionFlags(flags);
    // Static objects sleep, so that steps do not re-box them; a controller stays awake to wake
    // the bodies it walks into.
    object.forceActivationState(proxy.isCharacter ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    proxy.layer = proxy.gameObject->layer();
    world_->addCollisionObject(&object, LayerBit(proxy.layer), -1);
    ++placedSinceRebalance_;
    proxy.state = ColliderState::Standalone;
    NoteStandaloneChange(proxy, false);
    if (body != nullptr) {
        body->followers.push_back(&proxy);
    }
    WakeBodiesNear(proxy);
}

void BulletPhysics::Unplace(ColliderProxy& proxy) {
    if (proxy.state == ColliderState::InCompound) {
        BodyProxy& body = *proxy.body;
        body.compound->removeChildShape(proxy.shape.get());
        std::erase(body.children, &proxy);
        body.MarkChanged();
        proxy.state = ColliderState::Unplaced;
        ListPending(proxy);
    } else if (proxy.state == ColliderState::Standalone) {
        WakeBodiesNear(proxy);
        world_->removeCollisionObject(proxy.object.get());
        proxy.state = ColliderState::Unplaced;
        NoteStandaloneChange(proxy, false);
        ListPending(proxy);
        if (proxy.body != nullptr) {
            std::erase(proxy.body->followers, &proxy);
        }
    }
}

void BulletPhysics::UpdatePose(ColliderProxy& proxy) {
    if (!proxy.placed()) {
        Place(proxy);
        return;
    }
    const btTransform pose = ColliderWorldPose(proxy);
    if (!IsFinite(pose)) {
        proxy.collider->WarnOnce(
            "its position or rotation is not a finite number; it takes part in nothing");
        Unplace(proxy);
        return;
    }
    if (proxy.state == ColliderState::InCompound) {
        BodyProxy& body = *proxy.body;
        proxy.localPose = BodyWorldPose(*body.rigidbody->transform()).inverse() * pose;
        btCompoundShape& compound = *body.compound;
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            if (compound.getChildShape(i) == proxy.shape.get()) {
                compound.updateChildTransform(i, proxy.localPose);
                break;
            }
        }
        body.MarkMoved();
        return;
    }
    WakeBodiesNear(proxy);
    proxy.object->setWorldTransform(pose);
    proxy.object->setInterpolationWorldTransform(pose);
    world_->updateSingleAabb(proxy.object.get());
    WakeBodiesNear(proxy);
    NoteStandaloneChange(proxy, true);
}

void BulletPhysics::UpdateLayer(ColliderProxy& proxy) {
    const int layer = proxy.gameObject->layer();
    if (layer == proxy.layer) {
        return;
    }
    proxy.layer = layer;
    if (proxy.state == ColliderState::Standalone) {
        proxy.object->getBroadphaseHandle()->m_collisionFilterGroup = LayerBit(layer);
        NoteStandaloneChange(proxy, false);
    }
    if (proxy.state == ColliderState::InCompound && proxy.body->inWorld()) {
        proxy.body->body->getBroadphaseHandle()->m_collisionFilterGroup = BodyGroup(*proxy.body);
    }
}

void BulletPhysics::WakeBodiesNear(const ColliderProxy& proxy) {
    if (proxy.state != ColliderState::Standalone || proxy.isCharacter || proxy.built.trigger) {
        return;
    }
    const btBroadphaseProxy* handle = proxy.object->getBroadphaseHandle();
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    const btVector3 low = handle->m_aabbMin - margin;
    const btVector3 high = handle->m_aabbMax + margin;
    Waker waker;
    // Few moving bodies are quicker to look at one by one than the tree of everything.
    const btAlignedObjectArray<btRigidBody*>& moving = world_->getNonStaticRigidBodies();
    if (moving.size() > 32) {
        broadphase_->aabbTest(low, high, waker);
        return;
    }
    for (int i = 0; i < moving.size(); ++i) {
        const btBroadphaseProxy* body = moving[i]->getBroadphaseHandle();
        if (body != nullptr && TestAabbAgainstAabb2(low, high, body->m_aabbMin, body->m_aabbMax)) {
            waker.process(body);
        }
    }
}

// ---- bodies ----

void BulletPhysics::FinishBodies() {
    for (auto& body : bodies_) {
        FinishBody(*body);
    }
}

void BulletPhysics::FinishBody(BodyProxy& body) {
    switch (body.state) {
    case BodyState::InWorld:
    case BodyState::NoPose:
        return;
    case BodyState::Moved:
        world_->updateSingleAabb(body.body.get());
        body.state = BodyState::InWorld;
        return;
    case BodyState::Changed:
        world_->removeRigidBody(body.body.get());
        break;
    case BodyState::Entering:
        break;
    }
    btCollisionShape* shape = body.children.empty()
                                  ? static_cast<btCollisionShape*>(body.empty.get())
                                  : static_cast<btCollisionShape*>(body.compound.get());
    body.body->setCollisionShape(shape);
    ApplySettings(body);
    world_->addRigidBody(body.body.get(), BodyGroup(body), -1);
    ++placedSinceRebalance_;
    body.body->forceActivationState(body.settings.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.body->activate(true);
    body.state = BodyState::InWorld;
}

void BulletPhysics::ApplySettings(BodyProxy& body) {
    Rigidbody& rb = *body.rigidbody;
    body.settings = SettingsOf(rb);
    const BodySettings& settings = body.settings;

    btRigidBody& bt = *body.body;
    const int flags = bt.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                 btCollisionObject::CF_KINEMATIC_OBJECT);
    if (settings.kinematic) {
        bt.setMassProps(0.0f, btVector3(0, 0, 0));
        bt.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        float mass = settings.mass;
        if (!(mass > 0.0f) || !std::isfinite(mass)) {
            rb.WarnOnce("its mass must be a positive number; it uses 1");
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

    const bool falls = settings.useGravity && !settings.kinematic;
    bt.setFlags(falls ? bt.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                      : bt.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bt.setGravity(falls ? ToBt(gravity_) : btVector3(0, 0, 0));
    // The usual game-engine drag d slows by a factor 1 / (1 + d dt); Bullet's damping c by (1 -
    // c)^dt. They agree for small steps when c = 1 - e^-d.
    bt.setDamping(1.0f - std::exp(-std::max(0.0f, settings.drag)),
                  1.0f - std::exp(-std::max(0.0f, settings.angularDrag)));
    const auto freeAlong = [&](std::int32_t bit) {
        return (settings.constraints & bit) ? 0.0f : 1.0f;
    };
    bt.setLinearFactor(btVector3(freeAlong(Rigidbody::FreezePositionX),
                                 freeAlong(Rigidbody::FreezePositionY),
                                 freeAlong(Rigidbody::FreezePositionZ)));
    bt.setAngularFactor(btVector3(freeAlong(Rigidbody::FreezeRotationX),
                                  freeAlong(Rigidbody::FreezeRotationY),
                                  freeAlong(Rigidbody::FreezeRotationZ)));
    // Fast small bodies are swept, so that they do not pass through thin walls between steps.
    if (!settings.kinematic && !body.children.empty()) {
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
        body->movedToTarget = false;
        if (!body->targetPosition && !body->targetRotation) {
            continue;
        }
        if (body->inWorld()) {
            btTransform pose = body->body->getWorldTransform();
            if (body->targetPosition) {
                pose.setOrigin(ToBt(*body->targetPosition));
            }
            if (body->targetRotation) {
                pose.setRotation(ToBt(*body->targetRotation));
            }
            // A kinematic body keeps its pose of the last step as where it comes from, so that
            // Bullet gives it the velocity that pushes what is in its way.
            body->body->setWorldTransform(pose);
            if (!body->settings.kinematic) {
                body->body->setInterpolationWorldTransform(pose);
            }
            body->body->activate(true);
            body->movedToTarget = true;
        }
        body->targetPosition.reset();
        body->targetRotation.reset();
    }
}

void BulletPhysics::WriteBack() {
    // The writes go on the run's list of changed transforms like any other: the next sync
    // finds the written bodies and their parts up to date, and looks again at anything else
    // that sits under a moved body.
    for (auto& body : bodies_) {
        if (!body->inWorld()) {
            continue;
        }
        const bool moved = body->settings.kinematic ? body->movedToTarget : body->body->isActive();
        if (!moved) {
            continue;
        }
        Transform& transform = *body->rigidbody->transform();
        const btTransform& pose = body->body->getWorldTransform();
        transform.setPosition(ToGlm(pose.getOrigin()));
        transform.setRotation(ToGlm(pose.getRotation()));
        StoreChain(*body);
        // Triggers and meshes riding on it are tested where it is now.
        for (std::size_t i = 0; i < body->followers.size(); ++i) {
            ColliderProxy& follower = *body->followers[i];
            UpdatePose(follower);
            StoreChain(follower);
        }
    }
}

BodyMotion BulletPhysics::Motion(BodyHandle handle) const {
    const BodyProxy* body = bodyHandles_.Find(handle);
    if (body == nullptr) {
        return {};
    }
    return {ToGlm(body->body->getLinearVelocity()), ToGlm(body->body->getAngularVelocity())};
}

void BulletPhysics::SetVelocity(BodyHandle handle, glm::vec3 value) {
    if (BodyProxy* body = bodyHandles_.Find(handle)) {
        body->body->setLinearVelocity(ToBt(value));
        body->body->activate(true);
    }
}

void BulletPhysics::SetAngularVelocity(BodyHandle handle, glm::vec3 value) {
    if (BodyProxy* body = bodyHandles_.Find(handle)) {
        body->body->setAngularVelocity(ToBt(value));
        body->body->activate(true);
    }
}

bool BulletPhysics::IsSleeping(BodyHandle handle) const {
    const BodyProxy* body = bodyHandles_.Find(handle);
    return body != nullptr && !body->body->isActive();
}

void BulletPhysics::AddForce(BodyHandle handle, glm::vec3 force, ForceMode mode) {
    BodyProxy* body = bodyHandles_.Find(handle);
    if (body != nullptr && !SameSettings(body->settings, SettingsOf(*body->rigidbody))) {
        // Switched (from kinematic, say) since the last step: a push given right after the
        // switch must meet the body as its component now describes it.
        SyncAll();
        body = bodyHandles_.Find(handle);
    }
    if (body == nullptr || body->rigidbody->isKinematic() || body->body->getInvMass() <= 0.0f) {
        return;
    }
    btRigidBody& bt = *body->body;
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

void BulletPhysics::MovePosition(BodyHandle handle, glm::vec3 position) {
    if (BodyProxy* body = bodyHandles_.Find(handle)) {
        body->targetPosition = position;
    }
}

void BulletPhysics::MoveRotation(BodyHandle handle, glm::quat rotation) {
    if (BodyProxy* body = bodyHandles_.Find(handle)) {
        body->targetRotation = rotation;
    }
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
        if (body->settings.useGravity && !body->settings.kinematic) {
            body->body->setGravity(ToBt(value));
            body->body->activate(true);
        }
    }
}
