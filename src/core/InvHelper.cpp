/*
 * Holds the player's stock in one hub that outlives scene changes, so later scenes work on the
 * same fields. Awake decides whether this hub is the one its world keeps; if so it loads the
 * stored values, and Start then begins the timed saves and the sign-in. Other code changes the
 * public fields directly, and Update pulls them back into range every frame. Full saves run from
 * the timer, on pause and on quit until StopSaves ends all three; SaveSoul and SavePerks write
 * their keys regardless.
 */
#include "core/InvHelper.h"

#include "core/StartOrder.h"

#include <cmath>
#include <unordered_map>

namespace td {

namespace {

// The first hub created in each world; later ones remove themselves at creation. Keyed by
// world so that separate worlds (tests) never see each other's hub.
std::unordered_map<const World*, InvHelper*>& Hubs() {
    static std::unordered_map<const World*, InvHelper*> hubs;
    return hubs;
}

// Amounts besides the resources that never go below 0.
constexpr double InvHelper::*kDoubleAmounts[] = {&InvHelper::Crystals, &InvHelper::PlayerSoul};
// Clamp pairs this list with InStorage1KF and the next with InStorage2KF. MindStone, PowerStone
// and ZorbiEssence are in neither, so they have no upper limit.
constexpr float InvHelper::*kFirstStorage[] = {&InvHelper::Ore, &InvHelper::Wood, &InvHelper::Iron};
constexpr float InvHelper::*kSecondStorage[] = {&InvHelper::SpiritOre, &InvHelper::Mercury, &InvHelper::Sulfur};

// The cap of a storage factor, or 0 when the factor is not one of the table's whole numbers
// or its row has no cap.
float CapOf(float factor, float InvHelper::StorageCaps::*column) {
    // NaN also ends here, since it is unequal to its own floor. A factor of 3 reads row 2, while
    // 2.5 or 9 gives 0, which Clamp takes as no limit.
    if (factor < 1 || factor > 8 || std::floor(factor) != factor) return 0;
    return InvHelper::StorageCapTable()[static_cast<int>(factor) - 1].*column;
}

}  // namespace

// Amount() indexes this table by the enum's value, so the rows must keep the order of Resource.
// InvLoad, SaveBody and Clamp walk it too, so each row is loaded, saved and kept from going
// negative without code of its own.
const std::array<ResourceInfo, kResourceCount>& InvHelper::Resources() {
    static const std::array<ResourceInfo, kResourceCount> table{{
        {Resource::Ore, "Ore", &InvHelper::Ore},
        {Resource::Wood, "Wood", &InvHelper::Wood},
        {Resource::Iron, "Iron", &InvHelper::Iron},
        {Resource::SpiritOre, "SpiritOre", &InvHelper::SpiritOre},
        {Resource::Mercury, "Mercury", &InvHelper::Mercury},
        {Resource::Sulfur, "Sulfur", &InvHelper::Sulfur},
        {Resource::MindStone, "MindStone", &InvHelper::MindStone},
        {Resource::PowerStone, "PowerStone", &InvHelper::PowerStone},
        {Resource::ZorbiEssence, "ZorbiEssence", &InvHelper::ZorbiEssence},
    }};
    return table;
}

// Row n - 1 belongs to factor n. Factor 2 caps the first storage at 1000 and the second at 100;
// factors 7 and 8 leave the second without a cap.
const std::array<InvHelper::StorageCaps, 8>& InvHelper::StorageCapTable() {
    static const std::array<StorageCaps, 8> table{{
        {500, 50}, {1000, 100}, {5000, 300}, {10000, 500},
        {25000, 1200}, {100000, 3000}, {1000000, 0}, {10000000, 0},
    }};
    return table;
}

InvHelper::~InvHelper() { Unregister(); }

// Clears the map entry so that no dangling pointer stays behind and a later hub can take the slot.
// Both OnDestroy and the destructor call it; the second call finds registeredIn_ null and does
// nothing.
void InvHelper::Unregister() {
    if (!registeredIn_) return;
    auto& hubs = Hubs();
    auto it = hubs.find(registeredIn_);
    if (it != hubs.end() && it->second == this) hubs.erase(it);
    registeredIn_ = nullptr;
}

// Claims the world's slot or destroys its own object. A losing hub returns before primary_ is set,
// so it loads nothing, and Start, pause and quit do nothing for it.
void InvHelper::Awake() {
    auto& hubs = Hubs();
    auto it = hubs.find(&world());
    if (it != hubs.end() && it->second != this) {
        world().Destroy(&gameObject());
        return;
    }
    hubs[&world()] = this;
    registeredIn_ = &world();
    primary_ = true;
    world().DontDestroyOnLoad(&gameObject());
    InvLoad();
}

void InvHelper::OnDestroy() { Unregister(); }

void InvHelper::Start() {
    if (!primary_) return;
    SaveInventorya();
    GameServices& games = services().games;
    games.Initialize(GamesClientConfig);
    games.Activate();
    Login();
}

void InvHelper::Login() {
    GameServices& games = services().games;
    if (games.IsSignedIn()) return;
    Log& log = services().log;
    // The callback captures the log rather than this, so a late answer does not need the hub to be
    // alive.
    games.SignIn([&log](bool ok) { log.Write(ok ? "Logged in" : "Failed"); });
}

// A missing key leaves its field untouched, so a new player keeps the defaults or the scene's
// values.
void InvHelper::InvLoad() {
    const Prefs& prefs = services().prefs;
    auto loadF = [&](const char* key, float& field) {
        if (auto v = prefs.Float(key)) field = *v;
    };
    // The store keeps these doubles as floats, so large amounts lose their low digits: 16777217 is
    // saved as 16777216.
    auto loadD = [&](const char* key, double& field) {
        if (auto v = prefs.Float(key)) field = *v;
    };
    auto loadI = [&](const char* key, int& field) {
        if (auto v = prefs.Int(key)) field = *v;
    };
    loadF("LadderScore", RarevExploredCount);
    loadI("farmerpotioncount", farmerpotionscount);
    loadI("raiderpotioncount", raiderpotionscount);
    loadI("profitpotioncount", profitpotionscount);
    loadI("refreshpotioncount", refreshpotioncount);
    loadI("bagofgoldcount", BagofGoldcount);
    loadD("PlayerSoul", PlayerSoul);
    loadD("Crystals", Crystals);
    for (const ResourceInfo& r : Resources()) loadF(r.key, this->*r.field);
    // SaveBody writes neither these levels nor LadderScore, so a raised level lasts only if the
    // code that raises it stores the key.
    loadF("ArcherKF", InvArcherKF);
    loadF("LighthouseKF", InvLighthouseKF);
    loadF("AcademyKF", InvAcademyKF);
    loadF("GrunkKF", InvGrunkKF);
    loadF("BarracksKF", InvBarracksKF);
    loadF("SoulKF", InvSoulKF);
    loadF("Storag1KF", InStorage1KF);
    loadF("Storag2KF", InStorage2KF);
    loadF("BroxishKF", InBroxishKF);
    loadF("ZorbiDmgKF", OrbivaleDamageLvl);
    loadF("ZorbiGoldKF", OrbivaleGoldLvl);
    loadF("ZorbiSoulKF", OrbivaleSoulLvl);
}

// Each run saves and then schedules the next, reading SavePeriod afresh, so a changed period
// counts from the following cycle. The first save comes one full period after Start.
void InvHelper::SaveInventorya() {
    if (savesStopped_) return;
    saveRoutine_ = Invoke(SavePeriod, [this] {
        SaveBody();
        SaveInventorya();
    });
}

void InvHelper::SaveBody() {
    Prefs& prefs = services().prefs;
    prefs.SetFloat("PlayerSoul", static_cast<float>(PlayerSoul));
    prefs.SetFloat("Crystals", static_cast<float>(Crystals));
    for (const ResourceInfo& r : Resources()) prefs.SetFloat(r.key, this->*r.field);
    SavePerks();
    services().log.Write("Saved!");
}

void InvHelper::SavePerks() {
    Prefs& prefs = services().prefs;
    prefs.SetInt("profitpotioncount", profitpotionscount);
    prefs.SetInt("raiderpotioncount", raiderpotionscount);
    prefs.SetInt("farmerpotioncount", farmerpotionscount);
    prefs.SetInt("bagofgoldcount", BagofGoldcount);
    prefs.SetInt("refreshpotioncount", refreshpotioncount);
}

void InvHelper::SaveSoul() { services().prefs.SetFloat("PlayerSoul", static_cast<float>(PlayerSoul)); }

// Both steps are needed: cancelling drops the pending cycle, while the flag blocks new cycles and
// the saves on pause and quit. Nothing in this class clears the flag again.
void InvHelper::StopSaves() {
    savesStopped_ = true;
    CancelRoutine(saveRoutine_);
}

void InvHelper::OnApplicationPause(bool paused) {
    if (paused && primary_ && !savesStopped_) SaveBody();
}

void InvHelper::OnApplicationQuit() {
    if (primary_ && !savesStopped_) SaveBody();
}

void InvHelper::Update() { Clamp(); }

// Lifts negatives to 0, then cuts to the caps; the surplus is lost. With InStorage1KF at 2, an Ore
// of 1200 becomes 1000.
void InvHelper::Clamp() {
    for (auto field : kDoubleAmounts)
        if (this->*field < 0) this->*field = 0;
    for (const ResourceInfo& r : Resources())
        if (this->*r.field < 0) this->*r.field = 0;
    auto cap = [this](float limit, const auto& fields) {
        if (limit <= 0) return;
        for (auto field : fields)
            if (this->*field > limit) this->*field = limit;
    };
    cap(CapOf(InStorage1KF, &StorageCaps::first), kFirstStorage);
    cap(CapOf(InStorage2KF, &StorageCaps::second), kSecondStorage);
}

void InvHelper::Describe(TypeBuilder<InvHelper>& t) {
    // This phase starts before the others, so their Start can already rely on the hub.
    t.phase(phase::Inventory);
    t.field("PlayerSoul", &InvHelper::PlayerSoul)
        .field("Crystals", &InvHelper::Crystals)
        .field("Ore", &InvHelper::Ore)
        .field("Wood", &InvHelper::Wood)
        .field("Iron", &InvHelper::Iron)
        .field("SpiritOre", &InvHelper::SpiritOre)
        .field("Mercury", &InvHelper::Mercury)
        .field("Sulfur", &InvHelper::Sulfur)
        .field("MindStone", &InvHelper::MindStone)
        .field("PowerStone", &InvHelper::PowerStone)
        .field("ZorbiEssence", &InvHelper::ZorbiEssence)
        .field("RarevExploredCount", &InvHelper::RarevExploredCount)
        .field("farmerpotionscount", &InvHelper::farmerpotionscount)
        .field("raiderpotionscount", &InvHelper::raiderpotionscount)
        .field("profitpotionscount", &InvHelper::profitpotionscount)
        .field("BagofGoldcount", &InvHelper::BagofGoldcount)
        .field("refreshpotioncount", &InvHelper::refreshpotioncount)
        .field("InvBarracksKF", &InvHelper::InvBarracksKF)
        .field("InvSoulKF", &InvHelper::InvSoulKF)
        .field("InvArcherKF", &InvHelper::InvArcherKF)
        .field("InvLighthouseKF", &InvHelper::InvLighthouseKF)
        .field("InvGrunkKF", &InvHelper::InvGrunkKF)
        .field("InvAcademyKF", &InvHelper::InvAcademyKF)
        .field("OrbivaleDamageLvl", &InvHelper::OrbivaleDamageLvl)
        .field("OrbivaleGoldLvl", &InvHelper::OrbivaleGoldLvl)
        .field("OrbivaleSoulLvl", &InvHelper::OrbivaleSoulLvl)
        .field("InStorage1KF", &InvHelper::InStorage1KF)
        .field("InStorage2KF", &InvHelper::InStorage2KF)
        .field("InBroxishKF", &InvHelper::InBroxishKF)
        .field("SavePeriod", &InvHelper::SavePeriod)
        .field("GamesClientConfig", &InvHelper::GamesClientConfig);
    // Scene bindings call methods by these names, so renaming one breaks the scene data that uses
    // it.
    t.method("InvLoad", &InvHelper::InvLoad)
        .method("SaveInventorya", &InvHelper::SaveInventorya)
        .method("SavePerks", &InvHelper::SavePerks)
        .method("SaveSoul", &InvHelper::SaveSoul)
        .method("Login", &InvHelper::Login)
        .method("StopSaves", &InvHelper::StopSaves);
}

TD_REGISTER(InvHelper);

}  // namespace td
