/*
 * Mirrors rigidbodies and colliders into a Box2D world and carries the results back to the scene
 * objects. Each step copies game-side changes into Box2D, corrects masses, simulates, writes poses
 * back and then reports the queued sensor contacts. A component holds its simulation side in a
 * Body or Shape, made in Awake and freed in OnDestroy, and registered with Impl by raw pointer. A
 * fixture hangs either on the nearest rigidbody at or above its object or on a static body of its
 * own. Both sides clear their links when the other goes first.
 */
#include "engine/Physics.h"

#include "engine/WorldImpl.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace td {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180;
constexpr float kMinExtent = 0.001f;  // Box2D cannot take a shape of zero area

// Any other name, a misspelt one included, gives a dynamic body.
b2BodyType BodyTypeOf(const std::string& name) {
    if (name == "static") return b2_staticBody;
    if (name == "kinematic") return b2_kinematicBody;
    return b2_dynamicBody;
}

// The product of the object's own scale and those of all its ancestors; a negative factor mirrors.
Vec2 WorldScale(const GameObject& obj) {
    Vec2 s{1, 1};
    for (const GameObject* o = &obj; o; o = o->parent()) {
        s.x *= o->localScale.x;
        s.y *= o->localScale.y;
    }
    return s;
}

bool Live(const GameObject& obj) { return !obj.destroyed() && obj.activeInHierarchy(); }

// Where obj sits relative to its ancestor root, in world axes, from the local transforms
// alone: the same value however far root has moved, so a carried fixture is not rebuilt
// (and its triggers not entered again) by rounding in the world positions.
Vec2 OffsetBelow(const GameObject& obj, const GameObject& root) {
    // Each level's localPosition is scaled by everything above it, root included. With root scale
    // 2, a child at x 3 and a grandchild at x 1, child scale 1, the offset is 2 * 3 + 2 * 1 = 8.
    Vec2 d;
    for (const GameObject* n = &obj; n && n != &root; n = n->parent()) {
        Vec2 s = n->parent() ? WorldScale(*n->parent()) : Vec2{1, 1};
        d.x += s.x * n->localPosition.x;
        d.y += s.y * n->localPosition.y;
    }
    return d;
}

// Where the engine last put an object (or found it): a different value means the game moved it.
struct Pose {
    Vec3 position;
    float angle = 0;  // degrees
    // Only the object's own z angle counts, matching the rule that rotation does not compose
    // through parents.
    static Pose Of(const GameObject& obj) { return {obj.position(), obj.localEulerAngles.z}; }
    // Exact comparison is intended: the stored pose is read back from the same object, so an
    // untouched one compares equal. Depth is left out because the simulation is flat.
    bool SamePlace(const Pose& o) const {
        return position.x == o.position.x && position.y == o.position.y && angle == o.angle;
    }
};

void PlaceBody(b2Body* b, const Pose& p) {
    b->SetTransform(b2Vec2(p.position.x, p.position.y), p.angle * kDegToRad);
}

}  // namespace

// Owns the Box2D world and the lists of registered components. It is also the contact listener, so
// contacts found during a step arrive here.
struct Physics2D::Impl : b2ContactListener {
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    struct Contact {
        Collider2D* a;
        Collider2D* b;
    };
    std::vector<Contact> queued;

    Impl() { world.SetContactListener(this); }
    ~Impl() override;

    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        // Pairs of solid shapes are left to the solver; only contacts with at least one sensor are
        // reported. They are queued because Box2D locks its world during callbacks, when handlers
        // could not create or destroy bodies.
        if (!fa->IsSensor() && !fb->IsSensor()) return;
        auto* a = reinterpret_cast<Collider2D*>(fa->GetUserData().pointer);
        auto* b = reinterpret_cast<Collider2D*>(fb->GetUserData().pointer);
        if (a && b) queued.push_back({a, b});
    }

    void SyncBody(Rigidbody2D& rb);
    void SyncCollider(Collider2D& c);
    void WriteBack(Rigidbody2D& rb);
    void Dispatch();
};

struct Rigidbody2D::Body {
    Physics2D::Impl* phys;
    Rigidbody2D* owner;
    b2Body* b2 = nullptr;
    Vec2 velocity, force;  // held until the Box2D body exists
    Pose synced;
    // Set whenever the body is new, changes type, or gains or loses a fixture, since Box2D then
    // recomputes the mass from the shapes and Step must apply the wanted one again.
    bool massDirty = true;
    float appliedMass = -1;

    Body(Physics2D::Impl* p, Rigidbody2D* o) : phys(p), owner(o) { phys->bodies.push_back(owner); }
    ~Body();
    void DestroyB2();
};

