#pragma once
// A monster: sets itself up from its template and the stage, takes hits, pays out at death.
#include "engine/Engine.h"

#include <string>

namespace td {

class AchivHelper;
class AnalyticsScript;
class GameHelper;
class InvHelper;
class TutorialMain;
class UpButtonArtifact;
class UpButtonHelper;

class HealthHelper : public Component {
public:
    // Template values (scene data).
    double Armor = 1;              // damage taken = Armor x damage
    double ArmorCompensation = 1;  // factor on the monster's gold
    double MaxBaseHealth = 0;
    double BaseHealth = 0;
    double BaseGold = 0;
    double BaseExp = 0;
    double BossDie = 0;
    double HiddenBal = 0;       // 1 on bosses: the next monster advances the stage
    double SuperHiddenBal = 0;  // 1 on every template: the next monster scales to the stage
    int living_gold = 0;
    int jadnich = 0;  // 1: greedy, rolls the greedy drop table
    std::string Name;

    // Run-time values.
    double MaxHealth = 0;
    double Health = 0;
    double Gold = 0;
    double Exp = 0;
    int _chance = 0;  // crit roll for the next hit, 1..99
    double ArmorPercent = 0;
    bool _isDead = false;
    int karutinaposhla = 0;  // 1 once the death routine has started

    AchivHelper* _achivHelper = nullptr;
    UpButtonHelper* _upButtonHelper = nullptr;
    GameHelper* _gameHelper = nullptr;
    InvHelper* _invHelper = nullptr;
    TutorialMain* _tutorialMain = nullptr;
    UpButtonArtifact* _upButtonArtifact = nullptr;
    AnalyticsScript* _analytics = nullptr;

    void Start() override;
    void HiddenBalUpdate();
    void UpdateHealthBar();
    void ArmorUpdate();
    void GetHit(double damage);
    void Death();

    static void Describe(TypeBuilder<HealthHelper>& t);

    bool IsBoss() const;  // tagged "miniBoss"

    // Every entry of the battle hub's monster lists must name a template; no list may be empty
    // and the unique list needs at least two.
    // Throws SceneError naming the scene file, the hub's object and the field.
    static void CheckTemplateLists(const GameHelper& hub);

private:
    void DeathRoutine();
    void FirstTimeRewards(double stage);
};

}  // namespace td
