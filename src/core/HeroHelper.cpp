/*
 * Runs the hero's attack as a loop that reschedules itself: AttackRound starts the animation,
 * waits one period, fires a bullet and calls itself again.
 */
#include "core/HeroHelper.h"

#include "core/BulletHelper.h"
#include "shared/Format.h"

namespace td {

void HeroHelper::Start() {
    anim = gameObject().GetComponent<Animator>();
    AttackRound();
}

void HeroHelper::Update() {
    if (HeroDamageText) HeroDamageText->SetText(Format(Ladder::OneDecimal, HeroDamage));
}

// Does not cancel a round already pending, so call it only when the loop has stopped; otherwise
// two loops fire side by side.
void HeroHelper::VozobnovitAtacki() { AttackRound(); }

// One round: the period is read as the round begins, so a changed factor counts from the next.
void HeroHelper::AttackRound() {
    if (anim) anim->SetTrigger("Bullet");
    AttackSpeed = BaseAttackSpeed * AttackSpeedMult;
    Invoke(AttackSpeed, [this] {
        if (BulletPrefab) {
            GameObject* bullet = world().Instantiate(BulletPrefab, gameObject().position());
            // Damage is read as the bullet leaves, so an upgrade bought during the wait already
            // counts for this shot.
            if (auto* b = bullet->GetComponent<BulletHelper>()) b->Damage = HeroDamage;
        }
        AttackRound();
    });
}

void HeroHelper::Describe(TypeBuilder<HeroHelper>& t) {
    t.field("HeroDamage", &HeroHelper::HeroDamage)
        .field("AttackSpeed", &HeroHelper::AttackSpeed)
        .field("AttackSpeedMult", &HeroHelper::AttackSpeedMult)
        .field("BaseAttackSpeed", &HeroHelper::BaseAttackSpeed)
        .field("BulletPrefab", &HeroHelper::BulletPrefab)
        .field("HeroDamageText", &HeroHelper::HeroDamageText)
        .method("VozobnovitAtacki", &HeroHelper::VozobnovitAtacki);
}

TD_REGISTER(HeroHelper);

}  // namespace td