struct Collider2D::Shape {
    Physics2D::Impl* phys;
    Collider2D* owner;
    b2Body* ownBody = nullptr;  // the static body of a collider no rigidbody carries
    b2Fixture* fixture = nullptr;
    Rigidbody2D::Body* carrier = nullptr;  // the rigidbody the fixture hangs on, if any
    Pose synced;
    // What the current fixture was built from. SyncCollider compares it with what is wanted now
    // and rebuilds on any difference, including a move to another body.
    struct Form {
        b2Body* body = nullptr;
        bool sensor = false;
        Vec2 center, extent;  // body-local centre; half size (box) or radius in x (circle)
        friend bool operator==(const Form&, const Form&) = default;
    } form;

    Shape(Physics2D::Impl* p, Collider2D* o) : phys(p), owner(o) { phys->colliders.push_back(owner); }
    ~Shape();
    void DropFixture();
    void DropOwnBody() {
        if (!ownBody) return;
        // Without a carrier the fixture sits on this body. With one, it belongs to the rigidbody
        // and must stay.
        if (!carrier) fixture = nullptr;  // Box2D frees it with the body
        if (phys) phys->world.DestroyBody(ownBody);
        ownBody = nullptr;
    }
};

Physics2D::Impl::~Impl() {
    // Components may outlive the simulation (the world tears down in any order).
    for (Rigidbody2D* rb : bodies) {
        rb->body->phys = nullptr;
        rb->body->b2 = nullptr;
    }
    for (Collider2D* c : colliders) {
        c->shape->phys = nullptr;
        c->shape->fixture = nullptr;
        c->shape->ownBody = nullptr;
        c->shape->carrier = nullptr;
    }
}

void Rigidbody2D::Body::DestroyB2() {
    if (!b2 || !phys) return;
    // Box2D frees the fixtures with their body; their colliders must forget them.
    for (Collider2D* c : phys->colliders)
        if (c->shape->carrier == this) {
            c->shape->fixture = nullptr;
            c->shape->carrier = nullptr;
        }
    phys->world.DestroyBody(b2);
    b2 = nullptr;
}

Rigidbody2D::Body::~Body() {
    // The Box2D body must go while phys still lists the colliders, as they are searched for
    // fixtures it carried.
    DestroyB2();
    if (phys) std::erase(phys->bodies, owner);
}

void Collider2D::Shape::DropFixture() {
    if (fixture && phys) {
        fixture->GetBody()->DestroyFixture(fixture);
        // Losing a shape makes Box2D recompute the carrier's mass from the remaining ones.
        if (carrier) carrier->massDirty = true;
    }
    fixture = nullptr;
    carrier = nullptr;
}

Collider2D::Shape::~Shape() {
    DropFixture();
    DropOwnBody();
    if (!phys) return;
    std::erase(phys->colliders, owner);
    // Entries are blanked, not erased, because Dispatch may be walking the queue by index when a
    // handler destroys this collider.
    for (auto& q : phys->queued)
        if (q.a == owner || q.b == owner) q.a = q.b = nullptr;
}

// Creates the Box2D body the first time the object is live, then keeps it in line with the
// component. An object that stops being live keeps its body, merely disabled, so reactivation need
// not build it again.
void Physics2D::Impl::SyncBody(Rigidbody2D& rb) {
    Rigidbody2D::Body& bd = *rb.body;
    GameObject& obj = rb.gameObject();
    bool live = Live(obj);
    if (!bd.b2) {
        if (!live) return;
        Pose p = Pose::Of(obj);
        b2BodyDef def;
        def.type = BodyTypeOf(rb.bodyType);
        def.position.Set(p.position.x, p.position.y);
        def.angle = p.angle * kDegToRad;
        def.linearVelocity.Set(bd.velocity.x, bd.velocity.y);
        def.gravityScale = rb.gravityScale;
        def.fixedRotation = rb.freezeRotation;
        def.allowSleep = false;  // a resting body must still notice a zone moved onto it
        def.enabled = rb.simulated_;
        bd.b2 = world.CreateBody(&def);
        bd.synced = p;
        bd.massDirty = true;
        if (bd.force.x != 0 || bd.force.y != 0) bd.b2->ApplyForceToCenter(b2Vec2(bd.force.x, bd.force.y), true);
        // The held force has been handed over; clearing it keeps it from being applied twice.
        bd.force = {};
    }
    b2Body* b = bd.b2;
    b2BodyType type = BodyTypeOf(rb.bodyType);
    if (b->GetType() != type) {
        // Box2D recalculates mass on a change of type, so the chosen mass has to be applied again.
        b->SetType(type);
        bd.massDirty = true;
    }
    // Public fields are compared or copied on each sync, so a value the game writes directly takes
    // effect at the next step without a setter.
    b->SetGravityScale(rb.gravityScale);
    if (b->IsFixedRotation() != rb.freezeRotation) b->SetFixedRotation(rb.freezeRotation);
    bool on = live && rb.simulated_;
    // Disabling takes the fixtures out of the simulation and ends their contacts, so enabling
    // again can enter triggers anew.
    if (b->IsEnabled() != on) b->SetEnabled(on);
    Pose now = Pose::Of(obj);
    // A pose other than the last synced one means the game moved the object, so the body jumps
    // there. Otherwise it is left alone and the solver's motion continues.
    if (!now.SamePlace(bd.synced)) {
        PlaceBody(b, now);
        bd.synced = now;
    }
}

