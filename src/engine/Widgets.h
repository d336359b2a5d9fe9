#pragma once
// UI widgets. Widget state is logic state: it exists and behaves the same headless.
// Every widget is a component; a UI object carries a RectTransform (its "rect" in scene
// data) and lives below an object carrying a Canvas.
#include "engine/Object.h"
#include "engine/Event.h"
#include "engine/Registry.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace td {

// Component::enabled is the canvas's drawing switch: a disabled canvas draws nothing and
// takes no input, while its objects stay active and keep running.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    bool overrideSorting = false;  // a nested canvas with its own sorting draws at its own order
    static void Describe(TypeBuilder<Canvas>& t);
};

class RectTransform : public Component {
public:
    Rect rect;  // relative to the parent's rect (canvas units, origin top-left)
    Rect ScreenRect() const;  // absolute, composed through the parents' rects
    static void Describe(TypeBuilder<RectTransform>& t);
};

class Text : public Component {
public:
    std::string text;
    float fontSize = 36;
    Color color{0, 0, 0, 1};
    std::string alignment = "center";  // "left", "center", "right"
    // Bumped on every change of text; the renderer re-renders only when it moves.
    uint64_t version() const { return version_; }
    void SetText(std::string t) {
        if (t != text) { text = std::move(t); ++version_; }
    }
    static void Describe(TypeBuilder<Text>& t);

private:
    uint64_t version_ = 0;
};

class Image : public Component {
public:
    std::string sprite;  // "Res/1Wood" -> assets/sprites/Res/1Wood.svg or .png; empty: plain colour
    float fillAmount = 1;  // 0..1, horizontal fill from the left
    Color color;
    bool raycastTarget = false;  // true: blocks presses under it
    static void Describe(TypeBuilder<Image>& t);
};

class Button : public Component {
public:
    bool interactable = true;
    Event<> onClick;
    // As a finger would: does nothing unless the object is active and the button interactable.
    // Returns whether it fired.
    bool Click();
    static void Describe(TypeBuilder<Button>& t);
};

class Toggle : public Component {
public:
    bool interactable = true;
    bool isOn = false;
    Event<bool> onValueChanged;
    // Fires onValueChanged only when the value changes; also from code.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn = on; }
    static void Describe(TypeBuilder<Toggle>& t);
};

class Slider : public Component {
public:
    bool interactable = true;
    float minValue = 0, maxValue = 1;
    Event<float> onValueChanged;
    // Always within [minValue, maxValue], also when scene data or code set the range or the
    // value out of order.
    float value() const;
    void SetValue(float v);  // clamped to [minValue, maxValue]; fires on a change
    // Sets the value from a canvas x within the slider's rect (left end minValue).
    void SetValueFromPointer(float canvasX);
    void Awake() override;  // brings a scene value into the range, silently
    static void Describe(TypeBuilder<Slider>& t);  // "value" sets the value as it stands

private:
    float value_ = 0;
};

class InputField : public Component {
public:
    bool interactable = true;
    std::string text;
    int characterLimit = 0;  // 0: none
    Event<> onEndEdit;
    void SetText(std::string t);  // cut to the limit, then onEndEdit
    static void Describe(TypeBuilder<InputField>& t);
};

// The scroll area's content is its first child with a rect; the area's own rect is the
// viewport. Scrolling moves the content up by the part of it below the viewport
// (RectTransform::ScreenRect includes that shift), and presses outside the viewport do not
// reach the content.
class ScrollRect : public Component {
public:
    bool vertical = true;
    float verticalPosition = 1;  // 1 top, 0 bottom
    GameObject* content() const;
    float ContentShift() const;  // canvas units the content is moved up by
    // A finger dragging over the area. DragTo scrolls once the finger has moved far enough
    // to be a drag rather than a press, and then returns true.
    void BeginDrag(int pointer, float y);
    bool DragTo(int pointer, float y);
    void EndDrag(int pointer);
    static constexpr float kDragThreshold = 20;
    static void Describe(TypeBuilder<ScrollRect>& t);

private:
    int dragPointer_ = -1;
    float dragStartY_ = 0, dragLastY_ = 0;
    bool dragging_ = false;
};

// Active in the hierarchy and under no disabled canvas: what a player can see and press.
bool WidgetShown(const GameObject& obj);
// The object a press at this canvas point reaches (the topmost widget by canvas order), or null.
GameObject* WidgetAt(const World& world, Vec2 canvasPos);
// The widget on obj that reacts to a press (Button, Toggle, Slider, InputField), or null.
Component* PressTarget(const GameObject& obj);
// Whether that widget is interactable.
bool Interactable(const Component& widget);

}  // namespace td
