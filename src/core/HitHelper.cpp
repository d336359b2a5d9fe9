/*
 * Turns a tap on a monster into its feedback and its damage. OnTap reads the monster's prepared
 * crit roll, shows the matching pop-up and effect, and only then calls GetHit, which applies armor
 * and crit by itself. After the hit it raises the monster's Armor factor, so later hits do more.
 */
#include "core/HitHelper.h"

#include "core/ClickShower.h"
#include "core/GameHelper.h"
#include "core/HealthHelper.h"
#include "rewards/AchivHelper.h"

#include <algorithm>

namespace td {

HitSettings HitSettings::Current(const World&) { return {}; }

namespace {
constexpr double kEffectLife = 0.4;
}  // namespace

void HitHelper::Start() {
    _achivHelper = FindSingle<AchivHelper>();
    _gameHelper = FindSingle<GameHelper>();
    // Every step of a tap acts on the monster tapped, even with two alive.
    _healthHelper = gameObject().GetComponent<HealthHelper>();
    ArmorDecrease = _gameHelper ? _gameHelper->ArmorDecreaseByArt : 0;
    // Caps the crowd: a newcomer that finds three or more objects tagged "Monster" removes itself.
    if (world().FindWithTag("Monster").size() >= 3) world().Destroy(&gameObject());
}

void HitHelper::OnTap(const Pointer& p) {
    GameHelper* gh = _gameHelper;
    HealthHelper* monster = _healthHelper;
    if (!gh || !monster) return;

    // Must be read before GetHit, which rolls a new _chance. HeroDamage 10, Armor 0.5 and critMult
    // 3 show 15 on a crit and 5 otherwise, matching the health GetHit takes.
    const bool crit = gh->critChance >= monster->_chance;
    if (_achivHelper) _achivHelper->CountTap(crit);
    if (crit) {
        ShowNextPopup(gh->CritClickTextPool, gh->CritclickNum, gh->critMult * (gh->HeroDamage * monster->Armor));
        CritEffectSpawn(p.position);
    } else {
        ShowNextPopup(gh->ClickTextPool, gh->clickNum, monster->Armor * gh->HeroDamage);
        HitEffectSpawn(p.position);
    }

    monster->GetHit(gh->HeroDamage);

    if (HitSettings::Current(world()).AnimMobInt == 1)
        if (auto* anim = monster->gameObject().GetComponent<Animator>()) anim->SetTrigger("Hit");

    // The gold-per-tap skill pays here once the skills exist.

    if (ArmorDecrease != 0) {
        // Armor 0.5 with ArmorDecrease 0.25 becomes 0.75, so the next hit of 10 takes 7.5 instead
        // of 5. The factor stops at kArmorCap.
        monster->Armor = monster->Armor >= kArmorCap ? kArmorCap : std::min(monster->Armor + ArmorDecrease, kArmorCap);
        monster->ArmorUpdate();
    }
}

// ArmorDecrease is a copy taken at Start; a changed artifact bonus reaches a living monster only
// through this call.
void HitHelper::ArmorMath() {
    _gameHelper = FindSingle<GameHelper>();
    ArmorDecrease = _gameHelper ? _gameHelper->ArmorDecreaseByArt : 0;
}

void HitHelper::FindSkill4() {
    GoldByskillMult = _gameHelper ? _gameHelper->GoldByHealthArtBonus : 0;
}

void HitHelper::CritEffectSpawn(Vec2 screenPos) {
    if (_gameHelper) SpawnEffect(_gameHelper->CritObjectToSpawn, screenPos);
}

void HitHelper::HitEffectSpawn(Vec2 screenPos) {
    if (_gameHelper) SpawnEffect(_gameHelper->HitObjectToSpawn, screenPos);
}

void HitHelper::SpawnEffect(const Prefab& effect, Vec2 screenPos) {
    if (HitSettings::Current(world()).HitAnimInt != 1 || !effect) return;
    Vec3 at;
    if (Camera* cam = world().mainCamera()) at = cam->ScreenToWorldPoint(screenPos);
    at.z = 0;
    GameObject* copy = world().Instantiate(effect, at);
    copy->localEulerAngles = {0, 0, 0};
    world().Destroy(copy, kEffectLife);
}

void HitHelper::Describe(TypeBuilder<HitHelper>& t) {
    t.field("ArmorDecrease", &HitHelper::ArmorDecrease)
        .field("GoldByskillMult", &HitHelper::GoldByskillMult)
        .field("GoldbySkill", &HitHelper::GoldbySkill)
        .method("ArmorMath", &HitHelper::ArmorMath)
        .method("FindSkill4", &HitHelper::FindSkill4);
}

TD_REGISTER(HitHelper);

}  // namespace td
