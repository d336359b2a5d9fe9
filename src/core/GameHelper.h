#pragma once
// The battle hub: gold, stage and its multiplier, tap damage and crits, the boss and raid flow,
// the bonus factors other subsystems overwrite, the HUD texts and the battle scene's panels.
#include "core/InvHelper.h"
#include "engine/Engine.h"

#include <array>
#include <string>
#include <vector>

namespace td {

class Perks;
class FarmerPotion;
class RaiderPotion;
class PerkBagOfGOld;
class UpButtonHelper;
class UpButtonItems;
class HeroHelper;
class TutorialMain;
class UpButtonArtifact;
class NizToggle;
class TogglerItems;
class Toggler;
class ClickShower;

class GameHelper : public Component {
public:

    // --- Collaborators, looked up once at creation (null while absent from the scene).
    Perks* _perks = nullptr;
    FarmerPotion* _farmerPotion = nullptr;
    RaiderPotion* _raiderPotion = nullptr;
    PerkBagOfGOld* _perkBagOfGOld = nullptr;
    UpButtonHelper* _upButtonHelper = nullptr;
    InvHelper* _invhelper = nullptr;
    HeroHelper* _heroHelper = nullptr;
    TutorialMain* _tutorial = nullptr;
    UpButtonArtifact* _upButtonArtifact = nullptr;
    NizToggle* _NizToggle = nullptr;
    std::array<UpButtonItems*, 30> _upButtonItems{};  // rows "UpButtonItem 1" ... "UpButtonItem 30"
    TogglerItems* _togglerItems = nullptr;
    Toggler* _toggler = nullptr;

    // --- Run state.
    double PlayerGold = 0;     // kept within [0, 1e250]; stored as text under "PlayerGold"
    double Count = 1;          // stage 1..3000, Float "Count"
    double Multiplier = 1;     // stage multiplier, derived from Count at scene start
    double HeroDamage = 1;     // tap damage
    double critChance = 15;
    double critMult = 2;
    double PrestigeReward = 0;
    int RuletcaGoldReward = 0;  // 1 while a wheel-gold payment is due
    double PseudoPlayerGold = 0;
    bool TutorBool = true;

    // --- Boss and stage flow.
    double BossSpawn = 10;      // monsters per stage before the boss
    double BossSpawnCount = 0;  // monsters spawned in the stage
    double timer = 15;          // boss seconds left
    float timerswitcher = 0;    // 1 while the boss countdown runs
    float BossRaidCheck = 0;    // a boss fight is on
    float BossFailCheck = 0;    // a boss fight was lost and not retried
    int BossFailCount = 0;
    double PlayerHiddenBal = 0;       // >= 1: the next monster advances the stage
    double PlayerSuperHiddenBal = 0;  // >= 1: the next monster scales itself to the stage
    int BossIndex = 0;
    int RaidIndex = 0;
    int RaidActive = 0;
    int RaidFreeq = 1;
    int _RaidCount = 0;
    int _BossCount = 0;
    int _count = 0;  // rotation of the endless-monster choice
    int def = 0;     // index of the shown background

    // --- Bonus factors: neutral at these values, overwritten by potions, artifacts, skills.
    double profitbonus = 1;
    double raiderbonus = 0;
    double farmerbonus = 1;
    double raidbonus = 0;
    double raidbonusart = 1;
    double TotalArtifactDamageMultiplier = 1;
    double TotalPellamorKoef = 1;
    double TapArtifactDamageMultiplier = 1;
    double HeroArtifactDamageMultiplier = 1;
    double ArtifactCritChanceBonus = 0;
    double ArtifactCritMultBonus = 0;
    double Orb_Of_Souls_Bonus = 1;
    double Golden_Belt_ArtifactGoldMultiplier = 1;
    double x10GoldChance = 1;  // per thousand
    double timerArtifactBonus = 0;
    double ArtifactExpMult = 1;
    double ArtifactSkillTimeIncrease = 1;
    double ArmorDecreaseByArt = 0;
    double GoldByHealthArtBonus = 0;
    double gloomcore = 1;
    double barsetka = 1;
    double plenkmult = 1;
    double uniqspawnchance = 0;
    double livinggoldbonus = 1;
    double jadnichbonus = 1;
    double offlinebonus = 1;
    double GreenShard = 1;
    double RedShard = 1;
    double BlueShard = 1;
    double TriumRedSet = 1;
    double TriumGreenSet = 1;
    double TriumBlueSet = 1;
    double ZorberActive = 0;
    double AoDActivationBonus = 1;

