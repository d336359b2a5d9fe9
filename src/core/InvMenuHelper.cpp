/*
 * Fills the inventory screen from the hub: Start looks up the InvHelper once, and every Update
 * rewrites each wired text from its label and current amount. One table, kRows, ties a resource to
 * its label key, text field and number form, and both Update and Describe walk it.
 */
#include "core/InvMenuHelper.h"

#include "core/InvHelper.h"
#include "shared/Format.h"

namespace td {

namespace {

struct Row {
    Resource resource;
    const char* label;
    const char* field;
    Text* InvMenuHelper::*text;
    InvMenuHelper::AmountForm form;
};

using Form = InvMenuHelper::AmountForm;
constexpr Row kRows[] = {
    {Resource::Ore, "InvText.Ore", "OreText", &InvMenuHelper::OreText, Form::Ladder},
    {Resource::Wood, "InvText.Wood", "WoodText", &InvMenuHelper::WoodText, Form::Ladder},
    {Resource::Iron, "InvText.Iron", "IronText", &InvMenuHelper::IronText, Form::Ladder},
    {Resource::SpiritOre, "InvText.SpiritOre", "SpiritOreText", &InvMenuHelper::SpiritOreText, Form::AlwaysZero},
    {Resource::Mercury, "InvText.Mecury", "MercuryText", &InvMenuHelper::MercuryText, Form::Whole},
    {Resource::Sulfur, "InvText.Sulfur", "SulfurText", &InvMenuHelper::SulfurText, Form::Whole},
    {Resource::MindStone, "InvText.MindStone", "MindStoneText", &InvMenuHelper::MindStoneText, Form::Whole},
    {Resource::PowerStone, "InvText.PowerStone", "PowerStoneText", &InvMenuHelper::PowerStoneText, Form::Whole},
    {Resource::ZorbiEssence, "InvText.ZorbiEssence", "ZorbiEssenceText", &InvMenuHelper::ZorbiEssenceText, Form::Whole},
};

}  // namespace

std::string InvMenuHelper::RowText(const std::string& label, AmountForm form, float amount) {
    std::string shown;
    switch (form) {
    case AmountForm::Ladder: shown = Format(Ladder::Millions, amount); break;
    case AmountForm::AlwaysZero: shown = "0"; break;
    // Zero is written out here rather than left to the # pattern, which by convention drops a lone
    // zero and would leave the row without a number.
    case AmountForm::Whole: shown = amount == 0 ? std::string("0") : Pattern(amount, "#"); break;
    }
    return label + ": " + shown;
}

void InvMenuHelper::Start() { _invhelper = FindSingle<InvHelper>(); }

void InvMenuHelper::Update() {
    // Without a hub the texts keep what they last showed.
    if (!_invhelper) return;
    for (const Row& row : kRows) {
        Text* text = this->*row.text;
        // A text the scene does not set is skipped, and the other rows still update.
        if (!text) continue;
        text->SetText(RowText(services().loc.Get(row.label), row.form, _invhelper->Amount(row.resource)));
    }
}

void InvMenuHelper::Describe(TypeBuilder<InvMenuHelper>& t) {
    // Taking the names from kRows keeps the scene fields and the updated texts in step.
    for (const Row& row : kRows) t.field(row.field, row.text);
}

TD_REGISTER(InvMenuHelper);

}  // namespace td