// Works out which body should hold the fixture and in what form, and rebuilds it only if that
// differs from the present one. A collider that is disabled or not live keeps nothing in the
// simulation.
void Physics2D::Impl::SyncCollider(Collider2D& c) {
    Collider2D::Shape& sh = *c.shape;
    GameObject& obj = c.gameObject();
    if (!Live(obj) || !c.enabled) {
        sh.DropFixture();
        sh.DropOwnBody();
        return;
    }
    // A rigidbody on the object or an ancestor carries the collider.
    Rigidbody2D* rb = nullptr;
    // Starts at the object itself and stops at the nearest rigidbody going up.
    for (GameObject* o = &obj; o && !rb; o = o->parent()) rb = o->GetComponent<Rigidbody2D>();
    if (rb && rb->body) {
        // A collider may be synced before its rigidbody, for example when both are just being
        // enabled, so the body is brought up to date first. If none results, the collider falls
        // back to a static body of its own.
        SyncBody(*rb);
        if (!rb->body->b2) rb = nullptr;
    } else {
        rb = nullptr;
    }

    Collider2D::Shape::Form want;
    Vec2 scale = WorldScale(obj);
    Vec2 local{c.offset.x * scale.x, c.offset.y * scale.y};
    if (rb) {
        sh.DropOwnBody();
        want.body = rb->body->b2;
        // The fixture is placed relative to the carrier, so the offset scaled by this object is
        // added to the object's place below the rigidbody.
        local = local + OffsetBelow(obj, rb->gameObject());
    } else {
        Pose now = Pose::Of(obj);
        bool fresh = !sh.ownBody;
        if (fresh) {
            b2BodyDef def;
            def.type = b2_staticBody;
            sh.ownBody = world.CreateBody(&def);
        }
        // A new static body starts at the origin and synced holds no useful pose yet, so it is
        // placed whatever the comparison says.
        if (fresh || !now.SamePlace(sh.synced)) {
            PlaceBody(sh.ownBody, now);
            sh.synced = now;
        }
        want.body = sh.ownBody;
    }
    want.sensor = c.isTrigger;
    want.center = local;
    // Absolute values are taken because a mirrored scale would give negative sizes. A circle
    // cannot become an ellipse, so it uses the larger scale: radius 0.5 under scale (2, -3) gives
    // 1.5.
    if (auto* box = dynamic_cast<BoxCollider2D*>(&c))
        want.extent = {std::max(std::abs(box->size.x * scale.x) / 2, kMinExtent),
                       std::max(std::abs(box->size.y * scale.y) / 2, kMinExtent)};
    else if (auto* circle = dynamic_cast<CircleCollider2D*>(&c))
        want.extent = {std::max(std::abs(circle->radius) * std::max(std::abs(scale.x), std::abs(scale.y)), kMinExtent), 0};

    // Keeping an unchanged fixture is more than a saving: a new one would begin its contacts
    // afresh and enter triggers a second time.
    if (sh.fixture && sh.form == want) return;
    sh.DropFixture();
    b2PolygonShape poly;
    b2CircleShape round;
    b2FixtureDef def;
    // A box has a half height of at least kMinExtent, while a circle leaves y at 0, so y tells the
    // two apart.
    if (want.extent.y > 0) {
        poly.SetAsBox(want.extent.x, want.extent.y, b2Vec2(want.center.x, want.center.y), 0);
        def.shape = &poly;
    } else {
        round.m_p.Set(want.center.x, want.center.y);
        round.m_radius = want.extent.x;
        def.shape = &round;
    }
    def.isSensor = want.sensor;
    def.density = 1;
    // BeginContact reads this pointer back to find the collider, so the fixture must not outlive
    // it; the Shape destructor drops it in time.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    sh.fixture = want.body->CreateFixture(&def);
    sh.form = want;
    if (rb) {
        sh.carrier = rb->body.get();
        sh.carrier->massDirty = true;
    }
}

