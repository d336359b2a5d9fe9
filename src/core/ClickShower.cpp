/*
 * Shows a damage number that drifts upward. Awake finds the parts and remembers the rect's
 * starting place. DamageShower resets the position, sets the text and starts the motion that
 * Update carries on each frame.
 */
#include "core/ClickShower.h"

#include "shared/Format.h"

namespace td {

void ClickShower::Awake() {
    text_ = gameObject().GetComponentInChildren<Text>(true);
    anim_ = gameObject().GetComponent<Animator>();
    rect_ = gameObject().GetComponent<RectTransform>();
    if (rect_) home_ = rect_->rect;
}

void ClickShower::DamageShower(double amount) {
    gameObject().localPosition = {0, 0, 0};
    // Without this a repeated popup would start where the last one had drifted to.
    if (rect_) rect_->rect = home_;
    if (text_) text_->SetText(Format(Ladder::Whole, amount));
    randomVector = {0, 1};
    if (anim_) anim_->SetTrigger("Show");
    move = true;
}

void ClickShower::Update() {
    if (!move) return;
    const float dt = deltaTime();
    gameObject().Translate({randomVector.x * dt, randomVector.y * dt, 0});
    if (rect_) {
        rect_->rect.x += randomVector.x * dt * PixelsPerUnit;
        // Subtracted because a smaller rect y is higher up, opposite to the object's own y.
        rect_->rect.y -= randomVector.y * dt * PixelsPerUnit;
    }
}

void ClickShower::Describe(TypeBuilder<ClickShower>& t) {
    t.field("move", &ClickShower::move)
        .field("randomVector", &ClickShower::randomVector)
        .field("PixelsPerUnit", &ClickShower::PixelsPerUnit)
        .method("DamageShower", &ClickShower::DamageShower);
}

TD_REGISTER(ClickShower);

}  // namespace td
