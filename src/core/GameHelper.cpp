/*
 * Runs the battle: it owns the gold, the stage Count and the bonus factors, chooses what to spawn,
 * pays out kills and times the boss fight. Awake finds the other hubs and loads progress; Start
 * then arms the save rounds, spawns the first monster and fills the pop-up pools. After that
 * TakeGold drives the loop, since it credits a kill and also spawns the next monster.
 * BossSpawnCount decides when a boss is due, timerswitcher runs the countdown in Update, and the
 * fight ends in BossFail or in StageAdvance, which starts the next stage. Other hubs may be
 * absent, so their pointers are tested before use.
 */
#include "core/GameHelper.h"

#include "core/HealthHelper.h"

#include "core/ClickShower.h"
#include "core/HeroHelper.h"
#include "core/StartOrder.h"
#include "shared/Format.h"
#include "shell/TutorialMain.h"
#include "upgrades/NizToggle.h"
#include "upgrades/Toggler.h"
#include "upgrades/UpgradeRow.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {

// Applied once a frame in Update, so gold may pass it for a moment between two frames; the limit
// of a double, about 1.8e308, is still far off.
constexpr double kGoldCap = 1e250;
// At this stage StageMultiplier gives 1.15 to the power 3300, about 2e200, which is still finite
// and below the gold cap.
constexpr double kStageCap = 3000;
constexpr double kBossSeconds = 30;

void Show(GameObject* obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

// Toggles the panel's own flag, so the same handler serves both the opening and the closing
// button.
void Flip(GameObject* panel) {
    if (panel) panel->SetActive(!panel->activeSelf());
}

// Most frames redraw an unchanged text; comparing first spares the copy.
void Put(Text* text, const std::string& value) {
    if (text && text->text != value) text->SetText(value);
}

void SetInteractable(Button* b, bool on) {
    if (b) b->interactable = on;
}

void OverrideSorting(Canvas* c) {
    if (c) c->overrideSorting = true;
}

}  // namespace

// --- Creation and start-up -------------------------------------------------------------------

void GameHelper::Awake() {
    // A hub that spawns monsters needs its template lists; broken scene data stops the load.
    if (StartPosition) HealthHelper::CheckTemplateLists(*this);
    LookUpCollaborators();
    LoadLevelProgress();
    LoadGold();
}

void GameHelper::LookUpCollaborators() {
    // Perks, the potions, the bag of gold and the artifact buy button join later; their
    // references stay null until then and every use below skips them.
    _upButtonHelper = FindSingle<UpButtonHelper>();
    _invhelper = FindSingle<InvHelper>();
    _heroHelper = FindSingle<HeroHelper>();
    _tutorial = FindSingle<TutorialMain>();
    _NizToggle = FindSingle<NizToggle>();
    for (int n = 1; n <= 30; ++n) {
        // Scene rows are numbered from 1 and the array from 0, so "UpButtonItem 1" lands in slot
        // 0. A row that is not in the scene leaves a null slot, which the loops over the array
        // skip.
        GameObject* row = world().Find("UpButtonItem " + std::to_string(n));
        _upButtonItems[n - 1] = row ? row->GetComponent<UpButtonItems>() : nullptr;
    }
    _togglerItems = FindSingle<TogglerItems>();
    _toggler = FindSingle<Toggler>();
}

void GameHelper::Start() {
    // The inventory hub may have been created after this hub's lookup (persistent or not).
    if (!_invhelper) _invhelper = FindSingle<InvHelper>();
    // Each of these two calls starts a chain of save rounds that re-arms itself, so they belong
    // here once and not in code that runs repeatedly.
    WaitGold();
    WaitExp();
    // Index of the background taken as the one on show; BGchanger avoids it when it draws the
    // next.
    def = 0;
    PlayerSuperHiddenBal = 1;
    SpawnMonster();
    FillPools();
    BossSpawnPanel();
    TotalArtifactDamageMultiplierTextUpdate();
    GrunkKiller();
    ApplyTutorialGates();
}

void GameHelper::LoadLevelProgress() {
    if (auto c = services().prefs.Float("Count")) Count = *c;
    // Computed even when nothing was saved, so that Multiplier matches the starting Count before
    // the first pay-out.
    Multiplier = StageMultiplier(Count);
}

void GameHelper::LoadGold() {
    auto text = services().prefs.String("PlayerGold");
    // Without a saved text the gold keeps its starting value.
    if (!text) return;
    services().log.Write(*text);
    // A text that is not a number leaves the gold as it is and the start-up goes on.
    if (auto gold = ParseDecimal(*text)) PlayerGold = *gold;
    services().log.Write(GeneralText(PlayerGold));
}

void GameHelper::FillPools() {
    auto fill = [this](std::array<ClickShower*, 15>& pool, const Prefab& prefab, GameObject* parent) {
        if (!prefab) return;
        // A copy without a ClickShower leaves its slot null. ShowNextPopup shows nothing for such
        // a slot but still moves on, so the rest of the pool keeps working.
        for (auto& slot : pool) {
            GameObject* copy = world().Instantiate(prefab, parent);
            slot = copy ? copy->GetComponent<ClickShower>() : nullptr;
        }
    };
    fill(ClickTextPool, ClickTextPrefab, ClickTextSpawn);
    fill(CritClickTextPool, CritClickTextPrefab, CritClickTextSpawn);
}

void GameHelper::GrunkKiller() {
    // The search runs when the second is over, not when the call is made, so it also finds an
    // object created in the meantime. At most one object goes.
    Invoke(1.0, [this] {
        if (GameObject* dragon = world().FindFirstWithTag("Kruum")) world().Destroy(dragon);
    });
}