void Physics2D::Impl::WriteBack(Rigidbody2D& rb) {
    Rigidbody2D::Body& bd = *rb.body;
    // Only bodies that the simulation can move write to their objects; for static or disabled ones
    // the object's own pose stands.
    if (!bd.b2 || !bd.b2->IsEnabled() || bd.b2->GetType() == b2_staticBody) return;
    GameObject& obj = rb.gameObject();
    b2Vec2 p = bd.b2->GetPosition();
    obj.SetPosition({p.x, p.y, obj.position().z});
    if (!rb.freezeRotation) obj.localEulerAngles.z = bd.b2->GetAngle() / kDegToRad;
    // The pose is read back from the object instead of copied from Box2D. SetPosition divides by
    // the parent's scale, and the rounding would otherwise look like a move by the game at the
    // next sync.
    bd.synced = Pose::Of(obj);
}

// Tells both sides of each queued contact, after the step has ended and Box2D accepts changes
// again.
void Physics2D::Impl::Dispatch() {
    auto tell = [](Collider2D* self, Collider2D* other) {
        if (!self || !other) return;
        GameObject& obj = self->gameObject();
        // Once a scene change is asked for, the outgoing scene hears of no further contact.
        if (!Live(obj) || other->gameObject().destroyed() || obj.world().impl().SceneStopped(obj)) return;
        // A handler may add components to its own object, which can reallocate the component list,
        // so the loop runs over a copy of the pointers.
        std::vector<Component*> targets;
        for (auto& comp : obj.components()) targets.push_back(comp.get());
        for (Component* t : targets) t->OnTriggerEnter2D(*other);
    };
    // Handlers may destroy colliders; their entries are cleared as they go.
    for (size_t i = 0; i < queued.size(); ++i) {
        tell(queued[i].a, queued[i].b);
        // The entry is read again here: if the first handler destroyed either collider, both
        // pointers are now null and nothing is sent.
        tell(queued[i].b, queued[i].a);
    }
    queued.clear();
}

Physics2D::Physics2D() : impl(std::make_unique<Impl>()) {}
Physics2D::~Physics2D() = default;

// The order matters. Bodies are synced before the colliders that hang on them, masses are set once
// the fixtures are final, and poses are written back before handlers run, so these see the objects
// where the step left them.
void Physics2D::Step(double dt) {
    Impl& im = *impl;
    im.world.SetGravity(b2Vec2(gravity.x, gravity.y));
    for (Rigidbody2D* rb : im.bodies) im.SyncBody(*rb);
    for (Collider2D* c : im.colliders) im.SyncCollider(*c);
    for (Rigidbody2D* rb : im.bodies) {
        Rigidbody2D::Body& bd = *rb->body;
        if (!bd.b2 || bd.b2->GetType() != b2_dynamicBody) continue;
        // Skips the work unless the shapes or the mass field changed since the last time.
        if (!bd.massDirty && bd.appliedMass == rb->mass) continue;
        bd.b2->ResetMassData();
        if (rb->mass > 0) {
            b2MassData md;
            bd.b2->GetMassData(&md);
            // Rotational inertia grows in proportion to mass. Shapes of density 1 weighing 2 in
            // total, with a wanted mass of 5, have their inertia multiplied by 2.5. A mass field
            // of 0 or less keeps the weight given by the shapes.
            md.I = md.mass > 0 ? md.I * rb->mass / md.mass : 0;
            md.mass = rb->mass;
            bd.b2->SetMassData(&md);
        }
        bd.massDirty = false;
        bd.appliedMass = rb->mass;
    }
    // The two counts are Box2D's velocity and position iterations per step.
    im.world.Step(static_cast<float>(dt), 8, 3);
    for (Rigidbody2D* rb : im.bodies) im.WriteBack(*rb);
    im.Dispatch();
}

// --- Rigidbody2D

Rigidbody2D::Rigidbody2D() = default;
Rigidbody2D::~Rigidbody2D() = default;

// Reads the live body if there is one, else the value held for it; before Awake the result is
// zero.
Vec2 Rigidbody2D::velocity() const {
    if (body && body->b2) {
        b2Vec2 v = body->b2->GetLinearVelocity();
        return {v.x, v.y};
    }
    return body ? body->velocity : Vec2{};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    // Before Awake there is nowhere to hold the value, so the call has no effect.
    if (!body) return;
    body->velocity = v;
    if (body->b2) body->b2->SetLinearVelocity(b2Vec2(v.x, v.y));
}

