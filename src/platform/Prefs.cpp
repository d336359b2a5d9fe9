/*
 * Keeps preferences in a hash map of typed values and works out where the store file lives by
 * default. Each change updates the map first and then calls a hook, so a derived store that looks
 * at the map from the hook or later finds the new state. The typed reads give an empty optional
 * for a wrong type as well as for a missing key.
 */
#include "platform/MirrorPrefs.h"

#include <cmath>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace td {

// Looks at the key alone, so it can be true where a typed read returns nothing.
bool MirrorPrefs::HasKey(const std::string& key) const { return values_.count(key) != 0; }

std::optional<int32_t> MirrorPrefs::Int(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return std::nullopt;
}

std::optional<float> MirrorPrefs::Float(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (auto* v = std::get_if<float>(&it->second); v && std::isfinite(*v)) return *v;
    return std::nullopt;
}

std::optional<std::string> MirrorPrefs::String(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::nullopt;
}

void MirrorPrefs::Put(const std::string& key, Value v) {
    // Replaces the type along with the value: after SetInt then SetString on one key, Int finds
    // nothing.
    values_.insert_or_assign(key, std::move(v));
    Touched(key);
}

void MirrorPrefs::SetInt(const std::string& key, int32_t v) { Put(key, v); }
void MirrorPrefs::SetFloat(const std::string& key, float v) { Put(key, v); }
void MirrorPrefs::SetString(const std::string& key, const std::string& v) { Put(key, v); }

void MirrorPrefs::DeleteKey(const std::string& key) {
    values_.erase(key);
    // Called even when the key was absent from the map.
    Touched(key);
}

void MirrorPrefs::DeleteAll() {
    values_.clear();
    Cleared();
}

std::unique_ptr<Prefs> MakeMemoryPrefs() { return std::make_unique<MirrorPrefs>(); }

std::string DefaultStorePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules say a relative value is to be ignored.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tapdelve/tapdelve.db";
    std::string home;
    // An empty HOME counts as unset and leads to the user's password entry.
    if (const char* h = std::getenv("HOME"); h && h[0]) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    // With no home folder the name is relative, so the file lands in the working directory.
    if (home.empty()) return "tapdelve.db";
    return home + "/.local/share/tapdelve/tapdelve.db";
}

}  // namespace td
