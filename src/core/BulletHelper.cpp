/*
 * Flies an object toward the monster in the scene and, once within HitDistance, lets it strike.
 * Start looks up the game and hero helpers, and Update looks the monster up anew each frame.
 * Impact shows the damage popup, applies the hit and destroys the bullet.
 */
#include "core/BulletHelper.h"

#include "core/ClickShower.h"
#include "core/FlatMove.h"
#include "core/GameHelper.h"
#include "core/HealthHelper.h"
#include "core/HeroHelper.h"

namespace td {

void BulletHelper::Start() {
    _gameHelper = FindSingle<GameHelper>();
    _heroHelper = FindSingle<HeroHelper>();
}

void BulletHelper::Update() {
    // A target that is gone no longer matches the lookup; a new one costs this frame's move.
    HealthHelper* monster = FindSingle<HealthHelper>();
    if (monster != _healthHelper || !monster) {
        _healthHelper = monster;
        // Past this return the monster exists and equals _healthHelper, which Impact uses without
        // a check.
        return;
    }
    if (StepFlatToward(gameObject(), monster->gameObject().position(), Speed * deltaTime(), HitDistance)) Impact();
}

void BulletHelper::Impact() {
    HealthHelper* monster = _healthHelper;
    GameHelper* gh = _gameHelper;
    if (gh) {
        // Only the popup uses this number: armor 0.5 and hero damage 10 show 5, while GetHit
        // receives Damage itself.
        const double shown = monster->Armor * (_heroHelper ? _heroHelper->HeroDamage : Damage);
        if (gh->critChance >= monster->_chance)
            ShowNextPopup(gh->CritClickTextPool, gh->CritclickNum, gh->critMult * shown);
        else
            ShowNextPopup(gh->ClickTextPool, gh->clickNum, shown);
    }
    monster->GetHit(Damage);
    if (monster->Health <= 0)
        if (auto* anim = monster->gameObject().GetComponent<Animator>()) anim->SetTrigger("Hit");
    world().Destroy(&gameObject());
}

void BulletHelper::Describe(TypeBuilder<BulletHelper>& t) {
    t.field("Damage", &BulletHelper::Damage)
        .field("Speed", &BulletHelper::Speed)
        .field("HitDistance", &BulletHelper::HitDistance);
}

TD_REGISTER(BulletHelper);

}  // namespace td
