#pragma once
// Text lookup from a CSV table with one column per language.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace td {

class Localization {
public:
    // Parses CSV text: header "Key,English,Russian,Japanese,Korean" (quoted fields allowed).
    // Returns false with a message in error on malformed text, keeping the table it had.
    bool LoadCsv(const std::string& text, std::string* error = nullptr);
    bool LoadFile(const std::string& path, std::string* error = nullptr);

    void SetLanguage(const std::string& language);  // "English", "Russian", "Japanese", "Korean"
    const std::string& Language() const { return language_; }
    // The current language's text; falls back to English, then to the key itself. An empty
    // cell counts as missing. An unknown language reads English.
    const std::string& Get(const std::string& key) const;

private:
    std::vector<std::string> languages_;
    std::unordered_map<std::string, std::vector<std::string>> rows_;
    std::string language_ = "English";
    int column_ = 0;
    int english_ = 0;
    mutable std::unordered_set<std::string> missing_;
};

}  // namespace td
