#pragma once
// Key/value preferences store: the game's only save.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace td {

// Int, Float and String values under flat keys. A read of a key that holds another type,
// or a Float that is not finite, behaves as if the key were missing.
class Prefs {
public:
    virtual ~Prefs() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    virtual std::optional<int32_t> Int(const std::string& key) const = 0;
    virtual std::optional<float> Float(const std::string& key) const = 0;
    virtual std::optional<std::string> String(const std::string& key) const = 0;

    int32_t GetInt(const std::string& key, int32_t def = 0) const { return Int(key).value_or(def); }
    float GetFloat(const std::string& key, float def = 0) const { return Float(key).value_or(def); }
    std::string GetString(const std::string& key, const std::string& def = {}) const {
        return String(key).value_or(def);
    }

    virtual void SetInt(const std::string& key, int32_t v) = 0;
    virtual void SetFloat(const std::string& key, float v) = 0;
    virtual void SetString(const std::string& key, const std::string& v) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;

    // Called by the engine at the end of every frame: what the frame wrote becomes durable
    // as one unit. Does nothing when the frame wrote nothing.
    virtual void CommitFrame() = 0;
    // Commits at once (quit, going to the background).
    virtual void Flush() = 0;
};

class Log;

std::unique_ptr<Prefs> MakeMemoryPrefs();
// Opens (creating when missing) the SQLite store at path. A file that is not a readable
// database is moved aside as "<path>.damaged-<time>" and an empty store is started; log gets
// one line about it. When no file can be used at all the store keeps its values in memory.
std::unique_ptr<Prefs> MakeSqlitePrefs(const std::string& path, Log* log = nullptr);
// The store file in the user's data folder ($XDG_DATA_HOME/tapdelve or the platform's).
std::string DefaultStorePath();

}  // namespace td
