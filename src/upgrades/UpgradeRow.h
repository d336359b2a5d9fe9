#pragma once
// An upgrade row: sells levels for gold, gains experience levels from kills. One design serves
// the tap-damage row (UpButtonHelper) and the 30 item rows (UpButtonItems on the objects
// "UpButtonItem 1" ... "UpButtonItem 30").
#include "engine/Engine.h"

#include <string>

namespace td {

class GameHelper;
class HeroHelper;
class InvHelper;
class TutorialMain;
class BuyToggle;

class UpgradeRow : public Component {
public:
    // Widgets (registered under each kind's own names).
    Button* BuyButton = nullptr;
    Text* GainText = nullptr;
    Text* PriceLabel = nullptr;
    Text* LevelText = nullptr;
    Text* LevelToUpText = nullptr;
    Text* DamageOfsingleButtonText = nullptr;  // item rows only

    double BaseDamageOfsingleButton = 0;
    double TotalDamageOfsingleButton = 0;
    double ButtonBaseDamage = 0;
    double ButtonBasePrice = 0;
    double ButtonDamage = 0;
    double ButtonPrice = 0;
    double ButtonPriceCount = 0;
    double ButtonDamageMultiplier = 1;
    double ButtonDamageRaznica = 0;
    double Leveluped = 0;
    double ProggressBar = 1;
    double ProggressBarMax = 0;
    double ExpMult = 1;
    Text* ProgCount = nullptr;
    Text* ProgInfo = nullptr;
    Image* ProgBar = nullptr;
    double Exp = 0;
    double TotalExp = 0;
    double BaseExp = 10;
    double MaxExp = 0;
    double ExpLvl = 1;
    double ExpMultiplier = 1;
    double ExpConst = 2;
    Image* CurrentExpBar = nullptr;
    Text* ExpLvltext = nullptr;
    Text* ExpPercent = nullptr;
    double PseudoButtonDamageRaznica = 1;
    double PseudoButtonPriceRaznica = 10;
    double LevelToUp = 1;

    GameHelper* _gameHelper = nullptr;
    HeroHelper* _heroHelper = nullptr;
    InvHelper* _invhelper = nullptr;

    void UpClick();
    void UpClickx10();
    void UpClickx100();
    void UpClickMax();
    void ButtonRaznica();
    void ButtonRaznicaPriXpokupkah();
    void ButtonRaznicaShowerx1();
    void PseudoButtonRaznica();
    void ButtonPreudoRaznica();
    void ArtifactButtonRaznica();
    void ExpUpdate(double exp);
    void ProggressBarUpdate();
    void ProggressBarXUpdate();
    void TotalDamageOFSingleButtonShower();

    // Store keys of this row ("HeroUpCount"/"HeroExp" or "Item7UpCount"/"Item7Exp").
    virtual std::string CountKey() const = 0;
    virtual std::string ExpKey() const = 0;

    // What is wrong with the row's scene values ("field ButtonBasePrice: ..."), or empty.
    std::string ConfigFault() const;

    // Fields and methods both kinds register.
    template <class T> static void DescribeRow(TypeBuilder<T>& t);

protected:
    bool isTapRow_ = false;
    double Gain() const;  // damage of one more level, all multipliers applied
    virtual BuyToggle* Toggle() const = 0;
    int Mode() const;     // the toggle's ToggleCount, read afresh at every test
    virtual void RedrawMax() = 0;
    virtual void AfterPurchase() {}
    void LevelStep();
    void BuyLevels(int attempts);  // attempts < 0: as many as the gold pays for
    void RedrawByToggle();
    void PreviewOf(double levels);  // sets LevelToUp, works out and shows that many levels
    double MaxCount() const;
    void DrawPurchase(double gain, double price, double required);
    void DrawExp();
    void CreditExp(double e);  // experience already multiplied by ExpMult
    void LookUpHubs();
    void LoadAndReplay();
};

// The tap-damage row: starts at level 1, raises GameHelper.HeroDamage.
class UpButtonHelper : public UpgradeRow {
public:
    UpButtonHelper();
    TutorialMain* _tutorial = nullptr;
    class Toggler* _toggler = nullptr;
    void Start() override;
    std::string CountKey() const override { return "HeroUpCount"; }
    std::string ExpKey() const override { return "HeroExp"; }
    static void Describe(TypeBuilder<UpButtonHelper>& t);

protected:
    BuyToggle* Toggle() const override;
    void RedrawMax() override;
    void AfterPurchase() override;
};

// One item row; its number comes from the object name "UpButtonItem N".
class UpButtonItems : public UpgradeRow {
public:
    int Number = 0;
    class TogglerItems* _togglerItems = nullptr;
    void Awake() override;
    void Start() override;
    std::string CountKey() const override;
    std::string ExpKey() const override;
    static void Describe(TypeBuilder<UpButtonItems>& t);

protected:
    BuyToggle* Toggle() const override;
    void RedrawMax() override;
};

}  // namespace td
