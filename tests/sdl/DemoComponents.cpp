/*
 * Counts what happens in the demo scene and shows each count in a widget. Press, SetLevel and
 * SetFlag are exposed by name through Describe, while DemoTarget and DemoProbe look the board up
 * in the world and call Tapped and Touched directly. Handlers store the new value first and then
 * update the widget if one is bound, so the counts stay right on a board without labels.
 */
#include "DemoComponents.h"

#include "shared/Format.h"

namespace demo {

// Ticks counts calls of the repeating routine, not elapsed time. The lambda captures this, so it
// must not outlive the board.
void DemoBoard::Start() {
    Repeat(TickSeconds, TickSeconds, [this] {
        ++Ticks;
        if (TickLabel) TickLabel->SetText("ticks " + td::Pattern(static_cast<double>(Ticks), "0"));
    });
}

void DemoBoard::Press() {
    ++Presses;
    if (Counter) Counter->SetText(td::Pattern(static_cast<double>(Presses), "0"));
}

void DemoBoard::SetLevel(float v) {
    LevelValue = v;
    if (Level) Level->fillAmount = v;
}

void DemoBoard::SetFlag(bool on) {
    Flag = on;
    if (Check) Check->SetActive(on);
}

void DemoBoard::Tapped() {
    ++Taps;
    if (TapLabel) TapLabel->SetText("taps " + td::Pattern(static_cast<double>(Taps), "0"));
}

void DemoBoard::Touched(const std::string& tag) {
    ++Triggers;
    LastTrigger = tag;
    if (TriggerLabel) TriggerLabel->SetText("entered " + tag);
}

void DemoBoard::Describe(td::TypeBuilder<DemoBoard>& t) {
    // Flag, LevelValue and LastTrigger are not registered here; C++ code reads them from the board
    // directly.
    t.field("Counter", &DemoBoard::Counter)
        .field("TapLabel", &DemoBoard::TapLabel)
        .field("TickLabel", &DemoBoard::TickLabel)
        .field("TriggerLabel", &DemoBoard::TriggerLabel)
        .field("Level", &DemoBoard::Level)
        .field("Check", &DemoBoard::Check)
        .field("TickSeconds", &DemoBoard::TickSeconds)
        .field("Presses", &DemoBoard::Presses)
        .field("Taps", &DemoBoard::Taps)
        .field("Ticks", &DemoBoard::Ticks)
        .field("Triggers", &DemoBoard::Triggers)
        .method("Press", &DemoBoard::Press)
        .method("SetLevel", &DemoBoard::SetLevel)
        .method("SetFlag", &DemoBoard::SetFlag);
}

void DemoTarget::OnTap(const td::Pointer&) {
    // The animator and the board are looked up separately, so a tap still counts on a target that
    // has no animator.
    if (auto* an = gameObject().GetComponent<td::Animator>()) an->SetTrigger("Hit");
    if (auto* board = FindSingle<DemoBoard>()) board->Tapped();
}

void DemoProbe::OnTriggerEnter2D(td::Collider2D& other) {
    if (auto* board = FindSingle<DemoBoard>()) board->Touched(other.gameObject().tag);
}

TD_REGISTER(DemoBoard);
TD_REGISTER(DemoTarget);
TD_REGISTER(DemoProbe);

}  // namespace demo
