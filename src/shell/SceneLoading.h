#pragma once
// Loaders: a panel carrying one starts loading its scene when the panel is first shown and
// shows the progress as a fill and a percent text. One design, three kinds.
#include "engine/Engine.h"

#include <memory>

namespace td {

class AchivHelper;

class SceneLoading : public Component {
public:
    int sceneID = 0;  // build index of the scene to load
    Image* loadingImg = nullptr;
    Text* progressText = nullptr;

    void Awake() override;
    void AsyncLoad();
    // Fill and percent text for a load progress that runs to 0.9.
    void ShowProgress(float progress);

    template <class T> static void DescribeLoader(TypeBuilder<T>& t);
    static void Describe(TypeBuilder<SceneLoading>& t);

protected:
    // What a kind does just before its load starts.
    virtual void BeforeLoad() {}

private:
    std::shared_ptr<SceneLoadOp> op_;
    RoutineId routine_ = 0;
};

// Leaves the battle scene: writes the achievement counters first.
class LoadMenu : public SceneLoading {
public:
    AchivHelper* _achivHelper = nullptr;
    static void Describe(TypeBuilder<LoadMenu>& t);

protected:
    void BeforeLoad() override;
};

// Leaves the flapping mini-game.
class SkybopBack : public SceneLoading {
public:
    static void Describe(TypeBuilder<SkybopBack>& t);
};

// A button's way to show a loading panel (the loader starts with its panel).
class LoaderButton : public Component {
public:
    GameObject* Panel = nullptr;
    void Open();
    static void Describe(TypeBuilder<LoaderButton>& t);
};

}  // namespace td
