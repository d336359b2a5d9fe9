#pragma once
// The world's private state, shared by the engine's own sources (World.cpp, Input.cpp, ...).
#include "engine/Input.h"
#include "engine/Media.h"
#include "engine/Physics.h"
#include "engine/World.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace td {

struct SceneDef;

struct World::Impl {
    InputState input;
    Physics2D physics;
    std::unique_ptr<AudioSystem> audio = std::make_unique<AudioSystem>();

    // Objects own their memory here until the end of the frame they were destroyed in.
    std::vector<std::unique_ptr<GameObject>> owned;
    uint64_t nextSerial = 1;

    struct Routine {
        RoutineId id = 0;
        Component* owner = nullptr;
        double due = 0;
        double period = -1;        // < 0: runs once
        uint64_t frameAdded = 0;   // a routine never runs in the pass that scheduled it
        std::function<void()> fn;
        bool cancelled = false;
    };
    std::vector<Routine> routines;
    RoutineId nextRoutine = 1;

    std::vector<Component*> pendingStart;
    std::vector<std::pair<double, GameObject*>> delayedDestroy;
    double fixedAccumulator = 0;

    // Scenes.
    std::string activeScene;
    int activeIndex = -1;
    std::vector<std::string> buildList;
    bool buildListRead = false;
    std::vector<std::shared_ptr<const SceneDef>> loadedDefs;  // keeps templates alive
};

}  // namespace td