void GameHelper::ApplyTutorialGates() {
    // A missing key means that tutorial step is still ahead, so its control starts locked.
    // TakeGold writes FirstArt and unlocks the item buttons in the same step.
    const Prefs& prefs = services().prefs;
    if (!prefs.HasKey("FirstUp") && UpScrollRect) UpScrollRect->vertical = false;
    if (!prefs.HasKey("FirstArt"))
        for (Button* b : {Item1, Item2, Item3}) SetInteractable(b, false);
    if (!prefs.HasKey("FirstSoulLoot")) SetInteractable(Arts, false);
}

// --- Saves -----------------------------------------------------------------------------------

void GameHelper::WaitGold() {
    // Without this test a round that is already running would arm the next one after StopSaves had
    // cancelled the pending one.
    if (savesStopped_) return;
    // The timer fires once, so the round repeats by calling SaveGold at its end. The stored handle
    // is the pending round, which is what StopSaves cancels.
    goldRoutine_ = Invoke(SavePeriod, [this] {
        GoldSaveBody();
        SaveGold();
    });
}

// Writes nothing itself; it arms the next round, SavePeriod later. An extra call from elsewhere
// would start a second chain, and StopSaves can cancel only the handle stored last.
void GameHelper::SaveGold() { WaitGold(); }

void GameHelper::WaitExp() {
    if (savesStopped_) return;
    // Same chain as for gold, with a handle of its own, so the two save rounds run independently
    // of each other.
    expRoutine_ = Invoke(SavePeriod, [this] {
        ExpSaveBody();
        SaveExp();
    });
}

void GameHelper::SaveExp() { WaitExp(); }

// Stored as text because a float ends near 3.4e38 while gold may grow to 1e250. LoadGold parses
// the same text back.
void GameHelper::WriteGold() { services().prefs.SetString("PlayerGold", GeneralText(PlayerGold)); }

void GameHelper::GoldSaveBody() {
    WriteGold();
    services().log.Write("GoldSaved");
}

void GameHelper::ExpSaveBody() {
    WriteExp();
    services().log.Write("ExpSaved");
}

void GameHelper::WriteExp() {
    Prefs& prefs = services().prefs;
    if (_upButtonHelper) prefs.SetFloat("HeroExp", static_cast<float>(_upButtonHelper->TotalExp));
    // Takes the same rows as NachislenieExpi: one that was never levelled gains no experience
    // there and gets no key here.
    for (UpButtonItems* row : _upButtonItems)
        if (row && row->Leveluped >= 1) prefs.SetFloat(row->ExpKey(), static_cast<float>(row->TotalExp));
}

// The flag is needed besides the two cancels: it also keeps OnSceneLeaving from writing when the
// app pauses or quits later.
void GameHelper::StopSaves() {
    savesStopped_ = true;
    CancelRoutine(goldRoutine_);
    CancelRoutine(expRoutine_);
}

// Gold and experience gained since the last round would be lost on an ordinary exit; a
// reload (prestige) must not write them back.
void GameHelper::OnSceneLeaving(bool reload) {
    if (reload || savesStopped_) return;
    GoldSaveBody();
    ExpSaveBody();
}

void GameHelper::OnApplicationPause(bool paused) {
    // Saves on the way into the background, because a mobile system may end a paused app without a
    // quit call. The save rounds are not stopped, so they carry on after a resume.
    if (paused) OnSceneLeaving(false);
}

void GameHelper::OnApplicationQuit() { OnSceneLeaving(false); }

// --- Every frame -----------------------------------------------------------------------------

void GameHelper::Update() {
    // Only the value 1 runs the clock; 0 and negative values both mean stopped, which StageAdvance
    // relies on.
    if (timerswitcher == 1) {
        timer -= deltaTime();
        Put(timertext, Pattern(timer, "#.#"));
        // BossFail sets timerswitcher to 0, so an expired timer fails the boss once and not again
        // on the next frame.
        if (timer <= 0) BossFail();
    }
    // Comes before the texts and the cap, so a negative amount is never drawn.
    if (PlayerGold < 0) PlayerGold = 0;
    Put(DamageText, Format(Ladder::TapDamage, HeroDamage));
    Put(PlayerGoldUI, Format(Ladder::Whole, PlayerGold));
    if (_invhelper) {
        Put(SoulText, Format(Ladder::MillionsSpaced, _invhelper->PlayerSoul));
        // The pattern "#" prints no digit for zero, so zero needs its own text. BossSpawnPanel
        // does the same for its counter.
        Put(CrystalsText, _invhelper->Crystals == 0 ? std::string("0") : Pattern(_invhelper->Crystals, "#"));
    }
    if (BossDie) Put(BossDie, services().loc.Get("Dungeon.deep") + Pattern(Count, ":#"));
    if (PlayerGold > kGoldCap) PlayerGold = kGoldCap;
}

// --- Panels ----------------------------------------------------------------------------------

void GameHelper::OcenPanel_showandhide() { Flip(OcenPanel); }
void GameHelper::DonPanel_ShowAndHide() { Flip(DonPanel); }
void GameHelper::FortunePanelShowAndHide() { Flip(FortunePanel); }
void GameHelper::PanelNehvatkiCrystalov_ShowAndHide() { Flip(PanelNehvatkiCrystalov); }
void GameHelper::AchivPanel_ShowAndHide() { Flip(AchivPanel); }
void GameHelper::InfoPanel_ShowAndHide() { Flip(InfoPanel); }