void Rigidbody2D::AddForce(Vec2 f) {
    if (!body) return;
    // Forces added before the Box2D body exists are summed and applied together when SyncBody
    // creates it.
    if (body->b2) body->b2->ApplyForceToCenter(b2Vec2(f.x, f.y), true);
    else body->force = body->force + f;
}

namespace {
// Brings the simulation up to date with a change the game made outside a step.
void Resync(Rigidbody2D& rb) {
    // phys is null once the simulation has been torn down, and the change then stays on the
    // component alone.
    if (rb.body && rb.body->phys) rb.body->phys->SyncBody(rb);
}
void Resync(Collider2D& c) {
    if (c.shape && c.shape->phys) c.shape->phys->SyncCollider(c);
}
}  // namespace

void Rigidbody2D::SetSimulated(bool on) {
    simulated_ = on;
    Resync(*this);
}

bool Rigidbody2D::simulated() const { return simulated_; }

void Rigidbody2D::Awake() {
    // This only registers the component; the Box2D body itself follows in the first SyncBody with
    // a live object.
    if (!body) body = std::make_unique<Body>(world().impl().physics.impl.get(), this);
}

void Rigidbody2D::OnEnable() { Resync(*this); }

void Rigidbody2D::OnDisable() { Resync(*this); }

// Frees the simulation side at once, though the component's memory lasts until frame end. Later
// calls find body null and do nothing.
void Rigidbody2D::OnDestroy() { body.reset(); }

void Rigidbody2D::Describe(TypeBuilder<Rigidbody2D>& t) {
    t.field("bodyType", &Rigidbody2D::bodyType)
        .field("gravityScale", &Rigidbody2D::gravityScale)
        .field("mass", &Rigidbody2D::mass)
        .field("freezeRotation", &Rigidbody2D::freezeRotation)
        .method("SetSimulated", &Rigidbody2D::SetSimulated);
}

// --- Colliders

Collider2D::Collider2D() = default;
Collider2D::~Collider2D() = default;

void Collider2D::Awake() {
    if (!shape) shape = std::make_unique<Shape>(world().impl().physics.impl.get(), this);
}

void Collider2D::OnEnable() { Resync(*this); }

void Collider2D::OnDisable() { Resync(*this); }

// Also blanks any queued contact that names this collider, so none is delivered for it.
void Collider2D::OnDestroy() { shape.reset(); }

namespace {

// p in the collider's own frame (turned with its object), relative to its centre.
Vec2 LocalPoint(const Collider2D& c, Vec2 p, Vec2 scale) {
    const GameObject& obj = c.gameObject();
    Vec3 pos = obj.position();
    Vec2 d{p.x - pos.x, p.y - pos.y};
    // Turning by the negative angle undoes the object's rotation. For an object at the origin
    // turned 90 degrees, with no offset, world point (0, 2) becomes (2, 0).
    float a = -obj.localEulerAngles.z * kDegToRad;
    float cs = std::cos(a), sn = std::sin(a);
    return {d.x * cs - d.y * sn - c.offset.x * scale.x, d.x * sn + d.y * cs - c.offset.y * scale.y};
}

template <class T> TypeBuilder<T>& ColliderFields(TypeBuilder<T>& t) {
    return t.field("enabled", &Component::enabled)
        .field("isTrigger", &Collider2D::isTrigger)
        .field("offset", &Collider2D::offset);
}

}  // namespace

bool BoxCollider2D::ContainsWorld(Vec2 p) const {
    Vec2 s = WorldScale(gameObject());
    Vec2 l = LocalPoint(*this, p, s);
    // Points on the edge count as inside, and the absolute values let a mirrored scale work.
    return std::abs(l.x) <= std::abs(size.x * s.x) / 2 && std::abs(l.y) <= std::abs(size.y * s.y) / 2;
}

void BoxCollider2D::Describe(TypeBuilder<BoxCollider2D>& t) {
    ColliderFields(t).field("size", &BoxCollider2D::size);
}

bool CircleCollider2D::ContainsWorld(Vec2 p) const {
    Vec2 s = WorldScale(gameObject());
    Vec2 l = LocalPoint(*this, p, s);
    // Uses the larger scale, as the fixture does, so the hit area and the simulated circle have
    // the same size.
    float r = radius * std::max(std::abs(s.x), std::abs(s.y));
    return l.x * l.x + l.y * l.y <= r * r;
}

void CircleCollider2D::Describe(TypeBuilder<CircleCollider2D>& t) {
    ColliderFields(t).field("radius", &CircleCollider2D::radius);
}

}  // namespace td
