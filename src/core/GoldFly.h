#pragma once
// The coin that flies from a killed monster to the gold counter; it carries no amount.
#include "engine/Engine.h"

namespace td {

class GameHelper;

class GoldFly : public Component {
public:
    GameHelper* _gameHelper = nullptr;
    float Speed = 5;
    float ArriveDistance = 0.1f;

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<GoldFly>& t);
};

}  // namespace td