    // --- Damage pop-up pools, filled at scene start.
    std::array<ClickShower*, 15> ClickTextPool{};
    std::array<ClickShower*, 15> CritClickTextPool{};
    int clickNum = 0;
    int CritclickNum = 0;

    // --- Scene configuration.
    Prefab HitObjectToSpawn;
    Prefab CritObjectToSpawn;
    Prefab GoldFlyToSpawn;
    Prefab SoulPrefab;
    Prefab WoodPrefab;
    Prefab OrePrefab;
    Prefab IronPrefab;
    Prefab SpiritOrePrefab;
    Prefab MercuryPrefab;
    Prefab SulfurPrefab;
    Prefab MindStonePrefab;
    Prefab PowerStonePrefab;
    Prefab ZorbiEssencePrefab;
    Prefab ClickTextPrefab;
    Prefab CritClickTextPrefab;
    GameObject* ClickTextSpawn = nullptr;
    GameObject* CritClickTextSpawn = nullptr;
    std::vector<Prefab> MonstersPrefabs;
    std::vector<Prefab> BossPrefabs;
    std::vector<Prefab> RaidPrefabs;
    std::vector<Prefab> UniqPrefabs;
    GameObject* StartPosition = nullptr;
    GameObject* GoldTargetPosition = nullptr;
    std::vector<GameObject*> BGS;
    AudioSource* DieSound = nullptr;
    AudioSource* x10GoldSound = nullptr;
    GameObject* DonPanel = nullptr;
    GameObject* GoldPanel = nullptr;
    GameObject* GoldLitePanel = nullptr;
    GameObject* PanelNehvatkiCrystalov = nullptr;
    GameObject* AchivPanel = nullptr;
    GameObject* InfoPanel = nullptr;
    GameObject* OcenPanel = nullptr;
    GameObject* FortunePanel = nullptr;
    GameObject* BossPanel = nullptr;
    GameObject* BossFailPanel = nullptr;
    GameObject* BossCounter = nullptr;
    GameObject* SkillsPanel = nullptr;
    Text* GoldLiteText = nullptr;
    Text* GoldAdText = nullptr;
    Text* MobName = nullptr;
    Text* DamageText = nullptr;
    Text* ArmorShower = nullptr;
    Text* CurrentMobsTillBoss = nullptr;
    Text* MaxMobsTillBoss = nullptr;
    Text* PlayerGoldUI = nullptr;
    Text* SoulText = nullptr;
    Text* CrystalsText = nullptr;
    Text* BossDie = nullptr;
    Text* CurrentHealth = nullptr;
    Text* timertext = nullptr;
    Text* TotalArtifactDamageMultiplierText = nullptr;
    Image* CurrentHealthBar = nullptr;
    Canvas* ShopCanvas = nullptr;
    Canvas* UpCanvas = nullptr;
    Canvas* MenuCanvas = nullptr;
    Canvas* ItemCanvas = nullptr;
    Canvas* SoulCanvas = nullptr;
    ScrollRect* UpScrollRect = nullptr;
    Button* Item1 = nullptr;
    Button* Item2 = nullptr;
    Button* Item3 = nullptr;
    Button* Arts = nullptr;
    std::string LeaderboardId;  // the best-stage leaderboard
    std::string StoreUrl;       // the app's store page (rating link)
    double SavePeriod = 10;     // gold and experience save period, seconds