void GameHelper::OcenPanelSsilka() {
    if (!StoreUrl.empty()) services().links.Open(StoreUrl);
    // Flips the panel whether or not a link was opened. It is a toggle, so the call expects the
    // panel to be open and would open a closed one.
    OcenPanel_showandhide();
}

void GameHelper::OpenShop() {
    // Switches the canvas flag and not the object, which stays active while the shop is closed.
    if (ShopCanvas) ShopCanvas->enabled = true;
    if (_tutorial) ShowCursor(_tutorial->ShopCursor, false);
}

void GameHelper::CloseShop() {
    if (ShopCanvas) ShopCanvas->enabled = false;
}

void GameHelper::ShowLadderUI() { services().games.ShowLeaderboardUI(); }

void GameHelper::GoldLitePanel_ShowAndHide() {
    Flip(GoldLitePanel);
    // The factor 120 must match LiteGoldClaim, or the panel would offer another amount than the
    // claim pays. The text is refreshed on closing too, since both go through this toggle.
    Put(GoldLiteText, Format(Ladder::Offer, Multiplier * 120, services().loc.Get("Main.PanelLiteGold")));
}

void GameHelper::LiteGoldClaim() {
    PlayerGold += Multiplier * 120;
    // The claim button sits behind an open panel, so this flip closes it; the gold is added first
    // and does not depend on the panel.
    Flip(GoldLitePanel);
}

void GameHelper::GoldPanel_ShowAndHide() {
    Flip(GoldPanel);
    Put(GoldAdText, Format(Ladder::Offer, Multiplier * 450, services().loc.Get("Main.PanelGold")));
}

void GameHelper::RuletcaGoldRewardHandler() {
    // RuletcaGoldReward is a one-shot ticket: 1 means a reward is waiting, and it goes back to 0
    // after the payment, so a second call pays nothing.
    if (RuletcaGoldReward != 1) return;
    PlayerGold += Multiplier * 450 * Golden_Belt_ArtifactGoldMultiplier * profitbonus;
    RuletcaGoldReward = 0;
}

void GameHelper::TotalArtifactDamageMultiplierTextUpdate() {
    // Shows the gain over the neutral factor 1: a multiplier of 1.5 with a TotalPellamorKoef of 2
    // gives a = 1. HeroDamageMath uses the full product, 3 in this case.
    double a = (TotalArtifactDamageMultiplier - 1) * TotalPellamorKoef;
    Put(TotalArtifactDamageMultiplierText, Format(Ladder::Percent, a));
}

void GameHelper::LadderboardUpdate() {
    if (!_invhelper) return;
    // A new score is sent only when the stage is more than 5 above the last one sent: after 100,
    // stage 105 sends nothing and 106 does. This keeps the service from being called at each
    // stage.
    float best = _invhelper->RarevExploredCount + 5.0f;
    if (!(Count > best)) return;
    _invhelper->RarevExploredCount = static_cast<float>(Count);
    services().prefs.SetFloat("LadderScore", _invhelper->RarevExploredCount);
    services().games.ReportScore(static_cast<int64_t>(_invhelper->RarevExploredCount), LeaderboardId);
}

// --- Monsters --------------------------------------------------------------------------------

void GameHelper::SpawnAt(const Prefab& prefab) {
    if (!prefab) return;
    // Without a start position the monster appears at the origin.
    Vec3 at = StartPosition ? StartPosition->position() : Vec3{};
    world().Instantiate(prefab, at);
}

void GameHelper::SpawnMonster() {
    Random& random = services().random;
    const Prefab* chosen = nullptr;
    if (RaidActive == 1) {
        ++_RaidCount;
        // The choice widens as the raid goes on. With RaidFreeq 10, counts 1 to 9 allow only the
        // first prefab, 10 to 19 the first two, and so on up to the whole list. The inner max
        // keeps a RaidFreeq of 0 from dividing by zero.
        int n = std::min(_RaidCount / std::max(RaidFreeq, 1) + 1, static_cast<int>(RaidPrefabs.size()));
        if (_count >= 3) _count = 0;
        RaidIndex = random.Range(0, n);
        // An empty list fails this test, so chosen stays null and nothing is spawned.
        if (RaidIndex < static_cast<int>(RaidPrefabs.size())) chosen = &RaidPrefabs[RaidIndex];
    } else if (BossSpawnCount == BossSpawn) {
        // A boss is due only while BossSpawnCount equals BossSpawn exactly. The next
        // BossCounterStep takes the count one past it, so later spawns are ordinary again until
        // StageAdvance sets the count to 0.
        ++_BossCount;
        BossRaidCheck = 1;
        BossFailCheck = 0;
        // Kept in a member because BossAttempt brings back this same boss after a failed fight.
        BossIndex = random.Range(0, static_cast<int>(BossPrefabs.size()));
        services().log.Write(std::to_string(BossIndex));
        if (BossIndex < static_cast<int>(BossPrefabs.size())) chosen = &BossPrefabs[BossIndex];
    } else {
        int roll = random.Range(0, 100);
        // The roll is 0 to 99, so without a bonus the values 0 and 1 pass, 2 in 100; a
        // uniqspawnchance of 3 makes it 5 in 100.
        if (uniqspawnchance + 2 > roll && !UniqPrefabs.empty()) {
            // However long the list is, the draw covers its first two entries; the min also allows
            // a list of one.
            int i = random.Range(0, std::min<int>(2, static_cast<int>(UniqPrefabs.size())));
            chosen = &UniqPrefabs[i];
        } else if (!MonstersPrefabs.empty()) {
            chosen = &MonstersPrefabs[random.Range(0, static_cast<int>(MonstersPrefabs.size()))];
        }
    }
    if (chosen) SpawnAt(*chosen);
}

