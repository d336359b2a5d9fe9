/*
 * Sells levels for gold and turns experience into damage for one row. A click spends gold in
 * LevelStep, recomputes the price from ButtonPriceCount, stores the count and redraws by the
 * toggle's mode; experience enters through CreditExp, which multiplies the row's damage at each
 * experience level. At start-up LoadAndReplay reads the stored count and experience and runs the
 * same CreditExp, so the damage is rebuilt rather than loaded. All rows spend the hub's one
 * PlayerGold, so a purchase in one can change what another can afford.
 */
#include "upgrades/UpgradeRow.h"

#include "core/GameHelper.h"
#include "core/HeroHelper.h"
#include "core/InvHelper.h"
#include "core/StartOrder.h"
#include "shared/Format.h"
#include "shell/TutorialMain.h"
#include "upgrades/Toggler.h"

#include <cmath>

namespace td {

namespace {

constexpr double kPriceGrowth = 1.07;
constexpr double kMaxExpLevel = 50;

// Price of the next level with count levels owned, rounded down: a base of 100 gives 100, 107 and
// 114 for counts 0, 1 and 2.
double PriceAt(double basePrice, double count) { return std::floor(basePrice * std::pow(kPriceGrowth, count)); }

void SetFill(Image* bar, double fraction) {
    if (bar) bar->fillAmount = static_cast<float>(fraction);
}

void SetText(Text* t, const std::string& s) {
    if (t) t->SetText(s);
}

}  // namespace

// --- purchases

double UpgradeRow::Gain() const {
    // The sum in brackets is twice the base damage once a refresh has set ButtonDamageMultiplier
    // to ButtonBaseDamage. Callers must have checked _gameHelper; a missing inventory hub counts
    // as a factor of 1.
    const double kindFactor =
        isTapRow_ ? _gameHelper->TapArtifactDamageMultiplier : _gameHelper->HeroArtifactDamageMultiplier;
    return kindFactor *
           ((ButtonBaseDamage + ButtonDamageMultiplier) *
            (_gameHelper->TotalPellamorKoef * _gameHelper->TotalArtifactDamageMultiplier)) *
           static_cast<double>(_invhelper ? _invhelper->OrbivaleDamageLvl : 1.0f);
}

// The caller has to check the gold first and recompute the price afterwards: ButtonPriceCount
// moves on here while ButtonPrice still holds what was just paid.
void UpgradeRow::LevelStep() {
    _gameHelper->PlayerGold -= ButtonPrice;
    BaseDamageOfsingleButton = ButtonBaseDamage + ButtonDamageMultiplier;
    TotalDamageOfsingleButton += BaseDamageOfsingleButton;
    ButtonDamage = Gain();
    if (isTapRow_)
        _gameHelper->HeroDamage += ButtonDamage;
    else if (_heroHelper)
        _heroHelper->HeroDamage += ButtonDamage;
    ProggressBar += 1;
    ButtonPriceCount += 1;
}

int UpgradeRow::Mode() const {
    BuyToggle* toggle = Toggle();
    return toggle ? toggle->ToggleCount : 1;
}

void UpgradeRow::UpClick() {
    if (!_gameHelper) return;
    const double before = ButtonPriceCount;
    if (Mode() == 1) {
        if (_gameHelper->PlayerGold >= ButtonPrice) {
            LevelStep();
            ButtonRaznica();
        }
    } else if (Mode() == 10) {
        UpClickx10();
    } else if (Mode() == 100) {
        UpClickx100();
    } else if (Mode() == 11) {
        UpClickMax();
    }
    // The levels are stored at once; store the gold they cost with them.
    if (ButtonPriceCount != before) _gameHelper->WriteGold();
    AfterPurchase();
}

void UpgradeRow::UpClickx10() { BuyLevels(10); }
void UpgradeRow::UpClickx100() { BuyLevels(100); }
void UpgradeRow::UpClickMax() { BuyLevels(-1); }

// With base price 100, count 0 and 320 gold, a max run pays 100 and 107, then stops at 114 with
// 113 left. The count is stored and the texts are drawn once, after the run.
void UpgradeRow::BuyLevels(int attempts) {
    if (!_gameHelper) return;
    // Prices only rise, so the first level the gold cannot pay ends the run. Without a price
    // of at least 1 a run to the limit might never end.
    const bool toTheLimit = attempts < 0;
    for (int i = 0; toTheLimit ? ButtonBasePrice >= 1 : i < attempts; ++i) {
        if (!(_gameHelper->PlayerGold >= ButtonPrice)) break;
        LevelStep();
        ButtonRaznicaPriXpokupkah();
    }
    ButtonDamageRaznica = Gain();
    Leveluped = ButtonPriceCount;
    services().prefs.SetFloat(CountKey(), static_cast<float>(ButtonPriceCount));
    ProggressBarUpdate();
    RedrawByToggle();
}

// The light refresh between levels of a run: it moves the price on and folds the progress, but
// leaves storing and drawing to the end of BuyLevels.
void UpgradeRow::ButtonRaznicaPriXpokupkah() {
    ButtonDamageMultiplier = ButtonBaseDamage;
    ButtonPrice = PriceAt(ButtonBasePrice, ButtonPriceCount);
    ProggressBarXUpdate();
}

// The full refresh after a single purchase or an experience level. It writes ButtonPriceCount to
// the store, so the saved count must already be loaded.
void UpgradeRow::ButtonRaznica() {
    if (!_gameHelper) return;
    services().prefs.SetFloat(CountKey(), static_cast<float>(ButtonPriceCount));
    ButtonDamageMultiplier = ButtonBaseDamage;
    ButtonPrice = PriceAt(ButtonBasePrice, ButtonPriceCount);
    ButtonDamageRaznica = Gain();
    Leveluped = ButtonPriceCount;
    ProggressBarUpdate();
    RedrawByToggle();
}

void UpgradeRow::RedrawByToggle() {
    if (Mode() == 1) ButtonRaznicaShowerx1();
    if (Mode() == 11) RedrawMax();
    if (Mode() == 10) PseudoButtonRaznica();
    if (Mode() == 100) PseudoButtonRaznica();
}

void UpgradeRow::ArtifactButtonRaznica() {
    if (!_gameHelper) return;
    ButtonDamageRaznica = Gain();
    ButtonRaznicaShowerx1();
}

// --- previews

void UpgradeRow::PseudoButtonRaznica() {
    if (!_gameHelper) return;
    BuyToggle* toggle = Toggle();
    const double gold = _gameHelper->PlayerGold;
    if (Mode() == 10 || Mode() == 100) {
        PreviewOf(Mode());
    } else if (Mode() == 11) {
        // The flag set by PseudoButtonRaznicaTransitionFromGold is used up here: a row that cannot
        // pay keeps its present texts instead of falling back to the single-level view.
        if (toggle && toggle->GoldTrans == 1) {
            if (gold >= ButtonPrice) PreviewOf(MaxCount());
            toggle->GoldTrans = 0;
        } else if (gold < ButtonPrice) {
            // With less gold than one price MaxCount comes to 0: base 100, count 0 and 50 gold
            // give about 0.5, rounded down.
            ButtonRaznicaShowerx1();
        } else {
            PreviewOf(MaxCount());
        }
    }
}

// The price is the closed form of a geometric sum, floored once at the end: base 100, count 0 and
// 2 levels give 100 * (1 - 1.1449) / (1 - 1.07) = 207, the same as 100 and 107 paid singly. The
// damage is a plain product because Gain() does not depend on the count.
void UpgradeRow::PreviewOf(double levels) {
    LevelToUp = levels;
    const double n = ButtonPriceCount;
    PseudoButtonPriceRaznica = std::floor(
        ButtonBasePrice * ((std::pow(kPriceGrowth, n) - std::pow(kPriceGrowth, n + levels)) / (1 - kPriceGrowth)));
    PseudoButtonDamageRaznica = levels * Gain();
    ButtonPreudoRaznica();
}

// Solves PreviewOf's sum for the number of levels the gold covers. With base 100, count 0 and 320
// gold, inner is 1 + 320 * 0.07 / 100 = 1.224 and the logarithms give about 2.99, so 2 levels.
double UpgradeRow::MaxCount() const {
    const double n = ButtonPriceCount;
    const double inner = std::pow(kPriceGrowth, n) - _gameHelper->PlayerGold * (1 - kPriceGrowth) / ButtonBasePrice;
    return std::floor(std::log(inner) / std::log(kPriceGrowth) - n);
}

// --- texts

void UpgradeRow::DrawPurchase(double gain, double price, double required) {
    if (BuyButton) BuyButton->interactable = _gameHelper->PlayerGold >= required;
    SetText(GainText, Format(Ladder::DamageGain, gain));
    SetText(PriceLabel, Format(Ladder::OneDecimal, price));
    SetText(LevelToUpText, "Level Up x" + Pattern(LevelToUp, "#"));
    SetText(LevelText, "Lv." + Pattern(Leveluped, "#"));
    if (!isTapRow_) TotalDamageOFSingleButtonShower();
}

void UpgradeRow::ButtonRaznicaShowerx1() {
    if (!_gameHelper) return;
    LevelToUp = 1;
    DrawPurchase(ButtonDamageRaznica, ButtonPrice, ButtonPrice);
}

void UpgradeRow::ButtonPreudoRaznica() {
    if (!_gameHelper) return;
    DrawPurchase(PseudoButtonDamageRaznica, PseudoButtonPriceRaznica, PseudoButtonPriceRaznica);
}

void UpgradeRow::TotalDamageOFSingleButtonShower() {
    SetText(DamageOfsingleButtonText, Format(Ladder::BaseDamage, TotalDamageOfsingleButton));
}

// Turns each full period of levels into one more ExpMult: with a period of 25, a bar of 60 becomes
// 10 and ExpMult goes from 1 to 3.
void UpgradeRow::ProggressBarXUpdate() {
    if (!(ProggressBarMax >= 1)) return;  // unconfigured: the fold might never end
    while (ProggressBar >= ProggressBarMax) {
        ProggressBar -= ProggressBarMax;
        ExpMult += 1;
    }
}

void UpgradeRow::ProggressBarUpdate() {
    ProggressBarXUpdate();
    SetFill(ProgBar, ProggressBar / ProggressBarMax);
    SetText(ProgCount, Pattern(ProggressBar, "#") + "/" + GeneralText(ProggressBarMax));
    SetText(ProgInfo, "Exp Mult. " + Pattern(ExpMult, "#.##"));
}

// --- experience

void UpgradeRow::DrawExp() {
    const double ratio = Exp / MaxExp;
    SetFill(CurrentExpBar, ratio);
    SetText(ExpPercent, Pattern(ratio, "#.#%"));
}

void UpgradeRow::ExpUpdate(double exp) {
    if (_gameHelper) CreditExp(ExpMult * exp);
}

void UpgradeRow::CreditExp(double e) {
    // At the cap nothing more is added, not even to TotalExp.
    if (ExpLvl >= kMaxExpLevel) {
        SetFill(CurrentExpBar, 1);
        SetText(ExpLvltext, "Max");
        return;
    }
    Exp += e;
    TotalExp += e;
    DrawExp();
    // One credit can carry several levels. With BaseExp 10 and 35 credited to a fresh row, 10 and
    // then 20 are taken, leaving 5 at level 3 with MaxExp 40.
    while (Exp / MaxExp >= 1 && ExpLvl < kMaxExpLevel) {
        Exp -= MaxExp;
        ExpLvl += 1;
        ExpMultiplier *= 2;
        MaxExp = ExpMultiplier * BaseExp;
        DrawExp();
        TotalDamageOfsingleButton *= ExpConst;
        ButtonBaseDamage *= ExpConst;
        // Grows after use and at even levels, so from the default 2 the factors for reaching
        // levels 2, 3, 4 and 5 are 2, 3, 3 and 4.
        if (std::fmod(ExpLvl, 2) == 0) ExpConst += 1;
        _gameHelper->HeroDamageMath();
        ButtonRaznica();
        PseudoButtonRaznica();
    }
    SetText(ExpLvltext, "ELv." + Pattern(ExpLvl, "#"));
    if (ExpLvl == kMaxExpLevel) {
        SetFill(CurrentExpBar, 1);
        SetText(ExpLvltext, "Max");
    }
}

// --- start-up

void UpgradeRow::LoadAndReplay() {
    // Expects the scene's starting values, since CreditExp multiplies ButtonBaseDamage in place; a
    // second run would credit the stored experience again.
    Prefs& prefs = services().prefs;
    ButtonPrice = PriceAt(ButtonBasePrice, ButtonPriceCount);
    ButtonDamageMultiplier = ButtonDamage = ButtonBaseDamage;
    MaxExp = BaseExp;
    DrawExp();
    SetFill(ProgBar, ProggressBar / ProggressBarMax);
    SetText(ExpLvltext, "ELv." + Pattern(ExpLvl, "#"));

    // Read before any experience is credited: a level gained in CreditExp calls ButtonRaznica,
    // which would otherwise store the starting count over the saved one.
    if (auto count = prefs.Float(CountKey())) ButtonPriceCount = *count;
    // The whole count goes into the bar and is folded at once, which rebuilds ExpMult from the
    // count alone.
    Leveluped = ProggressBar = ButtonPriceCount;
    ProggressBarUpdate();

    BaseDamageOfsingleButton = ButtonBaseDamage + ButtonDamageMultiplier;
    // Must precede the replay, which multiplies total and base damage by the same factors. With
    // base damage 5 and 10 levels the total is 100; a factor of 2 makes it 200, just what 10
    // levels at base damage 10 come to, so the order in which levels and experience were earned
    // does not matter.
    TotalDamageOfsingleButton = BaseDamageOfsingleButton * ButtonPriceCount;

    // The stored total is credited as it is: dividing by ExpMult and multiplying back would
    // lose a level on exact thresholds.
    if (auto exp = prefs.Float(ExpKey())) CreditExp(*exp);

    ButtonRaznica();
    PseudoButtonRaznica();
}

// The negated tests also reject NaN, which a plain less-than test would let through. Only the
// first fault found is reported.
std::string UpgradeRow::ConfigFault() const {
    if (!(ButtonBasePrice >= 1)) return "field ButtonBasePrice: must be at least 1";
    // A fraction of a level per step could never fold away: 1 - 1e-20 is 1 again.
    if (!(ProggressBarMax >= 1)) return "field ProggressBarMax: must be at least 1";
    if (!(BaseExp > 0)) return "field BaseExp: must be positive";
    return {};
}

void UpgradeRow::LookUpHubs() {
    _invhelper = FindSingle<InvHelper>();
    _gameHelper = FindSingle<GameHelper>();
    _heroHelper = FindSingle<HeroHelper>();
}

template <class T> void UpgradeRow::DescribeRow(TypeBuilder<T>& t) {
    t.field("BaseDamageOfsingleButton", &UpgradeRow::BaseDamageOfsingleButton)
        .field("TotalDamageOfsingleButton", &UpgradeRow::TotalDamageOfsingleButton)
        .field("ButtonBaseDamage", &UpgradeRow::ButtonBaseDamage)
        .field("ButtonBasePrice", &UpgradeRow::ButtonBasePrice)
        .field("ButtonDamage", &UpgradeRow::ButtonDamage)
        .field("ButtonPrice", &UpgradeRow::ButtonPrice)
        .field("ButtonPriceCount", &UpgradeRow::ButtonPriceCount)
        .field("ButtonDamageMultiplier", &UpgradeRow::ButtonDamageMultiplier)
        .field("ButtonDamageRaznica", &UpgradeRow::ButtonDamageRaznica)
        .field("Leveluped", &UpgradeRow::Leveluped)
        .field("ProggressBar", &UpgradeRow::ProggressBar)
        .field("ProggressBarMax", &UpgradeRow::ProggressBarMax)
        .field("ExpMult", &UpgradeRow::ExpMult)
        .field("ProgCount", &UpgradeRow::ProgCount)
        .field("ProgInfo", &UpgradeRow::ProgInfo)
        .field("ProgBar", &UpgradeRow::ProgBar)
        .field("Exp", &UpgradeRow::Exp)
        .field("TotalExp", &UpgradeRow::TotalExp)
        .field("BaseExp", &UpgradeRow::BaseExp)
        .field("MaxExp", &UpgradeRow::MaxExp)
        .field("ExpLvl", &UpgradeRow::ExpLvl)
        .field("ExpMultiplier", &UpgradeRow::ExpMultiplier)
        .field("ExpConst", &UpgradeRow::ExpConst)
        .field("CurrentExpBar", &UpgradeRow::CurrentExpBar)
        .field("ExpLvltext", &UpgradeRow::ExpLvltext)
        .field("ExpPercent", &UpgradeRow::ExpPercent)
        .field("PseudoButtonDamageRaznica", &UpgradeRow::PseudoButtonDamageRaznica)
        .field("PseudoButtonPriceRaznica", &UpgradeRow::PseudoButtonPriceRaznica)
        .field("LevelToUp", &UpgradeRow::LevelToUp)
        .method("UpClick", &UpgradeRow::UpClick)
        .method("UpClickx10", &UpgradeRow::UpClickx10)
        .method("UpClickx100", &UpgradeRow::UpClickx100)
        .method("UpClickMax", &UpgradeRow::UpClickMax)
        .method("ButtonRaznica", &UpgradeRow::ButtonRaznica)
        .method("ButtonRaznicaPriXpokupkah", &UpgradeRow::ButtonRaznicaPriXpokupkah)
        .method("ButtonRaznicaShowerx1", &UpgradeRow::ButtonRaznicaShowerx1)
        .method("PseudoButtonRaznica", &UpgradeRow::PseudoButtonRaznica)
        .method("ButtonPreudoRaznica", &UpgradeRow::ButtonPreudoRaznica)
        .method("ArtifactButtonRaznica", &UpgradeRow::ArtifactButtonRaznica)
        .method("ExpUpdate", &UpgradeRow::ExpUpdate)
        .method("ProggressBarUpdate", &UpgradeRow::ProggressBarUpdate)
        .method("ProggressBarXUpdate", &UpgradeRow::ProggressBarXUpdate);
}

// --- the tap-damage row

UpButtonHelper::UpButtonHelper() {
    // The tap row owns one level from the start, so with no stored count its first price is the
    // base times 1.07: 107 for a base of 100.
    isTapRow_ = true;
    ButtonPriceCount = 1;
    Leveluped = 1;
}

BuyToggle* UpButtonHelper::Toggle() const { return _toggler; }

void UpButtonHelper::RedrawMax() { PseudoButtonRaznica(); }

void UpButtonHelper::Start() {
    LookUpHubs();
    _toggler = FindSingle<Toggler>();
    _tutorial = FindSingle<TutorialMain>();
    if (!_gameHelper) return;
    LoadAndReplay();
    // Every row has loaded and replayed by now: recompute from all of them.
    _gameHelper->HeroDamageMath();
}

// Ends the tutorial's upgrade step once: TutorBool and the stored FirstUp key make later clicks
// return at the top. UpClick has already checked _gameHelper.
void UpButtonHelper::AfterPurchase() {
    Prefs& prefs = services().prefs;
    if (_gameHelper->TutorBool || prefs.HasKey("FirstUp") || prefs.HasKey("FirstArt")) return;
    if (_tutorial) {
        if (_tutorial->UpCursor) _tutorial->UpCursor->SetActive(false);
        if (_tutorial->UpBlockCursor) _tutorial->UpBlockCursor->SetActive(false);
    }
    if (_gameHelper->UpCanvas) _gameHelper->UpCanvas->overrideSorting = false;
    if (_gameHelper->UpScrollRect) _gameHelper->UpScrollRect->vertical = true;
    _gameHelper->TutorBool = true;
    prefs.SetString("FirstUp", "1");
}

void UpButtonHelper::Describe(TypeBuilder<UpButtonHelper>& t) {
    // Puts this row's Start after those of the item rows, which its closing HeroDamageMath call
    // relies on.
    t.phase(phase::TapRow);
    DescribeRow(t);
    t.field("UpButtonsHelper", &UpgradeRow::BuyButton)
        .field("DamageText", &UpgradeRow::GainText)
        .field("PriceText", &UpgradeRow::PriceLabel)
        .field("LevelUped", &UpgradeRow::LevelText)
        .field("Leveltoup", &UpgradeRow::LevelToUpText);
}

// --- item rows

BuyToggle* UpButtonItems::Toggle() const { return _togglerItems; }

// Goes through the toggle because the gold just spent is shared, so the max count of every item
// row may have changed. The redraw ends in PseudoButtonRaznica, which does not call
// RedrawByToggle, so it cannot loop.
void UpButtonItems::RedrawMax() {
    if (_togglerItems) _togglerItems->maxClick();
}

std::string UpButtonItems::CountKey() const { return "Item" + std::to_string(Number) + "UpCount"; }
std::string UpButtonItems::ExpKey() const { return "Item" + std::to_string(Number) + "Exp"; }

// A Number set in the scene wins over the name. A name without a space or a number leaves 0, and
// Start then loads nothing.
void UpButtonItems::Awake() {
    // "UpButtonItem 7" is row 7.
    if (Number == 0) {
        const std::string& name = gameObject().name();
        const auto space = name.rfind(' ');
        if (space != std::string::npos) Number = std::atoi(name.c_str() + space + 1);
    }
}

void UpButtonItems::Start() {
    LookUpHubs();
    _togglerItems = FindSingle<TogglerItems>();
    if (!_gameHelper || Number <= 0) return;
    LoadAndReplay();
}

void UpButtonItems::Describe(TypeBuilder<UpButtonItems>& t) {
    t.phase(phase::Rows);
    DescribeRow(t);
    t.field("Number", &UpButtonItems::Number)
        .field("UpButtonsItems", &UpgradeRow::BuyButton)
        .field("DamageItemsText", &UpgradeRow::GainText)
        .field("PriceItemsText", &UpgradeRow::PriceLabel)
        .field("ItemsLevelUped", &UpgradeRow::LevelText)
        .field("ItemsLeveltoup", &UpgradeRow::LevelToUpText)
        .field("DamageOfsingleButtonText", &UpgradeRow::DamageOfsingleButtonText)
        .method("TotalDamageOFSingleButtonShower", &UpgradeRow::TotalDamageOFSingleButtonShower);
}

TD_REGISTER(UpButtonHelper);
TD_REGISTER(UpButtonItems);

}  // namespace td
