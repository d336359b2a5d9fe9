#pragma once
// Small behaviours the engine demo scene (tests/data/scenes/engine_demo.json) is built from.
#include "engine/Engine.h"

#include <string>

namespace demo {

// The scene's board: counts presses, taps, routine ticks and trigger contacts and shows them.
class DemoBoard : public td::Component {
public:
    td::Text* Counter = nullptr;
    td::Text* TapLabel = nullptr;
    td::Text* TickLabel = nullptr;
    td::Text* TriggerLabel = nullptr;
    td::Image* Level = nullptr;
    td::GameObject* Check = nullptr;
    double TickSeconds = 0.25;

    int Presses = 0, Taps = 0, Ticks = 0, Triggers = 0;
    bool Flag = false;
    float LevelValue = 0;
    std::string LastTrigger;

    void Start() override;
    void Press();
    void SetLevel(float v);
    void SetFlag(bool on);
    void Tapped();
    void Touched(const std::string& tag);
    static void Describe(td::TypeBuilder<DemoBoard>& t);
};

// The tappable world sprite.
class DemoTarget : public td::Component {
public:
    void OnTap(const td::Pointer&) override;
    static void Describe(td::TypeBuilder<DemoTarget>&) {}
};

// A falling body that reports the sensors it enters.
class DemoProbe : public td::Component {
public:
    void OnTriggerEnter2D(td::Collider2D& other) override;
    static void Describe(td::TypeBuilder<DemoProbe>&) {}
};

}  // namespace demo