// --- Pay-out ---------------------------------------------------------------------------------

void GameHelper::UpgradePanelRefresh() {
    // The gold has just changed, so the price displays that depend on it are redrawn, each
    // according to its toggle's current mode. Modes other than 1 and 11 are left alone here.
    if (_toggler) {
        if (_toggler->ToggleCount == 11) _toggler->PseudoButtonRaznicaTransitionFromGold();
        else if (_toggler->ToggleCount == 1 && _upButtonHelper) _upButtonHelper->ButtonRaznicaShowerx1();
    }
    if (_togglerItems) {
        if (_togglerItems->ToggleCount == 11) _togglerItems->PseudoButtonRaznicaTransitionFromGold();
        else if (_togglerItems->ToggleCount == 1) _togglerItems->ButtonRaznicaShowerx1Transition();
    }
}

// The factor is neutral, 1, when there is no inventory hub, so pay-outs still work without it.
double GameHelper::GoldRealm() const { return _invhelper ? _invhelper->OrbivaleGoldLvl : 1.0; }

// The two bonuses are added together before they multiply: 1.5 and 0.5 with a realm factor of 2
// turn 100 gold into 400.
void GameHelper::CreditGold(double gold) { PlayerGold += (profitbonus + raiderbonus) * GoldRealm() * gold; }

// Call it once per kill: besides paying, it spawns the next monster, so a second call would put an
// extra one on the field. Gold that comes from elsewhere goes through TakeSkillGold. The credit
// comes first because the tutorial limits and the price displays read the new total.
void GameHelper::TakeGold(double gold) {
    if (DieSound) DieSound->Play();
    CreditGold(gold);

    Prefs& prefs = services().prefs;
    // FirstUp is not written in this branch, so the hint comes back with each pay-out until the
    // key exists.
    if (PlayerGold > 50 && !prefs.HasKey("FirstUp")) {
        if (_tutorial) {
            ShowCursor(_tutorial->UpCursor, true);
            ShowCursor(_tutorial->UpBlockCursor, true);
        }
        if (_NizToggle) _NizToggle->ClickOnPlayer();
        OverrideSorting(UpCanvas);
        TutorBool = false;
    }
    // Waits for FirstUp, so the artifact hint cannot come before the upgrade one. The key is
    // written inside, so this branch runs once per save.
    if (PlayerGold > 150 && !prefs.HasKey("FirstArt") && prefs.HasKey("FirstUp")) {
        if (_tutorial) {
            ShowCursor(_tutorial->ArtCursor, true);
            ShowCursor(_tutorial->ArtBlockCursor, true);
        }
        OverrideSorting(ItemCanvas);
        prefs.SetString("FirstArt", "1");
        for (Button* b : {Item1, Item2, Item3}) SetInteractable(b, true);
    }
    UpgradePanelRefresh();
    // Count may have moved since the last kill, and the gold offers are priced from Multiplier.
    Multiplier = StageMultiplier(Count);
    BossSpawnPanel();
    SpawnMonster();
}

void GameHelper::TakeSkillGold(double gold) {
    // Pays by the same formula as a kill, but without the sound, the tutorial steps or the
    // spawning of a monster.
    CreditGold(gold);
    UpgradePanelRefresh();
}

void GameHelper::NachislenieExpi(double exp) {
    // Adds raidbonus, a different field from the raiderbonus used for gold.
    double credited = (raidbonus + profitbonus) * GoldRealm() * exp;
    // The amount is not shared out: the hero row and each levelled row receive it in full.
    if (_upButtonHelper) _upButtonHelper->ExpUpdate(credited);
    for (UpButtonItems* row : _upButtonItems)
        if (row && row->Leveluped >= 1) row->ExpUpdate(credited);
}

void GameHelper::TakeSoul(double souls) {
    if (!_invhelper) return;
    _invhelper->PlayerSoul += gloomcore * AoDActivationBonus * souls;
    // Souls are saved at once and do not wait for a save round; the effect below is only for show
    // and lives for one second.
    _invhelper->SaveSoul();
    if (SoulPrefab) world().Destroy(world().Instantiate(SoulPrefab), 1.0);
}

Prefab& GameHelper::ResourceEffect(Resource r) {
    // Indexed by the numeric value of Resource, so the order here must follow the enum; a new
    // resource needs an entry at its own position.
    static constexpr Prefab GameHelper::*effects[kResourceCount] = {
        &GameHelper::OrePrefab,      &GameHelper::WoodPrefab,      &GameHelper::IronPrefab,
        &GameHelper::SpiritOrePrefab, &GameHelper::MercuryPrefab, &GameHelper::SulfurPrefab,
        &GameHelper::MindStonePrefab, &GameHelper::PowerStonePrefab, &GameHelper::ZorbiEssencePrefab,
    };
    return this->*effects[static_cast<int>(r)];
}

void GameHelper::TakeResource(Resource r, float amount) {
    if (!_invhelper) return;
    // A reference into the inventory, so the addition below changes the held amount itself, and
    // the same value is then saved under the resource's key.
    float& held = _invhelper->Amount(r);
    held += static_cast<float>(barsetka) * static_cast<float>(AoDActivationBonus) * amount;
    services().prefs.SetFloat(InvHelper::Resources()[static_cast<int>(r)].key, held);
    if (const Prefab& effect = ResourceEffect(r)) world().Destroy(world().Instantiate(effect), 1.0);
}

