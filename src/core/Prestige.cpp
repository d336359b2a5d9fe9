/*
 * Trades the current run for souls. Update enables the button from kMinStage on,
 * PrestigeActivation opens the panel and fixes the reward through PrestigeCalc, and Confirmation
 * pays it, deletes the stored run and reloads the scene. PrestigeActivation has to come first,
 * because Confirmation pays SoulReward as it stands, which is 0 by default.
 */
#include "core/Prestige.h"

#include "core/GameHelper.h"
#include "core/InvHelper.h"
#include "rewards/AchivHelper.h"
#include "shared/Format.h"
#include "upgrades/UpgradeRow.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace td {

namespace {

// Experience levels a row may reach before it pays souls: items 1..18 and the tap row 9,
// items 19..24 8, items 25..28 7, items 29 and 30 6.
double FreeLevels(int item) {
    if (item <= 18) return 9;
    if (item <= 24) return 8;
    if (item <= 28) return 7;
    return 6;
}

}  // namespace

// Adds the levels above each row's free ones to a stage term, then multiplies. Row 19 at level 10
// adds 10 - 8 = 2. Stage 90 adds ((90 - 75) / 15)^1.7 = 1, so with no surplus levels and both
// multipliers at 1 the reward is 1.5.
void GameHelper::PrestigeCalc() {
    double s = 0;
    if (_upButtonHelper) s += std::max(_upButtonHelper->ExpLvl - FreeLevels(0), 0.0);
    for (int n = 1; n <= 30; ++n)
        if (UpButtonItems* row = _upButtonItems[n - 1]) s += std::max(row->ExpLvl - FreeLevels(n), 0.0);
    // The floor at 0 matters below stage 75: a negative base with a fractional power would give
    // NaN.
    const double p = std::pow(std::max(0.0, Count - 75) / 15, 1.7);
    const double realm = _invhelper ? static_cast<double>(_invhelper->OrbivaleSoulLvl) : 1.0;
    PrestigeReward = (s + p) * 1.5 * Orb_Of_Souls_Bonus * realm;
}

void Prestige::Start() {
    _gameHelper = FindSingle<GameHelper>();
    _invhelper = FindSingle<InvHelper>();
    _achivHelper = FindSingle<AchivHelper>();
}

void Prestige::Update() {
    if (PrestigeButton && _gameHelper) PrestigeButton->interactable = _gameHelper->Count >= kMinStage;
}

void Prestige::PrestigeActivation() {
    if (!_gameHelper) return;
    if (PrestigeSesc) PrestigeSesc->SetActive(true);
    _gameHelper->PrestigeCalc();
    SoulReward = _gameHelper->PrestigeReward;
    const Localization& loc = services().loc;
    if (Desc) Desc->SetText(loc.Get("Prestige.allinfo"));
    if (DescRewards) DescRewards->SetText(loc.Get("Shop.Reward") + Pattern(SoulReward, " + #"));
}

void Prestige::Confirmation() {
    // Without a hub nothing is deleted, as the souls could not be paid. The flag is set only past
    // this check, and it keeps a second click from paying twice before the reload.
    if (confirmed_ || !_gameHelper || !_invhelper) return;
    confirmed_ = true;
    Prefs& prefs = services().prefs;

    // The souls are stored before any key of the run goes.
    _invhelper->PlayerSoul += SoulReward;
    _invhelper->SaveSoul();
    if (_achivHelper) {
        _achivHelper->CountPrestige();
        _achivHelper->SaveAchiv();
    }

    // Nothing of the old run may write its keys back once they are gone.
    _gameHelper->StopSaves();
    // The hub's souls, crystals, resources and potions are not listed, so they carry over into the
    // next run.
    static const char* const kRunKeys[] = {"Count",    "PlayerGold", "HeroUpCount", "HeroExp",   "Skill1CD",
                                           "Skill1Lvl", "Skill2CD",  "Skill2Lvl",   "Skill3CD",  "Skill3Lvl",
                                           "Skill4CD", "Skill4Lvl",  "Skill5CD",    "Skill5Lvl"};
    for (const char* key : kRunKeys) prefs.DeleteKey(key);
    for (int n = 1; n <= 30; ++n) {
        prefs.DeleteKey("Item" + std::to_string(n) + "UpCount");
        prefs.DeleteKey("Item" + std::to_string(n) + "Exp");
    }
    if (_achivHelper) _achivHelper->ForgetUnfinishedDungeons();

    // Components load their state in Awake, so the reloaded scene finds the run's keys gone and
    // starts afresh, while the hub survives with the new soul total.
    world().ReloadScene();
}

// Closing pays nothing and deletes nothing; the next PrestigeActivation works out the reward
// again.
void Prestige::Close() {
    if (PrestigeSesc) PrestigeSesc->SetActive(false);
}

void Prestige::Describe(TypeBuilder<Prestige>& t) {
    t.field("PrestigeButton", &Prestige::PrestigeButton)
        .field("PrestigeSesc", &Prestige::PrestigeSesc)
        .field("Desc", &Prestige::Desc)
        .field("DescRewards", &Prestige::DescRewards)
        .field("SoulReward", &Prestige::SoulReward)
        .method("PrestigeActivation", &Prestige::PrestigeActivation)
        .method("Confirmation", &Prestige::Confirmation)
        .method("Close", &Prestige::Close);
}

TD_REGISTER(Prestige);

}  // namespace td
