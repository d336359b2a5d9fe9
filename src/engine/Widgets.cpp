/*
 * Gives the UI components their behaviour: where a rect lands on the canvas, whether a widget is
 * shown, how values change and raise events, and how a drag scrolls content. The value setters
 * store the new value before they invoke their event, so a listener already reads the new state.
 * Scrolling moves no rect: DragTo changes verticalPosition, ContentShift turns that into canvas
 * units, and ScreenRect subtracts them for whatever lies under the content. The Describe functions
 * bind names to members, and RegisterEngineTypes enters the types in the registry in which
 * InvokeBinding looks up its target's type.
 */
#include "engine/Widgets.h"

#include "engine/Media.h"
#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

namespace td {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.field("enabled", &Component::enabled)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("overrideSorting", &Canvas::overrideSorting);
}

// Adds up the offsets of the ancestors; width and height stay the object's own. A rect at (10, 20)
// in a parent at (100, 50) gives (110, 70). Ancestors without a RectTransform add nothing.
Rect RectTransform::ScreenRect() const {
    Rect r = rect;
    const GameObject* child = &gameObject();
    for (GameObject* p = child->parent(); p; child = p, p = p->parent()) {
        if (auto* pr = p->GetComponent<RectTransform>()) {
            r.x += pr->rect.x;
            r.y += pr->rect.y;
        }
        // child is the object one level below p on the way up, so only the content's subtree
        // scrolls, not its siblings. y grows downwards: a shift of 300 lifts a row from 400 to
        // 100.
        if (auto* sr = p->GetComponent<ScrollRect>(); sr && sr->content() == child) r.y -= sr->ContentShift();
    }
    return r;
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) { t.field("rect", &RectTransform::rect); }

void Text::Describe(TypeBuilder<Text>& t) {
    t.field("enabled", &Component::enabled)
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment);
}

void Image::Describe(TypeBuilder<Image>& t) {
    t.field("enabled", &Component::enabled)
        .field("sprite", &Image::sprite)
        .field("fillAmount", &Image::fillAmount)
        .field("color", &Image::color)
        .field("raycastTarget", &Image::raycastTarget);
}

bool WidgetShown(const GameObject& obj) {
    if (obj.destroyed() || !obj.activeInHierarchy()) return false;
    // The walk starts at the object itself, so a disabled Canvas hides its own object as well as
    // everything below it.
    for (const GameObject* o = &obj; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>(); c && !c->enabled) return false;
    return true;
}

bool Button::Click() {
    if (!enabled || !interactable || !WidgetShown(gameObject())) return false;
    onClick.Invoke();
    return true;
}

void Button::Describe(TypeBuilder<Button>& t) {
    t.field("enabled", &Component::enabled)
        .field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .method("Click", &Button::Click);
}

void Toggle::SetIsOn(bool on) {
    // Setting the current value again raises no event, so a listener may write the same state back
    // without recursing.
    if (on == isOn) return;
    isOn = on;
    onValueChanged.Invoke(on);
}

// isOn is bound to the member itself, so a value written through the field raises no event;
// SetIsOn does.
void Toggle::Describe(TypeBuilder<Toggle>& t) {
    t.field("enabled", &Component::enabled)
        .field("interactable", &Toggle::interactable)
        .field("isOn", &Toggle::isOn)
        .field("onValueChanged", &Toggle::onValueChanged)
        .method("SetIsOn", &Toggle::SetIsOn);
}

namespace {
// Within the slider's range, also when its ends were set the wrong way round.
float InRange(const Slider& s, float v) {
    // std::clamp is undefined when its low bound exceeds the high one, hence min and max. With
    // ends 10 and 0, a value of 12 becomes 10.
    return std::clamp(v, std::min(s.minValue, s.maxValue), std::max(s.minValue, s.maxValue));
}
}  // namespace

// Clamped on each read, because minValue and maxValue can change after value_ was stored.
float Slider::value() const { return InRange(*this, value_); }

void Slider::SetValue(float v) {
    // NaN would pass through the clamp and compare unequal to value_, so it would be stored.
    if (std::isnan(v)) return;
    v = InRange(*this, v);
    // Compared after clamping: at 10 with a maximum of 10, asking for 15 raises no event.
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

// The "value" field writes value_ directly, past SetValue; this brings it into range without
// raising onValueChanged.
void Slider::Awake() { value_ = value(); }

void Slider::SetValueFromPointer(float canvasX) {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->ScreenRect();
    // A rect without width would divide by zero, so it counts as the left end. With x 100 and
    // width 200, a pointer at 150 gives 0.25, which is 2.5 on a range of 0 to 10.
    float f = r.w > 0 ? std::clamp((canvasX - r.x) / r.w, 0.0f, 1.0f) : 0.0f;
    SetValue(minValue + (maxValue - minValue) * f);
}

void Slider::Describe(TypeBuilder<Slider>& t) {
    t.field("enabled", &Component::enabled)
        .field("interactable", &Slider::interactable)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value_)
        .field("onValueChanged", &Slider::onValueChanged)
        .method("SetValue", &Slider::SetValue);
}

// A characterLimit of zero or less means no limit. onEndEdit is raised even when the text stays
// the same.
void InputField::SetText(std::string t) {
    if (characterLimit > 0) {
        // Counted in characters, so a cut never splits a UTF-8 sequence.
        int chars = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts each sequence
            // once, at its lead byte.
            if ((static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) continue;
            // Compares the count before this character, so the cut falls at the start of the first
            // one too many: with limit 3, "abcd" stops at i = 3 and keeps "abc".
            if (chars++ == characterLimit) {
                t.resize(i);
                break;
            }
        }
    }
    text = std::move(t);
    onEndEdit.Invoke();
}

