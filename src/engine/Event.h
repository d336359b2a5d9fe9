#pragma once
// Widget events: bindings written in scene data plus listeners added at run time.
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace td {

class GameObject;

// A scene-bound call: METHOD of the TYPE component on target (scene data: "Type.Method").
struct Binding {
    GameObject* target = nullptr;
    std::string type, method;
    std::vector<double> args;  // fixed arguments; a toggle or slider passes its value instead
};

// Scene-bound bindings plus listeners added at run time.
template <class... Args> class Event {
public:
    std::vector<Binding> bindings;
    void AddListener(std::function<void(Args...)> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    // Bindings first (in scene order), then listeners (in the order added).
    void Invoke(Args... args);
    size_t ListenerCount() const { return listeners_.size(); }

private:
    std::vector<std::function<void(Args...)>> listeners_;
};
// Runs one binding through the type registry (defined in Widgets.cpp).
void InvokeBinding(const Binding& b, std::span<const double> passed);

template <class... Args> void Event<Args...>::Invoke(Args... args) {
    const double passed[] = {0.0, static_cast<double>(args)...};
    for (const Binding& b : bindings)
        InvokeBinding(b, b.args.empty() ? std::span<const double>(passed + 1, sizeof...(Args))
                                        : std::span<const double>(b.args));
    auto copy = listeners_;
    for (auto& fn : copy) fn(args...);
}

}  // namespace td
