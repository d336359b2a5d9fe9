#pragma once
// The auto-attacking hero: fires a bullet carrying HeroDamage every attack period.
#include "engine/Engine.h"

namespace td {

class HeroHelper : public Component {
public:
    double HeroDamage = 1;
    float AttackSpeed = 0;       // current period, seconds
    float AttackSpeedMult = 1;   // lowered while the attack-speed skill runs
    float BaseAttackSpeed = 1;   // seconds
    Prefab BulletPrefab;
    Text* HeroDamageText = nullptr;
    Animator* anim = nullptr;

    void Start() override;
    void Update() override;
    // Starts a fresh attack loop (used when the hero is shown again).
    void VozobnovitAtacki();

    static void Describe(TypeBuilder<HeroHelper>& t);

private:
    void AttackRound();
};

}  // namespace td
