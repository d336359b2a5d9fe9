/*
 * Carries a monster from set-up to pay-out, with the hub holding the state that passes from one
 * monster to the next. Start copies the template values, lets HiddenBalUpdate scale them to the
 * stage and fills the HUD. GetHit lowers Health and, at zero, schedules DeathRoutine, which pays
 * experience, gold and drops and leaves flags in the hub. The following monster's Start acts on
 * those flags, so a stage advance never changes the pay-out of the dying one.
 */
#include "core/HealthHelper.h"

#include "core/DropTables.h"
#include "core/GameHelper.h"
#include "core/InvHelper.h"
#include "rewards/AchivHelper.h"
#include "rewards/AnalyticsScript.h"
#include "shared/Format.h"
#include "shell/TutorialMain.h"
#include "upgrades/UpgradeRow.h"

namespace td {

namespace {
// Seconds between the lethal hit and the pay-out.
constexpr double kDeathWait = 0.04;
}

void HealthHelper::Start() {
    // The hub already holds the scene's single instances of most collaborators: a monster
    // starts on every kill, and each whole-scene lookup costs.
    _gameHelper = FindSingle<GameHelper>();
    if (_gameHelper) {
        _upButtonHelper = _gameHelper->_upButtonHelper;
        _invHelper = _gameHelper->_invhelper;
        _tutorialMain = _gameHelper->_tutorial;
    } else {
        _invHelper = FindSingle<InvHelper>();
    }
    _achivHelper = FindSingle<AchivHelper>();
    _analytics = FindSingle<AnalyticsScript>();

    // Rolled ahead of the hit so that HitHelper can read the same number for its pop-up. A
    // critChance of 15 makes rolls 1 to 15 critical.
    _chance = services().random.Range(1, 100);
    MaxHealth = MaxBaseHealth;
    Health = BaseHealth;
    Gold = BaseGold;
    HiddenBalUpdate();
    UpdateHealthBar();
    ArmorUpdate();
}

// Consumes the flags left by the last death, so it must run after Start has copied the template
// values it overwrites. The stage step comes before the scaling, which then reads Count and
// Multiplier as that step left them. With PlayerSuperHiddenBal below 1 the monster keeps its
// template values.
void HealthHelper::HiddenBalUpdate() {
    GameHelper* gh = _gameHelper;
    if (!gh) return;
    if (gh->PlayerHiddenBal >= 1) gh->StageAdvance();
    if (gh->PlayerSuperHiddenBal < 1) return;

    MaxHealth = MaxBaseHealth * gh->Multiplier * gh->plenkmult;
    Health = BaseHealth * gh->Multiplier * gh->plenkmult;
    // Gold follows from the scaled health, not from BaseGold. With MaxHealth 300 and every factor
    // at 1, an ordinary monster pays 300 / 15 = 20 and a living_gold one the full 300.
    if (living_gold != 0)
        Gold = MaxHealth * ArmorCompensation * gh->Golden_Belt_ArtifactGoldMultiplier * gh->livinggoldbonus;
    else
        Gold = MaxHealth / 15 * ArmorCompensation * gh->Golden_Belt_ArtifactGoldMultiplier;
    Gold = Gold * gh->GreenShard * gh->RedShard * gh->TriumGreenSet * gh->AoDActivationBonus;

    const float lighthouse = _invHelper ? _invHelper->InvLighthouseKF : 0.0f;
    // Experience grows with the stage only while the lighthouse factor is positive: at Count 10
    // and factor 0.5, a BaseExp of 4 becomes 4 x (10 x 0.5 + 1) = 24.
    Exp = lighthouse > 0 ? BaseExp * (gh->Count * lighthouse + 1) : BaseExp;

    if (gh->RaidActive != 1) gh->BossCounterStep();
    // Cleared once used; scaling needs the flag raised again, which DeathRoutine does through
    // SuperHiddenBal.
    gh->PlayerSuperHiddenBal = 0;
}

void HealthHelper::UpdateHealthBar() {
    if (!_gameHelper) return;
    if (Image* bar = _gameHelper->CurrentHealthBar)
        bar->fillAmount = MaxHealth > 0 ? static_cast<float>(Health / MaxHealth) : 0.0f;
    if (Text* name = _gameHelper->MobName) name->SetText(Name);
    if (Text* health = _gameHelper->CurrentHealth) health->SetText(Format(Ladder::Health, Health));
}

void HealthHelper::ArmorUpdate() {
    // Armor is the share of damage let through, so 0.7 means 30% armor; once taps raise it above
    // 1, the percentage turns negative.
    ArmorPercent = 1 - Armor;
    if (!_gameHelper || !_gameHelper->ArmorShower) return;
    _gameHelper->ArmorShower->SetText(ArmorPercent == 0 ? std::string("0%") : Pattern(ArmorPercent, "#%"));
}

bool HealthHelper::IsBoss() const { return gameObject().tag == "miniBoss"; }

// Hits can still land between the lethal one and DeathRoutine, because _isDead is not set yet.
// karutinaposhla keeps them from scheduling a second death, and with it a second pay-out, while
// Health is held at 0.
void HealthHelper::GetHit(double damage) {
    if (_isDead) return;
    double d = Armor * damage;
    // Armor 0.5, damage 10 and critMult 3 take 5 health, or 15 when the roll is critical.
    if (_gameHelper && _gameHelper->critChance >= _chance) d *= _gameHelper->critMult;
    _chance = services().random.Range(1, 100);
    double h = Health - d;
    if (h <= 0) {
        if (karutinaposhla == 0) {
            Death();
            karutinaposhla = 1;
            // The hub hears of a beaten boss at once, not after the wait, so a countdown ending in
            // between does not turn the win into a loss.
            if (_gameHelper && IsBoss()) _gameHelper->BossDeathStarted();
        }
        h = 0;
    }
    Health = h;
    UpdateHealthBar();
}

void HealthHelper::Death() {
    Invoke(kDeathWait, [this] { DeathRoutine(); });
}

void HealthHelper::DeathRoutine() {
    _isDead = true;
    GameHelper* gh = _gameHelper;
    if (!gh) {
        world().Destroy(&gameObject());
        return;
    }
    Prefs& prefs = services().prefs;
    Random& random = services().random;

    gh->NachislenieExpi(Exp * gh->ArtifactExpMult * gh->GreenShard * gh->BlueShard * gh->TriumBlueSet *
                        gh->AoDActivationBonus);

    // The next monster is created here but starts only after this routine, so it sees the
    // flags handed over below.
    if (gh->x10GoldChance > random.Range(1, 1000)) {
        gh->TakeGold(Gold * 10);
        if (gh->x10GoldSound) gh->x10GoldSound->Play();
    } else {
        gh->TakeGold(Gold);
    }
    gh->TakeBossDie(BossDie);
    gh->TakeHiddenBal(HiddenBal);
    gh->TakeSuperHiddenBal(SuperHiddenBal);

    // While "FirstTap" exists this runs at every paid death; without it, only until "FirstTapOff"
    // is written, so once.
    if (prefs.HasKey("FirstTap") || !prefs.HasKey("FirstTapOff")) {
        if (_tutorialMain) ShowCursor(_tutorialMain->TapCursor, false);
        prefs.SetString("FirstTapOff", "1");
    }

    // The killed monster's stage: an advance takes effect only when the next monster starts.
    DropFactors factors;
    factors.count = gh->Count;
    factors.archer = _invHelper ? _invHelper->InvArcherKF : 1.0f;
    factors.farmer = gh->farmerbonus;
    factors.greedy = gh->jadnichbonus;
    auto credit = [gh](const DropRow& row) {
        if (row.what.soul) gh->TakeSoul(1);
        else gh->TakeResource(row.what.resource, 1);
    };

    if (jadnich == 1) RollDrops(GreedyDrops(), factors, random, credit);

    const bool raid = gh->RaidActive == 1;
    // With BossSpawn at 10, a first boss fight is recognised by BossSpawnCount standing at 11.
    const bool firstAttempt = !raid && gh->BossSpawnCount == gh->BossSpawn + 1;
    // Once-only rewards also on a retry; drops and counters only on the first attempt.
    if (!raid && (firstAttempt || IsBoss())) FirstTimeRewards(gh->Count);
    if (firstAttempt) {
        RollDrops(BossDrops(), factors, random, credit);
        if (_achivHelper) _achivHelper->CountBossKill();
    }
    if (raid) RollDrops(RaidDrops(), factors, random, credit);
    if (_achivHelper) _achivHelper->CountKill();

    if (gh->GoldFlyToSpawn) world().Instantiate(gh->GoldFlyToSpawn, gameObject().position());
    world().Destroy(&gameObject());
}

// Each block needs its exact stage and a missing prefs key, and writes that key itself. The first
// win on stage 19 gives 20 wood; a second one finds "FirstBossLoot" and gives nothing.
void HealthHelper::FirstTimeRewards(double stage) {
    GameHelper* gh = _gameHelper;
    Prefs& prefs = services().prefs;
    TutorialMain* tut = _tutorialMain;
    auto show = [tut](GameObject* TutorialMain::*cursor) {
        if (tut) ShowCursor(tut->*cursor, true);
    };
    auto above = [](Canvas* c) {
        if (c) c->overrideSorting = true;
    };

    if (stage == 19 && !prefs.HasKey("FirstBossLoot")) {
        gh->TakeWood(20);
        prefs.SetString("FirstBossLoot", "1");
        above(gh->MenuCanvas);
        show(&TutorialMain::BackCursor);
        show(&TutorialMain::BackBlockCursor);
        if (_analytics) _analytics->TutorialMid();
        prefs.SetString("BackPanel", "1");
        prefs.SetString("CityCursorTutorial", "1");
    }
    if (stage == 25 && !prefs.HasKey("FirstSoulLoot")) {
        gh->TakeSoul(10);
        prefs.SetString("FirstSoulLoot", "1");
        show(&TutorialMain::SoulsCursor);
        show(&TutorialMain::SoulsBlockCursor);
        if (_analytics) _analytics->TutorialEnd();
        above(gh->SoulCanvas);
        if (gh->Arts) gh->Arts->interactable = true;
        prefs.SetString("SoulPanel", "1");
    }
    if (stage == 27 && !prefs.HasKey("Ocenka")) {
        gh->OcenPanel_showandhide();
        prefs.SetString("Ocenka", "1");
    }
    if (stage == 29 && !prefs.HasKey("FirstShop")) {
        show(&TutorialMain::ShopCursor);
        prefs.SetString("FirstShop", "1");
    }
}

// The lists are checked in the order given and the first failure throws. Empty entries are tested
// before the length, and entry numbers in the message start at 0. A single valid entry in
// UniqPrefabs ends in "needs at least 2 monster templates, has 1".
void HealthHelper::CheckTemplateLists(const GameHelper& hub) {
    struct List { const char* field; const std::vector<Prefab>* prefabs; std::size_t least; };
    const List lists[] = {
        {"MonstersPrefabs", &hub.MonstersPrefabs, 1},
        {"UniqPrefabs", &hub.UniqPrefabs, 2},
        {"BossPrefabs", &hub.BossPrefabs, 1},
        {"RaidPrefabs", &hub.RaidPrefabs, 1},
    };
    for (const List& l : lists) {
        const std::string where =
            hub.world().ActiveScene() + ".json: object " + hub.gameObject().name() + ": field " + l.field;
        // An empty entry, once drawn, would spawn nothing and leave the battle without a monster.
        for (std::size_t i = 0; i < l.prefabs->size(); ++i)
            if (!(*l.prefabs)[i]) throw SceneError(where + ": entry " + std::to_string(i) + " names no monster template");
        if (l.prefabs->size() < l.least)
            throw SceneError(where + ": needs at least " + std::to_string(l.least) + " monster template" +
                             (l.least > 1 ? "s" : "") + ", has " + std::to_string(l.prefabs->size()));
    }
}

void HealthHelper::Describe(TypeBuilder<HealthHelper>& t) {
    t.field("Armor", &HealthHelper::Armor)
        .field("ArmorCompensation", &HealthHelper::ArmorCompensation)
        .field("MaxBaseHealth", &HealthHelper::MaxBaseHealth)
        .field("BaseHealth", &HealthHelper::BaseHealth)
        .field("BaseGold", &HealthHelper::BaseGold)
        .field("BaseExp", &HealthHelper::BaseExp)
        .field("BossDie", &HealthHelper::BossDie)
        .field("HiddenBal", &HealthHelper::HiddenBal)
        .field("SuperHiddenBal", &HealthHelper::SuperHiddenBal)
        .field("living_gold", &HealthHelper::living_gold)
        .field("jadnich", &HealthHelper::jadnich)
        .field("Name", &HealthHelper::Name)
        .field("MaxHealth", &HealthHelper::MaxHealth)
        .field("Health", &HealthHelper::Health)
        .field("Gold", &HealthHelper::Gold)
        .field("Exp", &HealthHelper::Exp)
        .field("_chance", &HealthHelper::_chance)
        .field("ArmorPercent", &HealthHelper::ArmorPercent)
        .field("_isDead", &HealthHelper::_isDead)
        .field("karutinaposhla", &HealthHelper::karutinaposhla)
        .method("GetHit", &HealthHelper::GetHit)
        .method("UpdateHealthBar", &HealthHelper::UpdateHealthBar)
        .method("ArmorUpdate", &HealthHelper::ArmorUpdate);
}

TD_REGISTER(HealthHelper);

}  // namespace td