// --- Damage ----------------------------------------------------------------------------------

void GameHelper::HeroDamageMath() {
    TotalArtifactDamageMultiplierTextUpdate();
    // An absent row counts as a row at 0, which the formula lifts to 1.
    double tap = 1;
    if (_upButtonHelper) {
        // The 1 is written back into the row, so whoever reads the row afterwards sees it too. A
        // tap factor of 0 would otherwise cancel every artifact bonus.
        if (_upButtonHelper->TotalDamageOfsingleButton == 0) _upButtonHelper->TotalDamageOfsingleButton = 1;
        tap = _upButtonHelper->TotalDamageOfsingleButton;
    }
    double realm = _invhelper ? static_cast<double>(_invhelper->OrbivaleDamageLvl) : 1.0;
    double broxish = _invhelper ? static_cast<double>(_invhelper->InBroxishKF) : 0.0;
    // Read before the last line of this method replaces it, so the tap takes its share of the hero
    // damage from the previous calculation. Swapping the two steps would change the tap damage.
    double previousHero = _heroHelper ? _heroHelper->HeroDamage : 0.0;
    double artifacts = TotalArtifactDamageMultiplier * TotalPellamorKoef;
    // With a tap of 10, artifacts of 2, a tap multiplier of 1.5 and a realm of 1 the product is
    // 30; adding 1 and half of a previous hero damage of 100 gives 81.
    HeroDamage = TapArtifactDamageMultiplier * (tap * artifacts) * realm + 1 + previousHero * broxish;

    // Only the first row is lifted to at least 1, whether absent or at 0, which keeps the sum from
    // being zero. Other rows at 0 simply add nothing.
    double sum = _upButtonItems[0] ? 0.0 : 1.0;
    if (UpButtonItems* first = _upButtonItems[0]; first && first->TotalDamageOfsingleButton == 0)
        first->TotalDamageOfsingleButton = 1;
    for (UpButtonItems* row : _upButtonItems)
        if (row) sum += row->TotalDamageOfsingleButton;
    // A sum of 6 with artifacts of 2 and the other factors at 1 gives 13. The final 1 keeps some
    // damage even if a factor is 0.
    if (_heroHelper) _heroHelper->HeroDamage = HeroArtifactDamageMultiplier * (sum * artifacts) * realm + 1;
}

// --- Bosses and stages -----------------------------------------------------------------------

double GameHelper::StageMultiplier(double count) {
    // Growth slows from 55 to 15 percent a stage at 140. The offset of 300 joins the two curves:
    // stage 139 gives about 2.9e26 and stage 140 about 5.1e26, so the value does not fall at the
    // change.
    return count < 140 ? std::pow(1.55, count) : std::pow(1.15, count + 300);
}

void GameHelper::BossSpawnPanel() {
    Put(MaxMobsTillBoss, Pattern(BossSpawn, "#"));
    Put(CurrentMobsTillBoss, BossSpawnCount == 0 ? std::string("0") : Pattern(BossSpawnCount, "#"));
}

void GameHelper::BossCounterStep() {
    // Raid monsters do not bring the stage boss any closer.
    if (RaidActive == 1) return;
    BossSpawnCount += 1;
    // With BossSpawn at 10, SpawnMonster picks the boss at count 10, and the step to 11 opens the
    // boss panel and starts the clock. Because the test is for equality, later steps do not
    // restart the timer.
    if (BossSpawnCount == BossSpawn + 1) {
        Show(BossCounter, false);
        Show(BossPanel, true);
        timer = timerArtifactBonus + kBossSeconds;
        timerswitcher = 1;
    }
}

void GameHelper::BossDeathStarted() {
    // Stops the clock as soon as the boss starts to die, so that it cannot run out and count as a
    // failure before StageAdvance.
    if (timerswitcher == 1) timerswitcher = 0;
}

void GameHelper::DestroyTagged(const std::string& tag) {
    for (GameObject* obj : world().FindWithTag(tag)) world().Destroy(obj);
}

// Ends the fight without touching BossSpawnCount. The count is already past BossSpawn, so
// SpawnMonster keeps choosing ordinary monsters until BossAttempt is called or the stage changes.
// BossFailCheck records this state for ChangeBossSpawn.
void GameHelper::BossFail() {
    BossRaidCheck = 0;
    BossFailCheck = 1;
    Show(BossPanel, false);
    timerswitcher = 0;
    Show(BossFailPanel, true);
    BossFailCount += 1;
    PlayerSuperHiddenBal += 1;
    SpawnInfiniteMonsters();
    DestroyTagged("miniBoss");
}

void GameHelper::SpawnInfiniteMonsters() {
    int c = _count;
    _count = c + 1;
    if (_count >= 4) _count = 0;
    // The choice grows over a cycle of four calls: _count 0, 1, 2 and 3 allow the first 2, 3, 4
    // and 5 prefabs, after which _count is back at 0. A shorter list limits it, and an empty one
    // spawns nothing.
    int n = std::min(c + 2, static_cast<int>(MonstersPrefabs.size()));
    if (n <= 0) return;
    SpawnAt(MonstersPrefabs[services().random.Range(0, n)]);
}

