#pragma once
// The in-memory side of every store: the values themselves and the rules for reading them.
// The SQLite store keeps its whole table here so that a read never touches the disk.
#include "platform/Prefs.h"

#include <string>
#include <unordered_map>
#include <variant>

namespace td {

class MirrorPrefs : public Prefs {
public:
    using Value = std::variant<int32_t, float, std::string>;

    bool HasKey(const std::string& key) const override;
    std::optional<int32_t> Int(const std::string& key) const override;
    std::optional<float> Float(const std::string& key) const override;
    std::optional<std::string> String(const std::string& key) const override;

    void SetInt(const std::string& key, int32_t v) override;
    void SetFloat(const std::string& key, float v) override;
    void SetString(const std::string& key, const std::string& v) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;

    void CommitFrame() override {}
    void Flush() override {}

protected:
    // Hooks for a backend that persists: a key was set or deleted, or everything was.
    virtual void Touched(const std::string&) {}
    virtual void Cleared() {}

    std::unordered_map<std::string, Value> values_;

private:
    void Put(const std::string& key, Value v);
};

}  // namespace td
