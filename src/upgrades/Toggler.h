#pragma once
// The buy toggles: x1, x10, x100 or max levels per press. Toggler serves the tap-damage row,
// TogglerItems the 30 item rows.
#include "engine/Engine.h"

#include <array>
#include <vector>

namespace td {

class GameHelper;
class UpgradeRow;
class UpButtonHelper;
class UpButtonItems;

class BuyToggle : public Component {
public:
    enum class ToggleState { x1 = 0, x10 = 1, x100 = 2, max = 3 };

    GameHelper* _gameHelper = nullptr;
    GameObject* TogglerPanel = nullptr;
    Text* CurrentState = nullptr;
    int ToggleCount = 1;  // 1, 10, 100, or 11 for max
    int GoldTrans = 0;

    void OnClick();
    void x1Click();
    void x10Click();
    void x100Click();
    void maxClick();
    void SetToggleState(ToggleState state);
    void PseudoButtonRaznicaTransitionFromGold();

    template <class T> static void DescribeToggle(TypeBuilder<T>& t);

protected:
    virtual std::vector<UpgradeRow*> Rows() const = 0;
    void Choose(ToggleState state);  // a choice of the panel: set it, close the panel
    void ResetToX1();                // every scene start begins in x1
    void CheckRows() const;          // the rows' prices and periods are usable, or SceneError
    void ShowX1();
    void ShowPreview();
};

class Toggler : public BuyToggle {
public:
    UpButtonHelper* _upButtonHelper = nullptr;
    void Start() override;
    static void Describe(TypeBuilder<Toggler>& t);

protected:
    std::vector<UpgradeRow*> Rows() const override;
};

class TogglerItems : public BuyToggle {
public:
    std::array<UpButtonItems*, 30> _upButtonItems{};
    void Start() override;
    void ButtonRaznicaShowerx1Transition();
    void PseudoButtonRaznicaTransition();
    static void Describe(TypeBuilder<TogglerItems>& t);

protected:
    std::vector<UpgradeRow*> Rows() const override;
};

}  // namespace td