void GameHelper::BossAttempt() {
    BossRaidCheck = 1;
    BossFailCheck = 0;
    Show(BossFailPanel, false);
    Show(BossPanel, true);
    timerswitcher = 1;
    // The clock is started by hand here, since BossSpawnCount is already beyond the value at which
    // BossCounterStep would do it. The player gets the full time again, artifact bonus included.
    timer = timerArtifactBonus + kBossSeconds;
    PlayerSuperHiddenBal += 1;
    // The index is checked because it may not point into the list, for example when there are no
    // boss prefabs. The ordinary monster is removed afterwards, leaving the field to the boss.
    if (BossIndex >= 0 && BossIndex < static_cast<int>(BossPrefabs.size())) SpawnAt(BossPrefabs[BossIndex]);
    DestroyTagged("Monster");
}

// A float holds whole numbers exactly far beyond the stage cap of 3000, so the cast loses nothing
// for whole stages.
void GameHelper::SaveLevelProgress() { services().prefs.SetFloat("Count", static_cast<float>(Count)); }

void GameHelper::BGchanger() {
    // Backgrounds change on stages that are multiples of ten, such as 10, 20 and 30; Count is a
    // double, hence fmod.
    if (std::fmod(Count, 10) != 0 || BGS.empty()) return;
    for (GameObject* bg : BGS) Show(bg, false);
    int n = static_cast<int>(BGS.size());
    // A single background has to be handled apart: the loop below would draw 0 again and again and
    // never end while def is 0.
    if (n == 1) {
        Show(BGS[0], true);
        def = 0;
        return;
    }
    // Draws until the index differs from the current one, so the same background never comes twice
    // in a row. With two or more entries another index is always possible.
    for (;;) {
        int r = services().random.Range(0, n);
        if (r != def) {
            Show(BGS[r], true);
            def = r;
            return;
        }
    }
}

void GameHelper::StageAdvance() {
    // With ZorberActive on, the draws 0 and 1 out of 100 skip ahead ten stages, a chance of 2
    // percent.
    if (ZorberActive == 1) Count += services().random.Range(0, 100) < 2 ? 10 : 1;
    else Count += 1;
    LadderboardUpdate();
    BGchanger();
    // The cap has to come before the save, so that the stored stage does not exceed it.
    if (Count > kStageCap) Count = kStageCap;
    SaveLevelProgress();
    // Starts the count to the next boss from zero; the panel is redrawn after this so that it
    // shows the new value.
    BossSpawnCount = 0;
    BossSpawnPanel();
    Show(BossPanel, false);
    Show(BossCounter, true);
    BossRaidCheck = 0;
    // After BossDeathStarted this goes from 0 to -1, which still means stopped. The next fight
    // assigns 1 instead of adding, so the value does not have to be 0 in between.
    timerswitcher -= 1;
    PlayerHiddenBal = 0;
}

void GameHelper::ChangeBossSpawn(double delta) {
    BossSpawn += delta;
    // During or after a boss fight both numbers move together, so 10 and 11 with a delta of -3
    // become 7 and 8 and the boss is not due a second time. Otherwise the count is only held down:
    // 9 of 10 becomes 7 of 7, and the next spawn is the boss.
    if (BossRaidCheck == 1 || BossFailCheck == 1) BossSpawnCount += delta;
    else if (BossSpawnCount > BossSpawn) BossSpawnCount = BossSpawn;
    BossSpawnPanel();
}

// --- Registry --------------------------------------------------------------------------------

