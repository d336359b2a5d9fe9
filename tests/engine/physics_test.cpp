/*
 * Runs bodies and colliders through fixed steps of 0.02 s and checks where they end up and which
 * trigger events their objects receive. A probe component records the tag of each collider entered
 * and can run a reaction from inside the callback, which lets tests change the world during
 * dispatch. State passes both ways: steps write body positions to the transforms, and positions
 * set by the game move the bodies. Many tests use a ball at speed 10, which covers 0.2 units per
 * step.
 */
#include "widgets_fixture.h"

#include <functional>
#include <vector>

using namespace td;

namespace {

// Records the tags of the colliders its object enters; may react.
class TriggerProbe : public Component {
public:
    std::vector<std::string> entered;
    // Runs inside the callback, after the tag is recorded, so an entry is counted even when the
    // reaction removes objects.
    std::function<void(Collider2D&)> react;
    void OnTriggerEnter2D(Collider2D& other) override {
        entered.push_back(other.gameObject().tag);
        if (react) react(other);
    }
};

class PhysicsTest : public ::testing::Test, public Stage {
protected:
    // A dynamic ball: a circle of radius 0.5 with a rigidbody.
    Rigidbody2D* Ball(Vec3 at, float gravityScale = 0, const std::string& tag = "Player") {
        GameObject* o = world.Create("Ball");
        o->tag = tag;
        o->localPosition = at;
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->gravityScale = gravityScale;
        o->AddComponent<CircleCollider2D>();
        return rb;
    }
    // A static trigger zone (a collider without a rigidbody).
    GameObject* Zone(const std::string& tag, Vec3 at, Vec2 size = {0.5f, 4}) {
        GameObject* o = world.Create(tag);
        o->tag = tag;
        o->localPosition = at;
        auto* c = o->AddComponent<BoxCollider2D>();
        c->size = size;
        c->isTrigger = true;
        return o;
    }
    // A small trigger box on a child of the body, listening for what it enters.
    TriggerProbe* Feet(Rigidbody2D* rb, Vec3 local) {
        GameObject* feet = world.Create("Feet", &rb->gameObject());
        feet->localPosition = local;
        auto* c = feet->AddComponent<BoxCollider2D>();
        c->isTrigger = true;
        c->size = {0.2f, 0.2f};
        return feet->AddComponent<TriggerProbe>();
    }
};

TEST_F(PhysicsTest, BodiesMoveByGravityVelocityAndForce) {
    struct Case {
        const char* what;
        float gravityScale, mass;
        std::function<void(Rigidbody2D&)> push;
        int steps;
        Vec2 velocity;  // after the steps
    };
    // Force for one step: dv = F * step / mass (0.02 s); gravity: dv = g * steps * step.
    const std::vector<Case> cases = {
        {"gravity", 1, 1, {}, 50, {0, -9.81f}},
        {"no gravity", 0, 1, {}, 50, {0, 0}},
        {"half gravity", 0.5f, 3, {}, 50, {0, -4.905f}},
        {"velocity set", 0, 1, [](Rigidbody2D& rb) { rb.SetVelocity({3, -1}); }, 50, {3, -1}},
        {"force lasts one step", 0, 2, [](Rigidbody2D& rb) { rb.AddForce({0, 100}); }, 10, {0, 1}},
        {"force against gravity", 1, 1, [](Rigidbody2D& rb) { rb.SetVelocity({0, 0}); rb.AddForce({0, 500}); }, 1,
         {0, 10 - 0.1962f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage st;
        GameObject* o = st.world.Create("Body");
        o->localPosition = {0, 0, 3};
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->gravityScale = c.gravityScale;
        rb->mass = c.mass;
        o->AddComponent<BoxCollider2D>();
        if (c.push) c.push(*rb);
        st.Step(c.steps);
        EXPECT_NEAR(rb->velocity().x, c.velocity.x, 1e-3);
        EXPECT_NEAR(rb->velocity().y, c.velocity.y, 1e-3);
        // The transform follows the body; depth stays the game's.
        EXPECT_EQ(o->position().x != 0 || o->position().y != 0, c.velocity != Vec2{});
        EXPECT_EQ(o->position().z, 3);
    }
}

// While out, the body ignores both its velocity and gravity but forgets neither. Back in at (5,
// 5), one step moves it by 2 * 0.02 to x 5.04, and gravity pulls y below 5.
TEST_F(PhysicsTest, OutOfTheSimulationTheBodyHoldsStillAndKeepsItsVelocity) {
    Rigidbody2D* rb = Ball({0, 0, 0}, 1);
    rb->SetVelocity({2, 0});
    rb->SetSimulated(false);
    Step(25);
    EXPECT_EQ(rb->gameObject().position(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(rb->simulated());
    EXPECT_EQ(rb->velocity(), (Vec2{2, 0}));

    rb->gameObject().SetPosition({5, 5, 0});  // the game parks it while it is out
    rb->SetSimulated(true);
    Step(1);
    Vec3 p = rb->gameObject().position();
    EXPECT_NEAR(p.x, 5.04f, 1e-4);
    EXPECT_LT(p.y, 5);
}

// The same 20 steps are run twice: hidden, the ball stays at 0; shown again, its kept velocity
// carries it 4 units, through the zone at x 1.
TEST_F(PhysicsTest, HiddenObjectsLeaveTheSimulation) {
    Rigidbody2D* rb = Ball({0, 0, 0});
    auto* probe = rb->gameObject().AddComponent<TriggerProbe>();
    Zone("DeadZone", {1, 0, 0});
    rb->SetVelocity({10, 0});
    rb->gameObject().SetActive(false);
    Step(20);
    EXPECT_EQ(rb->gameObject().position(), (Vec3{0, 0, 0}));
    EXPECT_TRUE(probe->entered.empty());
    rb->gameObject().SetActive(true);
    Step(20);
    EXPECT_EQ(probe->entered, std::vector<std::string>{"DeadZone"});
}

// Both sides of a contact are told: the ball's probe gets the zones' tags in the order it passes
// them, and each zone's probe gets the ball's tag. Forty steps cover 8 units, past the last zone
// at 6.
TEST_F(PhysicsTest, SensorZonesAreToldApartByTag) {
    Rigidbody2D* rb = Ball({0, 0, 0});
    auto* bird = rb->gameObject().AddComponent<TriggerProbe>();
    std::vector<TriggerProbe*> zones;
    for (auto [tag, x] : {std::pair{"ScoreZone", 2.0f}, {"CrystalZone", 4.0f}, {"DeadZone", 6.0f}})
        zones.push_back(Zone(tag, {x, 0, 0})->AddComponent<TriggerProbe>());
    rb->SetVelocity({10, 0});
    Step(40);
    EXPECT_EQ(bird->entered, (std::vector<std::string>{"ScoreZone", "CrystalZone", "DeadZone"}));
    for (TriggerProbe* z : zones) EXPECT_EQ(z->entered, std::vector<std::string>{"Player"});
}

// Goes through whole frames instead of Step: each frame of 0.1 s must run five fixed steps and
// dispatch their triggers, giving 25 * 0.2 = 5 units.
TEST_F(PhysicsTest, FramesRunFixedStepsAndTheirTriggers) {
    Rigidbody2D* rb = Ball({0, 0, 0});
    auto* probe = rb->gameObject().AddComponent<TriggerProbe>();
    Zone("ScoreZone", {3, 0, 0});
    rb->SetVelocity({10, 0});
    for (int i = 0; i < 5; ++i) world.Frame(0.1);  // 25 steps of 0.02 s
    EXPECT_NEAR(rb->gameObject().position().x, 5, 1e-3);
    EXPECT_EQ(probe->entered, std::vector<std::string>{"ScoreZone"});
}

// Without the wall, 30 steps would take the ball to x 6, so a position below 2 proves a solid
// contact that still raised no trigger event.
TEST_F(PhysicsTest, SolidCollidersRaiseNoTriggers) {
    Rigidbody2D* rb = Ball({0, 0, 0});
    auto* probe = rb->gameObject().AddComponent<TriggerProbe>();
    Zone("Wall", {2, 0, 0})->GetComponent<BoxCollider2D>()->isTrigger = false;
    rb->SetVelocity({10, 0});
    Step(30);
    EXPECT_TRUE(probe->entered.empty());
    EXPECT_LT(rb->gameObject().position().x, 2) << "the wall stops the ball";
}

TEST_F(PhysicsTest, TriggersAreDispatchedAfterTheStep) {
    Rigidbody2D* rb = Ball({0, 0, 0});
    auto* probe = rb->gameObject().AddComponent<TriggerProbe>();
    Zone("DeadZone", {2, 0, 0});
    float seenX = 0;
    GameObject* spawned = nullptr;
    // What the game does on death: take the body out, spawn and move things. None of it is
    // allowed while Box2D steps.
    probe->react = [&](Collider2D&) {
        // The ball has radius 0.5 and the zone's near edge is at 1.75, so contact begins past x
        // 1.25. A value of 0 here would mean the transform was still the one from before the
        // steps.
        seenX = rb->gameObject().position().x;
        rb->SetSimulated(false);
        spawned = world.Create("Crystal");
        spawned->localPosition = {20, 0, 0};
        spawned->AddComponent<BoxCollider2D>()->isTrigger = true;
    };
    rb->SetVelocity({10, 0});
    Step(30);
    ASSERT_EQ(probe->entered.size(), 1u);
    EXPECT_GT(seenX, 1.0f) << "the transform is synced before dispatch";
    EXPECT_EQ(rb->gameObject().position().x, seenX) << "the body left the simulation at once";
    ASSERT_NE(spawned, nullptr);

    // The spawned zone works: park the ball on it and bring the ball back.
    rb->gameObject().SetPosition({20, 0, 0});
    // The reaction is still set, so entering the spawned zone runs it again: the body leaves the
    // simulation and another box appears at the same place. That is why the list ends at two
    // entries. The new zone was given no tag and reports the default, Untagged.
    rb->SetSimulated(true);
    Step(2);
    EXPECT_EQ(probe->entered, (std::vector<std::string>{"DeadZone", "Untagged"}));
}

// The zones coincide, so the ball reaches both in the same step and two events are waiting when
// the first is dispatched. The second must be dropped for the ball as well as for the destroyed
// zone. The sums avoid relying on which zone Box2D reports first.
TEST_F(PhysicsTest, ObjectsDestroyedByAnEarlierEventGetNone) {
    Rigidbody2D* rb = Ball({0, 0, 0});
    auto* ball = rb->gameObject().AddComponent<TriggerProbe>();
    GameObject* a = Zone("ScoreZone", {1, 0, 0});
    GameObject* b = Zone("DeadZone", {1, 0, 0});
    auto* pa = a->AddComponent<TriggerProbe>();
    auto* pb = b->AddComponent<TriggerProbe>();
    // Whichever zone comes first, the ball destroys the other one.
    ball->react = [&](Collider2D& other) { world.Destroy(&other.gameObject() == a ? b : a); };
    rb->SetVelocity({10, 0});
    Step(10);
    EXPECT_EQ(ball->entered.size(), 1u);
    EXPECT_EQ(pa->entered.size() + pb->entered.size(), 1u);
}

TEST_F(PhysicsTest, MovingAnObjectByItsTransformMovesItsBody) {
    // A resting ball and a zone the game slides onto it.
    Rigidbody2D* rb = Ball({0, 0, 0});
    auto* probe = rb->gameObject().AddComponent<TriggerProbe>();
    GameObject* zone = Zone("ScoreZone", {5, 0, 0});
    Step(5);
    EXPECT_TRUE(probe->entered.empty());
    // The ball is at rest and the zone has no rigidbody, so this entry can only come from the new
    // transform position reaching the physics body before the step.
    zone->SetPosition({0.2f, 0, 0});
    Step(1);
    EXPECT_EQ(probe->entered, std::vector<std::string>{"ScoreZone"});

    // A dynamic body moved by the game goes on from its new place.
    rb->SetVelocity({1, 0});
    // The jump keeps the velocity: one step at speed 1 leads from -30 to -29.98.
    rb->gameObject().SetPosition({-30, 0, 0});
    Step(1);
    EXPECT_NEAR(rb->gameObject().position().x, -29.98f, 1e-4);

    // A kinematic body moves by its velocity and ignores gravity.
    GameObject* k = world.Create("Lift");
    auto* krb = k->AddComponent<Rigidbody2D>();
    krb->bodyType = "kinematic";
    k->AddComponent<BoxCollider2D>();
    krb->SetVelocity({0, 2});
    // Fifty steps are one second, so speed 2 lifts the body by 2; gravity would have pulled it
    // lower.
    Step(50);
    EXPECT_NEAR(k->position().y, 2, 1e-3);
    EXPECT_NEAR(k->position().x, 0, 1e-6);
}

// The ball's underside is at y -0.5 and the ground zone's top at -0.75, so the ball itself never
// touches it. The entry must come from the child's box, which has no rigidbody of its own and
// reports to the child's probe.
TEST_F(PhysicsTest, ColliderOnAChildRidesTheParentsBody) {
    Rigidbody2D* rb = Ball({0, 0, 0});
    TriggerProbe* probe = Feet(rb, {0, -1, 0});
    GameObject* feet = &probe->gameObject();
    Zone("Ground", {4, -1, 0}, {0.5f, 0.5f});
    rb->SetVelocity({10, 0});
    Step(30);
    EXPECT_EQ(probe->entered, std::vector<std::string>{"Ground"});
    EXPECT_NEAR(feet->position().x, rb->gameObject().position().x, 1e-5);
}

// The carried fixture keeps its place on the body: staying inside a zone is one entry, however
// the body's world position rounds.
TEST_F(PhysicsTest, ChildColliderStayingInAZoneEntersItOnce) {
    // Uneven numbers are chosen so that the positions do not round neatly. The feet start at x
    // 0.47 and travel 60 * 0.02 * 3.3 = 3.96 units, well inside a zone that spans -17 to 23, so a
    // second entry would mean the contact was lost and made again.
    Rigidbody2D* rb = Ball({0.1f, 0.3f, 0});
    TriggerProbe* probe = Feet(rb, {0.37f, -1.13f, 0});
    GameObject* feet = &probe->gameObject();
    Zone("Ground", {3, -0.83f, 0}, {40, 0.5f});
    rb->SetVelocity({3.3f, 0});
    Step(60);
    EXPECT_EQ(probe->entered, std::vector<std::string>{"Ground"});
    EXPECT_NEAR(feet->position().x, rb->gameObject().position().x + 0.37f, 1e-5);
}

TEST(ColliderShapes, ContainTheirWorldPoints) {
    struct Case {
        const char* what;
        bool circle;
        Vec3 position, scale;
        float angle;  // degrees about z
        Vec2 offset, size;  // size.x is the radius for a circle
        Vec2 point;
        bool inside;
    };
    // Offsets and sizes are in local units, before scale and rotation. A 2 by 1 box reaches 1 and
    // 0.5 from its centre, doubled by scale 2; a negative scale counts by its size. Turned 90
    // degrees, a 4 by 1 box reaches 2 in y but only 0.5 in x. A circle takes the larger axis: 0.5
    // * 3 = 1.5 covers 1.4 in y, although that axis has scale 1.
    const std::vector<Case> cases = {
        {"box centre", false, {1, 1, 0}, {1, 1, 1}, 0, {}, {2, 1}, {1, 1}, true},
        {"box edge", false, {1, 1, 0}, {1, 1, 1}, 0, {}, {2, 1}, {1.99f, 1.49f}, true},
        {"box outside in y", false, {1, 1, 0}, {1, 1, 1}, 0, {}, {2, 1}, {1, 1.6f}, false},
        {"box scaled", false, {0, 0, 0}, {2, 2, 1}, 0, {}, {2, 1}, {1.9f, 0.9f}, true},
        {"box mirrored scale", false, {0, 0, 0}, {-2, 1, 1}, 0, {}, {2, 1}, {1.9f, 0}, true},
        {"box offset", false, {0, 0, 0}, {1, 1, 1}, 0, {3, 0}, {1, 1}, {3.2f, 0}, true},
        {"box offset leaves the centre", false, {0, 0, 0}, {1, 1, 1}, 0, {3, 0}, {1, 1}, {0, 0}, false},
        {"box turned a quarter", false, {0, 0, 0}, {1, 1, 1}, 90, {}, {4, 1}, {0, 1.8f}, true},
        {"box turned a quarter, old long side", false, {0, 0, 0}, {1, 1, 1}, 90, {}, {4, 1}, {1.8f, 0}, false},
        {"circle inside", true, {2, 0, 0}, {1, 1, 1}, 0, {}, {0.5f, 0}, {2.3f, 0.3f}, true},
        {"circle outside", true, {2, 0, 0}, {1, 1, 1}, 0, {}, {0.5f, 0}, {2.4f, 0.4f}, false},
        {"circle scaled by the larger axis", true, {0, 0, 0}, {3, 1, 1}, 0, {}, {0.5f, 0}, {0, 1.4f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage st;
        GameObject* o = st.world.Create("Shape");
        o->localPosition = c.position;
        o->localScale = c.scale;
        o->localEulerAngles.z = c.angle;
        // The base pointer lets one check serve both shapes; no step is run, so containment must
        // follow from the transform and shape alone.
        Collider2D* col;
        if (c.circle) {
            auto* circle = o->AddComponent<CircleCollider2D>();
            circle->radius = c.size.x;
            col = circle;
        } else {
            auto* box = o->AddComponent<BoxCollider2D>();
            box->size = c.size;
            col = box;
        }
        col->offset = c.offset;
        EXPECT_EQ(col->ContainsWorld(c.point), c.inside);
    }
}

}  // namespace
