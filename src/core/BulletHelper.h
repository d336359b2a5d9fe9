#pragma once
// A hero bullet: flies to the monster and hits it with the damage it was fired with.
#include "engine/Engine.h"

namespace td {

class GameHelper;
class HealthHelper;
class HeroHelper;

class BulletHelper : public Component {
public:
    double Damage = 0;
    float Speed = 5;        // scene units per second
    float HitDistance = 0.1f;
    HealthHelper* _healthHelper = nullptr;
    GameHelper* _gameHelper = nullptr;
    HeroHelper* _heroHelper = nullptr;

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<BulletHelper>& t);

private:
    void Impact();
};

}  // namespace td
