/*
 * Starts an asynchronous scene load as soon as the component awakes, then polls it with a
 * repeating routine that updates the fill image and percent text until the load is done.
 * Subclasses hook in through BeforeLoad, which runs ahead of the load request.
 */
#include "shell/SceneLoading.h"

#include "rewards/AchivHelper.h"
#include "shared/Format.h"

namespace td {

void SceneLoading::Awake() { AsyncLoad(); }

void SceneLoading::AsyncLoad() {
    BeforeLoad();
    op_ = world().LoadSceneAsync(sceneID);
    ShowProgress(op_->progress);
    routine_ = Repeat(0, 0, [this] {
        if (!op_ || op_->isDone) {
            CancelRoutine(routine_);
            return;
        }
        ShowProgress(op_->progress);
    });
}

void SceneLoading::ShowProgress(float progress) {
    float fill = progress / 0.9f;
    if (loadingImg) loadingImg->fillAmount = fill;
    // The percent sign is added outside the pattern, where it would scale by 100 again: progress
    // 0.45 gives fill 0.5 and the text 50%.
    if (progressText) progressText->SetText(Pattern(fill * 100.0f, "0") + "%");
}

void LoadMenu::BeforeLoad() {
    _achivHelper = FindSingle<AchivHelper>();
    if (_achivHelper) _achivHelper->SaveAchiv();
}

void LoaderButton::Open() {
    if (Panel) Panel->SetActive(true);
}

void LoaderButton::Describe(TypeBuilder<LoaderButton>& t) {
    t.field("Panel", &LoaderButton::Panel).method("Open", &LoaderButton::Open);
}

// The members belong to the base class, so each kind registers them under its own type T through
// this one template.
template <class T> void SceneLoading::DescribeLoader(TypeBuilder<T>& t) {
    t.field("sceneID", &SceneLoading::sceneID)
        .field("loadingImg", &SceneLoading::loadingImg)
        .field("progressText", &SceneLoading::progressText)
        .method("AsyncLoad", &SceneLoading::AsyncLoad);
}

void SceneLoading::Describe(TypeBuilder<SceneLoading>& t) { DescribeLoader(t); }
void LoadMenu::Describe(TypeBuilder<LoadMenu>& t) { DescribeLoader(t); }
void SkybopBack::Describe(TypeBuilder<SkybopBack>& t) { DescribeLoader(t); }

TD_REGISTER(SceneLoading);
TD_REGISTER(LoadMenu);
TD_REGISTER(SkybopBack);
TD_REGISTER(LoaderButton);

}  // namespace td
