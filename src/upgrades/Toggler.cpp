/*
 * Lets the player choose how many levels one press of an upgrade row buys, and redraws the rows to
 * match. A choice goes through Choose to SetToggleState, which stores ToggleCount and then asks
 * each row from Rows() to redraw; the rows read ToggleCount back through Mode(). Each Start resets
 * the toggle to x1, gathers its rows and then checks them, so a row with unusable settings ends
 * start-up with a SceneError.
 */
#include "upgrades/Toggler.h"

#include "core/GameHelper.h"
#include "upgrades/UpgradeRow.h"

namespace td {

namespace {
// The count becomes ToggleCount and the text its label. The 11 is a marker, not an amount: rows
// compare Mode() with it to buy or preview as many levels as the gold allows.
struct StateRow {
    int count;
    const char* text;
};
// Indexed by ToggleState.
constexpr StateRow kStates[] = {{1, "x1"}, {10, "x10"}, {100, "x100"}, {11, "max"}};
}  // namespace

void BuyToggle::OnClick() {
    if (TogglerPanel) TogglerPanel->SetActive(true);
}

void BuyToggle::x1Click() { Choose(ToggleState::x1); }
void BuyToggle::x10Click() { Choose(ToggleState::x10); }
void BuyToggle::x100Click() { Choose(ToggleState::x100); }
void BuyToggle::maxClick() { Choose(ToggleState::max); }

void BuyToggle::Choose(ToggleState state) {
    SetToggleState(state);
    if (TogglerPanel) TogglerPanel->SetActive(false);
}

void BuyToggle::SetToggleState(ToggleState state) {
    const int i = static_cast<int>(state);
    if (i < 0 || i > 3) return;
    // Must come before the redraw, since the rows choose their view by ToggleCount.
    ToggleCount = kStates[i].count;
    if (state == ToggleState::x1)
        ShowX1();
    else
        ShowPreview();
    if (CurrentState) CurrentState->SetText(kStates[i].text);
}

void BuyToggle::ShowX1() {
    for (UpgradeRow* row : Rows())
        if (row) row->ButtonRaznicaShowerx1();
}

void BuyToggle::ShowPreview() {
    for (UpgradeRow* row : Rows())
        if (row) row->PseudoButtonRaznica();
}

// In max mode the first row to preview clears GoldTrans, and later rows take the ordinary max
// path; having more gold than their price, they reach the same PreviewOf(MaxCount()) call.
void BuyToggle::PseudoButtonRaznicaTransitionFromGold() {
    GoldTrans = 1;
    if (!_gameHelper) return;
    for (UpgradeRow* row : Rows())
        if (row && _gameHelper->PlayerGold > row->ButtonPrice) row->PseudoButtonRaznica();
}

void BuyToggle::CheckRows() const {
    for (UpgradeRow* row : Rows()) {
        if (!row) continue;
        const std::string fault = row->ConfigFault();
        if (!fault.empty()) throw SceneError("scene " + world().ActiveScene() + ": object " + row->gameObject().name() + ": " + fault);
    }
}

void BuyToggle::ResetToX1() {
    _gameHelper = FindSingle<GameHelper>();
    ToggleCount = 1;
    if (CurrentState) CurrentState->SetText("x1");
}

template <class T> void BuyToggle::DescribeToggle(TypeBuilder<T>& t) {
    t.field("TogglerPanel", &BuyToggle::TogglerPanel)
        .field("CurrentState", &BuyToggle::CurrentState)
        .field("ToggleCount", &BuyToggle::ToggleCount)
        .field("GoldTrans", &BuyToggle::GoldTrans)
        .method("OnClick", &BuyToggle::OnClick)
        .method("x1Click", &BuyToggle::x1Click)
        .method("x10Click", &BuyToggle::x10Click)
        .method("x100Click", &BuyToggle::x100Click)
        .method("maxClick", &BuyToggle::maxClick)
        .method("PseudoButtonRaznicaTransitionFromGold", &BuyToggle::PseudoButtonRaznicaTransitionFromGold);
}

// --- the tap-damage row's toggle

void Toggler::Start() {
    ResetToX1();
    _upButtonHelper = FindSingle<UpButtonHelper>();
    CheckRows();
}

std::vector<UpgradeRow*> Toggler::Rows() const { return {_upButtonHelper}; }

void Toggler::Describe(TypeBuilder<Toggler>& t) { DescribeToggle(t); }

// --- the item rows' toggle

void TogglerItems::Start() {
    ResetToX1();
    // Row n goes to slot n - 1, so "UpButtonItem 7" lands in slot 6. A missing object leaves a
    // null slot, which the loops over Rows() skip.
    for (int n = 1; n <= 30; ++n) {
        GameObject* row = world().Find("UpButtonItem " + std::to_string(n));
        _upButtonItems[n - 1] = row ? row->GetComponent<UpButtonItems>() : nullptr;
    }
    CheckRows();
}

std::vector<UpgradeRow*> TogglerItems::Rows() const {
    return std::vector<UpgradeRow*>(_upButtonItems.begin(), _upButtonItems.end());
}

void TogglerItems::ButtonRaznicaShowerx1Transition() { ShowX1(); }
void TogglerItems::PseudoButtonRaznicaTransition() { ShowPreview(); }

void TogglerItems::Describe(TypeBuilder<TogglerItems>& t) {
    DescribeToggle(t);
    t.method("ButtonRaznicaShowerx1Transition", &TogglerItems::ButtonRaznicaShowerx1Transition)
        .method("PseudoButtonRaznicaTransition", &TogglerItems::PseudoButtonRaznicaTransition);
}

TD_REGISTER(Toggler);
TD_REGISTER(TogglerItems);

}  // namespace td
