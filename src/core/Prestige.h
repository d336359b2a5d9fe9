#pragma once
// Prestige: from stage 90 the run restarts at stage 1 for souls.
#include "engine/Engine.h"

namespace td {

class GameHelper;
class InvHelper;
class AchivHelper;

class Prestige : public Component {
public:
    Button* PrestigeButton = nullptr;
    GameObject* PrestigeSesc = nullptr;
    Text* Desc = nullptr;
    Text* DescRewards = nullptr;
    double SoulReward = 0;

    GameHelper* _gameHelper = nullptr;
    InvHelper* _invhelper = nullptr;
    AchivHelper* _achivHelper = nullptr;

    void Start() override;
    void Update() override;
    void PrestigeActivation();
    void Confirmation();
    void Close();
    static void Describe(TypeBuilder<Prestige>& t);

    static constexpr double kMinStage = 90;

private:
    bool confirmed_ = false;  // the reload is on its way; a second confirmation does nothing
};

}  // namespace td