    // --- Lifecycle.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnSceneLeaving(bool reload) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // --- Start-up and saves.
    void LoadLevelProgress();
    void LoadGold();
    void WaitGold();
    void SaveGold();
    void WaitExp();
    void SaveExp();
    void GrunkKiller();
    // The gold save's body: "PlayerGold" = the gold's text, at once (a purchase stores the gold
    // it cost together with the levels it bought).
    void WriteGold();
    // Stops the save routines and keeps their bodies from running on leave, quit or pause:
    // prestige and the save wipe call it so their deletions stand.
    void StopSaves();
    bool SavesStopped() const { return savesStopped_; }

    // --- HUD and panels.
    void TotalArtifactDamageMultiplierTextUpdate();
    void LadderboardUpdate();
    void ShowLadderUI();
    void OcenPanel_showandhide();
    void DonPanel_ShowAndHide();
    void FortunePanelShowAndHide();
    void PanelNehvatkiCrystalov_ShowAndHide();
    void AchivPanel_ShowAndHide();
    void InfoPanel_ShowAndHide();
    void OcenPanelSsilka();
    void GoldLitePanel_ShowAndHide();
    void LiteGoldClaim();
    void GoldPanel_ShowAndHide();
    void RuletcaGoldRewardHandler();
    void OpenShop();
    void CloseShop();

    // --- Monsters and pay-out.
    void SpawnMonster();
    void TakeGold(double gold);
    void TakeSkillGold(double gold);
    void NachislenieExpi(double exp);
    void TakeSoul(double souls);
    void TakeResource(Resource r, float amount);
    void TakeWood(float n) { TakeResource(Resource::Wood, n); }
    void TakeOre(float n) { TakeResource(Resource::Ore, n); }
    void TakeIron(float n) { TakeResource(Resource::Iron, n); }
    void TakeSpiritOre(float n) { TakeResource(Resource::SpiritOre, n); }
    void TakeMercury(float n) { TakeResource(Resource::Mercury, n); }
    void TakeSulfur(float n) { TakeResource(Resource::Sulfur, n); }
    void TakeMindStone(float n) { TakeResource(Resource::MindStone, n); }
    void TakePowerStone(float n) { TakeResource(Resource::PowerStone, n); }
    void TakeZorbiEssence(float n) { TakeResource(Resource::ZorbiEssence, n); }
    void TakeHiddenBal(double value) { PlayerHiddenBal += value; }
    void TakeSuperHiddenBal(double value) { PlayerSuperHiddenBal += value; }
    void TakeBossDie(double) {}

    // --- Damage.
    void HeroDamageMath();

    // --- Prestige: the souls a restart would pay now, into PrestigeReward.
    void PrestigeCalc();

    // --- Bosses and stages.
    static double StageMultiplier(double count);  // 1.55^Count below 140, else 1.15^(Count+300)
    void BossSpawnPanel();
    void BossFail();
    void SpawnInfiniteMonsters();
    void BossAttempt();
    void SaveLevelProgress();
    void BGchanger();
    // Run by a monster's set-up (HealthHelper) when PlayerHiddenBal >= 1.
    void StageAdvance();
    // Run by every scaled monster's set-up outside a raid; starts the boss fight on the boss.
    void BossCounterStep();
    // Every change of BossSpawn (raider potion, artifacts): before the boss has spawned the
    // count is clamped; during or after a boss fight BossSpawnCount moves with it, so the boss
    // state stands.
    void ChangeBossSpawn(double delta);
    // A boss's death routine has started: a boss beaten in time is no longer lost.
    void BossDeathStarted();

    // The effect template of a resource gain.
    Prefab& ResourceEffect(Resource r);

    static void Describe(TypeBuilder<GameHelper>& t);

private:
    void LookUpCollaborators();
    // The realm's gold factor, which also scales experience.
    double GoldRealm() const;
    void CreditGold(double gold);
    void FillPools();
    void ApplyTutorialGates();
    void WriteExp();
    void GoldSaveBody();
    void ExpSaveBody();
    void SpawnAt(const Prefab& prefab);
    void UpgradePanelRefresh();
    void DestroyTagged(const std::string& tag);
    bool savesStopped_ = false;
    RoutineId goldRoutine_ = 0, expRoutine_ = 0;
};

}  // namespace td
