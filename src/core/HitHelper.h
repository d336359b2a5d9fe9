#pragma once
// Receives taps on its monster: counts them, decides the crit, shows the pop-up and the tap
// effect, hits the monster, pays the gold skill and raises the monster's armor factor.
#include "engine/Engine.h"

namespace td {

class AchivHelper;
class GameHelper;
class HealthHelper;

// The two settings of the settings screen that taps read. No settings component exists yet,
// so both read as on.
struct HitSettings {
    int HitAnimInt = 1;  // 1: tap effects
    int AnimMobInt = 1;  // 1: the monster's hit animation
    static HitSettings Current(const World& world);
};

class HitHelper : public Component {
public:
    GameHelper* _gameHelper = nullptr;
    HealthHelper* _healthHelper = nullptr;  // this monster
    AchivHelper* _achivHelper = nullptr;
    double ArmorDecrease = 0;   // added to the monster's Armor per tap
    double GoldByskillMult = 0;
    double GoldbySkill = 0;

    void Start() override;
    void OnTap(const Pointer& p) override;
    // The skill refreshes (armor skill, gold skill); without the skills only the artifact
    // parts remain.
    void ArmorMath();
    void FindSkill4();
    void CritEffectSpawn(Vec2 screenPos);
    void HitEffectSpawn(Vec2 screenPos);

    static void Describe(TypeBuilder<HitHelper>& t);

    static constexpr double kArmorCap = 101;

private:
    void SpawnEffect(const Prefab& effect, Vec2 screenPos);
};

}  // namespace td
