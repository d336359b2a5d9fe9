#pragma once
// The inventory hub: what the player owns across runs and scenes. The first hub created lives
// for the whole run of the app; a later one removes itself at creation.
#include "engine/Engine.h"

#include <array>
#include <string>

namespace td {

// The nine city resources, in the order of every price table.
enum class Resource { Ore, Wood, Iron, SpiritOre, Mercury, Sulfur, MindStone, PowerStone, ZorbiEssence };
constexpr int kResourceCount = 9;

class InvHelper;

struct ResourceInfo {
    Resource id;
    const char* key;  // store key and field name
    float InvHelper::*field;
};

class InvHelper : public Component {
public:
    double PlayerSoul = 0;
    double Crystals = 0;
    float Ore = 0;
    float Wood = 0;
    float Iron = 0;
    float SpiritOre = 0;
    float Mercury = 0;
    float Sulfur = 0;
    float MindStone = 0;
    float PowerStone = 0;
    float ZorbiEssence = 0;
    float RarevExploredCount = 0;  // best stage reported ("LadderScore", written by the battle hub)
    int farmerpotionscount = 0;
    int raiderpotionscount = 0;
    int profitpotionscount = 0;
    int BagofGoldcount = 0;
    int refreshpotioncount = 0;
    float InvBarracksKF = 1;
    float InvSoulKF = 1;
    float InvArcherKF = 1;
    float InvLighthouseKF = 0;
    float InvGrunkKF = 1;
    float InvAcademyKF = 1;
    float OrbivaleDamageLvl = 1;
    float OrbivaleGoldLvl = 1;
    float OrbivaleSoulLvl = 1;
    float InStorage1KF = 1;  // 1..8: caps ore, wood, iron
    float InStorage2KF = 1;  // 1..6: caps spirit ore, mercury, sulfur
    float InBroxishKF = 0;

    // Save cycle period in seconds (scene data may change it; 15 by default).
    double SavePeriod = 15;
    // Client configuration handed to the game-services platform at start.
    std::string GamesClientConfig;

    void Awake() override;
    void Start() override;
    void Update() override;
    ~InvHelper() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void InvLoad();
    void SaveInventorya();  // starts one cycle of the periodic save
    void SavePerks();       // the five consumable counts, as Int keys
    void SaveSoul();        // "PlayerSoul" at once
    void Login();           // signs in unless the platform already has the player signed in
    // Stops the save cycle and keeps the save body from running on quit or pause: the save
    // wipe calls it so its deletions stand.
    void StopSaves();

    float& Amount(Resource r) { return this->*Resources()[static_cast<int>(r)].field; }
    // Ore ... ZorbiEssence with their keys, in table order.
    static const std::array<ResourceInfo, kResourceCount>& Resources();

    // Caps of the two storages by factor 1..8 (0: no cap); exposed for tests and the city.
    struct StorageCaps { float first, second; };
    static const std::array<StorageCaps, 8>& StorageCapTable();

    // True for the hub that survived the single-instance test.
    bool IsPrimary() const { return primary_; }

    static void Describe(TypeBuilder<InvHelper>& t);

private:
    void SaveBody();
    void Clamp();
    void Unregister();
    bool primary_ = false, savesStopped_ = false;
    const World* registeredIn_ = nullptr;
    RoutineId saveRoutine_ = 0;
};

}  // namespace td