void GameHelper::Describe(TypeBuilder<GameHelper>& t) {
    t.phase(phase::BattleHub);
    // The strings are separate from the C++ names: renaming a member does not change the name it
    // is registered under, and a new member is not registered until it gets a line here.
    t.field("PlayerGold", &GameHelper::PlayerGold)
        .field("Count", &GameHelper::Count)
        .field("Multiplier", &GameHelper::Multiplier)
        .field("HeroDamage", &GameHelper::HeroDamage)
        .field("critChance", &GameHelper::critChance)
        .field("critMult", &GameHelper::critMult)
        .field("PrestigeReward", &GameHelper::PrestigeReward)
        .field("RuletcaGoldReward", &GameHelper::RuletcaGoldReward)
        .field("PseudoPlayerGold", &GameHelper::PseudoPlayerGold)
        .field("TutorBool", &GameHelper::TutorBool)
        .field("BossSpawn", &GameHelper::BossSpawn)
        .field("BossSpawnCount", &GameHelper::BossSpawnCount)
        .field("timer", &GameHelper::timer)
        .field("timerswitcher", &GameHelper::timerswitcher)
        .field("BossRaidCheck", &GameHelper::BossRaidCheck)
        .field("BossFailCheck", &GameHelper::BossFailCheck)
        .field("BossFailCount", &GameHelper::BossFailCount)
        .field("PlayerHiddenBal", &GameHelper::PlayerHiddenBal)
        .field("PlayerSuperHiddenBal", &GameHelper::PlayerSuperHiddenBal)
        .field("BossIndex", &GameHelper::BossIndex)
        .field("RaidIndex", &GameHelper::RaidIndex)
        .field("RaidActive", &GameHelper::RaidActive)
        .field("RaidFreeq", &GameHelper::RaidFreeq)
        .field("_RaidCount", &GameHelper::_RaidCount)
        .field("_BossCount", &GameHelper::_BossCount)
        .field("_count", &GameHelper::_count)
        .field("def", &GameHelper::def)
        .field("profitbonus", &GameHelper::profitbonus)
        .field("raiderbonus", &GameHelper::raiderbonus)
        .field("farmerbonus", &GameHelper::farmerbonus)
        .field("raidbonus", &GameHelper::raidbonus)
        .field("raidbonusart", &GameHelper::raidbonusart)
        .field("TotalArtifactDamageMultiplier", &GameHelper::TotalArtifactDamageMultiplier)
        .field("TotalPellamorKoef", &GameHelper::TotalPellamorKoef)
        .field("TapArtifactDamageMultiplier", &GameHelper::TapArtifactDamageMultiplier)
        .field("HeroArtifactDamageMultiplier", &GameHelper::HeroArtifactDamageMultiplier)
        .field("ArtifactCritChanceBonus", &GameHelper::ArtifactCritChanceBonus)
        .field("ArtifactCritMultBonus", &GameHelper::ArtifactCritMultBonus)
        .field("Orb_Of_Souls_Bonus", &GameHelper::Orb_Of_Souls_Bonus)
        .field("Golden_Belt_ArtifactGoldMultiplier", &GameHelper::Golden_Belt_ArtifactGoldMultiplier)
        .field("x10GoldChance", &GameHelper::x10GoldChance)
        .field("timerArtifactBonus", &GameHelper::timerArtifactBonus)
        .field("ArtifactExpMult", &GameHelper::ArtifactExpMult)
        .field("ArtifactSkillTimeIncrease", &GameHelper::ArtifactSkillTimeIncrease)
        .field("ArmorDecreaseByArt", &GameHelper::ArmorDecreaseByArt)
        .field("GoldByHealthArtBonus", &GameHelper::GoldByHealthArtBonus)
        .field("gloomcore", &GameHelper::gloomcore)
        .field("barsetka", &GameHelper::barsetka)
        .field("plenkmult", &GameHelper::plenkmult)
        .field("uniqspawnchance", &GameHelper::uniqspawnchance)
        .field("livinggoldbonus", &GameHelper::livinggoldbonus)
        .field("jadnichbonus", &GameHelper::jadnichbonus)
        .field("offlinebonus", &GameHelper::offlinebonus)
        .field("GreenShard", &GameHelper::GreenShard)
        .field("RedShard", &GameHelper::RedShard)
        .field("BlueShard", &GameHelper::BlueShard)
        .field("TriumRedSet", &GameHelper::TriumRedSet)
        .field("TriumGreenSet", &GameHelper::TriumGreenSet)
        .field("TriumBlueSet", &GameHelper::TriumBlueSet)
        .field("ZorberActive", &GameHelper::ZorberActive)
        .field("AoDActivationBonus", &GameHelper::AoDActivationBonus)
        .field("clickNum", &GameHelper::clickNum)
        .field("CritclickNum", &GameHelper::CritclickNum)
        .field("HitObjectToSpawn", &GameHelper::HitObjectToSpawn)
        .field("CritObjectToSpawn", &GameHelper::CritObjectToSpawn)
        .field("GoldFlyToSpawn", &GameHelper::GoldFlyToSpawn)
        .field("SoulPrefab", &GameHelper::SoulPrefab)
        .field("WoodPrefab", &GameHelper::WoodPrefab)
        .field("OrePrefab", &GameHelper::OrePrefab)
        .field("IronPrefab", &GameHelper::IronPrefab)
        .field("SpiritOrePrefab", &GameHelper::SpiritOrePrefab)
        .field("MercuryPrefab", &GameHelper::MercuryPrefab)
        .field("SulfurPrefab", &GameHelper::SulfurPrefab)
        .field("MindStonePrefab", &GameHelper::MindStonePrefab)
        .field("PowerStonePrefab", &GameHelper::PowerStonePrefab)
        .field("ZorbiEssencePrefab", &GameHelper::ZorbiEssencePrefab)
        .field("ClickTextPrefab", &GameHelper::ClickTextPrefab)
        .field("CritClickTextPrefab", &GameHelper::CritClickTextPrefab)
        .field("ClickTextSpawn", &GameHelper::ClickTextSpawn)
        .field("CritClickTextSpawn", &GameHelper::CritClickTextSpawn)
        .field("MonstersPrefabs", &GameHelper::MonstersPrefabs)
        .field("BossPrefabs", &GameHelper::BossPrefabs)
        .field("RaidPrefabs", &GameHelper::RaidPrefabs)
        .field("UniqPrefabs", &GameHelper::UniqPrefabs)
        .field("StartPosition", &GameHelper::StartPosition)
        .field("GoldTargetPosition", &GameHelper::GoldTargetPosition)
        .field("BGS", &GameHelper::BGS)
        .field("DieSound", &GameHelper::DieSound)
        .field("x10GoldSound", &GameHelper::x10GoldSound)
        .field("DonPanel", &GameHelper::DonPanel)
        .field("GoldPanel", &GameHelper::GoldPanel)
        .field("GoldLitePanel", &GameHelper::GoldLitePanel)
        .field("PanelNehvatkiCrystalov", &GameHelper::PanelNehvatkiCrystalov)
        .field("AchivPanel", &GameHelper::AchivPanel)
        .field("InfoPanel", &GameHelper::InfoPanel)
        .field("OcenPanel", &GameHelper::OcenPanel)
        .field("FortunePanel", &GameHelper::FortunePanel)
        .field("BossPanel", &GameHelper::BossPanel)
        .field("BossFailPanel", &GameHelper::BossFailPanel)
        .field("BossCounter", &GameHelper::BossCounter)
        .field("SkillsPanel", &GameHelper::SkillsPanel)
        .field("GoldLiteText", &GameHelper::GoldLiteText)
        .field("GoldAdText", &GameHelper::GoldAdText)
        .field("MobName", &GameHelper::MobName)
        .field("DamageText", &GameHelper::DamageText)
        .field("ArmorShower", &GameHelper::ArmorShower)
        .field("CurrentMobsTillBoss", &GameHelper::CurrentMobsTillBoss)
        .field("MaxMobsTillBoss", &GameHelper::MaxMobsTillBoss)
        .field("PlayerGoldUI", &GameHelper::PlayerGoldUI)
        .field("SoulText", &GameHelper::SoulText)
        .field("CrystalsText", &GameHelper::CrystalsText)
        .field("BossDie", &GameHelper::BossDie)
        .field("CurrentHealth", &GameHelper::CurrentHealth)
        .field("timertext", &GameHelper::timertext)
        .field("TotalArtifactDamageMultiplierText", &GameHelper::TotalArtifactDamageMultiplierText)
        .field("CurrentHealthBar", &GameHelper::CurrentHealthBar)
        .field("ShopCanvas", &GameHelper::ShopCanvas)
        .field("UpCanvas", &GameHelper::UpCanvas)
        .field("MenuCanvas", &GameHelper::MenuCanvas)
        .field("ItemCanvas", &GameHelper::ItemCanvas)
        .field("SoulCanvas", &GameHelper::SoulCanvas)
        .field("UpScrollRect", &GameHelper::UpScrollRect)
        .field("Item1", &GameHelper::Item1)
        .field("Item2", &GameHelper::Item2)
        .field("Item3", &GameHelper::Item3)
        .field("Arts", &GameHelper::Arts)
        .field("LeaderboardId", &GameHelper::LeaderboardId)
        .field("StoreUrl", &GameHelper::StoreUrl)
        .field("SavePeriod", &GameHelper::SavePeriod);

    // Each entry takes the address of a member function, so adding an overload to one of these
    // names would make its line ambiguous.
    t.method("LoadLevelProgress", &GameHelper::LoadLevelProgress)
        .method("LoadGold", &GameHelper::LoadGold)
        .method("StopSaves", &GameHelper::StopSaves)
        .method("TotalArtifactDamageMultiplierTextUpdate", &GameHelper::TotalArtifactDamageMultiplierTextUpdate)
        .method("LadderboardUpdate", &GameHelper::LadderboardUpdate)
        .method("ShowLadderUI", &GameHelper::ShowLadderUI)
        .method("OcenPanel_showandhide", &GameHelper::OcenPanel_showandhide)
        .method("DonPanel_ShowAndHide", &GameHelper::DonPanel_ShowAndHide)
        .method("FortunePanelShowAndHide", &GameHelper::FortunePanelShowAndHide)
        .method("PanelNehvatkiCrystalov_ShowAndHide", &GameHelper::PanelNehvatkiCrystalov_ShowAndHide)
        .method("AchivPanel_ShowAndHide", &GameHelper::AchivPanel_ShowAndHide)
        .method("InfoPanel_ShowAndHide", &GameHelper::InfoPanel_ShowAndHide)
        .method("OcenPanelSsilka", &GameHelper::OcenPanelSsilka)
        .method("GoldLitePanel_ShowAndHide", &GameHelper::GoldLitePanel_ShowAndHide)
        .method("LiteGoldClaim", &GameHelper::LiteGoldClaim)
        .method("GoldPanel_ShowAndHide", &GameHelper::GoldPanel_ShowAndHide)
        .method("RuletcaGoldRewardHandler", &GameHelper::RuletcaGoldRewardHandler)
        .method("OpenShop", &GameHelper::OpenShop)
        .method("CloseShop", &GameHelper::CloseShop)
        .method("SpawnMonster", &GameHelper::SpawnMonster)
        .method("TakeGold", &GameHelper::TakeGold)
        .method("TakeSkillGold", &GameHelper::TakeSkillGold)
        .method("NachislenieExpi", &GameHelper::NachislenieExpi)
        .method("TakeSoul", &GameHelper::TakeSoul)
        .method("TakeWood", &GameHelper::TakeWood)
        .method("TakeOre", &GameHelper::TakeOre)
        .method("TakeIron", &GameHelper::TakeIron)
        .method("TakeSpiritOre", &GameHelper::TakeSpiritOre)
        .method("TakeMercury", &GameHelper::TakeMercury)
        .method("TakeSulfur", &GameHelper::TakeSulfur)
        .method("TakeMindStone", &GameHelper::TakeMindStone)
        .method("TakePowerStone", &GameHelper::TakePowerStone)
        .method("TakeZorbiEssence", &GameHelper::TakeZorbiEssence)
        .method("TakeHiddenBal", &GameHelper::TakeHiddenBal)
        .method("TakeSuperHiddenBal", &GameHelper::TakeSuperHiddenBal)
        .method("TakeBossDie", &GameHelper::TakeBossDie)
        .method("HeroDamageMath", &GameHelper::HeroDamageMath)
        .method("BossSpawnPanel", &GameHelper::BossSpawnPanel)
        .method("BossFail", &GameHelper::BossFail)
        .method("SpawnInfiniteMonsters", &GameHelper::SpawnInfiniteMonsters)
        .method("BossAttempt", &GameHelper::BossAttempt)
        .method("SaveLevelProgress", &GameHelper::SaveLevelProgress)
        .method("BGchanger", &GameHelper::BGchanger)
        .method("StageAdvance", &GameHelper::StageAdvance)
        .method("BossCounterStep", &GameHelper::BossCounterStep)
        .method("ChangeBossSpawn", &GameHelper::ChangeBossSpawn)
        .method("BossDeathStarted", &GameHelper::BossDeathStarted);
}

TD_REGISTER(GameHelper);

}  // namespace td
