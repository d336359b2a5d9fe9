#pragma once
// The inventory screen: one text per city resource, its localized label and amount.
#include "engine/Engine.h"

#include <array>
#include <string>

namespace td {

class InvHelper;

class InvMenuHelper : public Component {
public:
    InvHelper* _invhelper = nullptr;
    Text* OreText = nullptr;
    Text* WoodText = nullptr;
    Text* IronText = nullptr;
    Text* SpiritOreText = nullptr;
    Text* MercuryText = nullptr;
    Text* SulfurText = nullptr;
    Text* MindStoneText = nullptr;
    Text* PowerStoneText = nullptr;
    Text* ZorbiEssenceText = nullptr;

    void Start() override;
    void Update() override;

    // How a row shows its amount.
    enum class AmountForm { Ladder, AlwaysZero, Whole };
    // The text of one row for an amount ("Ore: 1.23K"), the label already localized.
    static std::string RowText(const std::string& label, AmountForm form, float amount);

    static void Describe(TypeBuilder<InvMenuHelper>& t);
};

}  // namespace td