void InputField::Describe(TypeBuilder<InputField>& t) {
    t.field("enabled", &Component::enabled)
        .field("interactable", &InputField::interactable)
        .field("text", &InputField::text)
        .field("characterLimit", &InputField::characterLimit)
        .field("onEndEdit", &InputField::onEndEdit);
}

// The first living child with a RectTransform is the content, even when inactive; later children
// do not scroll. Child order therefore matters.
GameObject* ScrollRect::content() const {
    for (GameObject* ch : gameObject().children())
        if (!ch->destroyed() && ch->GetComponent<RectTransform>()) return ch;
    return nullptr;
}

namespace {
// Canvas units of content that do not fit in the viewport.
float Overflow(const ScrollRect& s) {
    GameObject* c = s.content();
    auto* view = s.gameObject().GetComponent<RectTransform>();
    if (!c || !view) return 0;
    // Content 900 high in a view of 600 gives 300; content that fits gives 0 and cannot scroll.
    return std::max(0.0f, c->GetComponent<RectTransform>()->rect.h - view->rect.h);
}
}  // namespace

// Position 1 is the top (no shift) and 0 the bottom (the full overflow). With an overflow of 300,
// position 0.25 shifts by 225.
float ScrollRect::ContentShift() const {
    return (1 - std::clamp(verticalPosition, 0.0f, 1.0f)) * Overflow(*this);
}

// A new press takes the drag over from an earlier pointer and has to pass the threshold afresh.
void ScrollRect::BeginDrag(int pointer, float y) {
    dragPointer_ = pointer;
    dragStartY_ = dragLastY_ = y;
    dragging_ = false;
}

// Returns true once the press has become a scroll, even when the content fits and nothing moves.
// With an overflow of 300, moving down by 30 adds 0.1 to verticalPosition.
bool ScrollRect::DragTo(int pointer, float y) {
    if (pointer != dragPointer_ || !vertical || !enabled) return false;
    // Until the threshold is passed dragLastY_ stays at the start, so the first accepted move
    // covers the whole distance. After that, small moves count too.
    if (!dragging_ && std::abs(y - dragStartY_) < kDragThreshold) return false;
    dragging_ = true;
    // A finger moving down pulls the content down, towards its top.
    if (float over = Overflow(*this); over > 0)
        verticalPosition = std::clamp(verticalPosition + (y - dragLastY_) / over, 0.0f, 1.0f);
    // Updated even when the position was clamped, so the content follows at once when the finger
    // turns back at an end.
    dragLastY_ = y;
    return true;
}

void ScrollRect::EndDrag(int pointer) {
    if (pointer == dragPointer_) dragPointer_ = -1;
}

void ScrollRect::Describe(TypeBuilder<ScrollRect>& t) {
    t.field("enabled", &Component::enabled)
        .field("vertical", &ScrollRect::vertical)
        .field("verticalPosition", &ScrollRect::verticalPosition);
}

// Component order decides when an object has several such widgets. A widget that is not
// interactable is still returned; Interactable answers that separately.
Component* PressTarget(const GameObject& obj) {
    for (auto& c : obj.components()) {
        Component* w = c.get();
        if (w->enabled && (dynamic_cast<Button*>(w) || dynamic_cast<Toggle*>(w) ||
                           dynamic_cast<Slider*>(w) || dynamic_cast<InputField*>(w)))
            return w;
    }
    return nullptr;
}

bool Interactable(const Component& w) {
    if (auto* b = dynamic_cast<const Button*>(&w)) return b->interactable;
    if (auto* t = dynamic_cast<const Toggle*>(&w)) return t->interactable;
    if (auto* s = dynamic_cast<const Slider*>(&w)) return s->interactable;
    if (auto* f = dynamic_cast<const InputField*>(&w)) return f->interactable;
    return false;
}

// Does nothing, without an error, when the target is gone or inactive, or when the type, method or
// component is not found.
void InvokeBinding(const Binding& b, std::span<const double> passed) {
    if (!b.target || b.target->destroyed() || !b.target->activeInHierarchy()) return;
    const TypeInfo* info = TypeRegistry::Get().Find(b.type);
    if (!info) return;
    const MethodInfo* m = info->Method(b.method);
    if (!m) return;
    for (auto& c : b.target->components()) {
        Component& comp = *c;
        if (comp.type() == info || std::type_index(typeid(comp)) == info->cpp) {
            m->call(comp, passed);
            // Only the first matching component is called. Leaving right away also means the loop
            // does not touch the component list again after the call, which may have changed it.
            return;
        }
    }
}

// Scene data names component types by these strings, so renaming one breaks the scenes that use
// it.
void RegisterEngineTypes(TypeRegistry& r) {
    RegisterType<Canvas>(r, "Canvas");
    RegisterType<RectTransform>(r, "RectTransform");
    RegisterType<Text>(r, "Text");
    RegisterType<Image>(r, "Image");
    RegisterType<Button>(r, "Button");
    RegisterType<Toggle>(r, "Toggle");
    RegisterType<Slider>(r, "Slider");
    RegisterType<InputField>(r, "InputField");
    RegisterType<ScrollRect>(r, "ScrollRect");
    RegisterType<SpriteRenderer>(r, "SpriteRenderer");
    RegisterType<Animator>(r, "Animator");
    RegisterType<AudioSource>(r, "AudioSource");
    RegisterType<Camera>(r, "Camera");
    RegisterType<Rigidbody2D>(r, "Rigidbody2D");
    RegisterType<BoxCollider2D>(r, "BoxCollider2D");
    RegisterType<CircleCollider2D>(r, "CircleCollider2D");
}

}  // namespace td
