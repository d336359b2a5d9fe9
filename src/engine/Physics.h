#pragma once
// 2D physics over Box2D: bodies, forces and sensor triggers. Contacts are queued during a
// step and dispatched (OnTriggerEnter2D on both objects) after it. Colliders also take taps.
#include "engine/Object.h"
#include "engine/Registry.h"

#include <memory>

namespace td {

class Rigidbody2D : public Component {
public:
    std::string bodyType = "dynamic";  // "dynamic", "kinematic", "static"
    float gravityScale = 1;
    float mass = 1;
    bool freezeRotation = false;
    Rigidbody2D();
    ~Rigidbody2D() override;
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    void AddForce(Vec2 force);           // newtons, for the next step
    // Taken out of / put back into the simulation (keeps position; velocity is kept).
    void SetSimulated(bool on);
    bool simulated() const;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Describe(TypeBuilder<Rigidbody2D>& t);

    struct Body;
    std::unique_ptr<Body> body;
    bool simulated_ = true;
};

class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vec2 offset;
    Collider2D();
    ~Collider2D() override;
    virtual bool ContainsWorld(Vec2 p) const = 0;  // for taps
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    struct Shape;
    std::unique_ptr<Shape> shape;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};
    bool ContainsWorld(Vec2 p) const override;
    static void Describe(TypeBuilder<BoxCollider2D>& t);
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    bool ContainsWorld(Vec2 p) const override;
    static void Describe(TypeBuilder<CircleCollider2D>& t);
};

// World-level physics settings and stepping (the world owns one).
class Physics2D {
public:
    Physics2D();
    ~Physics2D();
    Vec2 gravity{0, -9.81f};
    void Step(double dt);  // fixed step; then dispatches queued trigger events
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace td
