/*
 * Turns a CSV table into a map from key to one text per language, and looks texts up in the
 * current language, then the fallback column, then as the key itself. LoadCsv replaces the old
 * table only after the parse and the header check succeed. A language may be chosen before or
 * after loading, because each load applies the remembered name again.
 */
#include "platform/Localization.h"

#include <fstream>
#include <iterator>

namespace td {
namespace {

// Splits CSV text into rows of fields: commas separate, a quoted field may hold commas, line
// breaks and doubled quotes; CRLF line ends read as LF.
bool ParseCsv(const std::string& text, std::vector<std::vector<std::string>>& rows, std::string* error) {
    size_t i = 0, n = text.size();
    // A UTF-8 byte order mark would otherwise become part of the first header cell, which must
    // equal "Key".
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    int line = 1;
    auto fail = [&](const std::string& what) {
        if (error) *error = "line " + std::to_string(line) + ": " + what;
        return false;
    };
    std::vector<std::string> row;
    std::string field;
    // Tells a blank line, which is dropped, from a row with one field. A quoted empty field sets
    // it, so a line holding only "" is kept.
    bool rowHasText = false;
    auto endRow = [&] {
        row.push_back(std::move(field));
        field.clear();
        if (rowHasText || row.size() > 1) rows.push_back(std::move(row));
        row.clear();
        rowHasText = false;
    };
    while (i < n) {
        char c = text[i];
        // A quote opens a quoted field only at the field's start; in 5" it is ordinary text.
        if (c == '"' && field.empty()) {
            rowHasText = true;
            // Line breaks inside the field advance line, so an unclosed quote is reported where it
            // opened.
            int startLine = line;
            ++i;
            for (;;) {
                if (i >= n) {
                    line = startLine;
                    return fail("quoted field is not closed");
                }
                char q = text[i++];
                if (q == '"') {
                    // A doubled quote stands for one: "a ""b""" reads as a "b".
                    if (i < n && text[i] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        break;
                    }
                } else if (q == '\r' && i < n && text[i] == '\n') {
                    // the LF is taken on the next turn
                } else {
                    if (q == '\n') ++line;
                    field += q;
                }
            }
            if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                return fail("text after a closing quote");
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            ++i;
        } else if (c == '\n' || c == '\r') {
            ++i;
            // CRLF is taken as one line end, so line rises once; a lone CR ends a row too.
            if (c == '\r' && i < n && text[i] == '\n') ++i;
            endRow();
            ++line;
        } else {
            rowHasText = true;
            field += c;
            ++i;
        }
    }
    // Ends a last row that has no line break. After "a," the row already holds a field, so the
    // empty one behind the comma is kept.
    if (rowHasText || !row.empty()) endRow();
    return true;
}

}  // namespace

bool Localization::LoadCsv(const std::string& text, std::string* error) {
    std::vector<std::vector<std::string>> rows;
    if (!ParseCsv(text, rows, error)) return false;
    if (rows.empty() || rows[0].empty() || rows[0][0] != "Key" || rows[0].size() < 2) {
        if (error) *error = "line 1: the header must be Key followed by one column per language";
        return false;
    }
    // The Key column is left out here and in each row below, so one index serves both languages_
    // and a row's texts.
    languages_.assign(rows[0].begin() + 1, rows[0].end());
    rows_.clear();
    for (size_t r = 1; r < rows.size(); ++r) {
        auto& row = rows[r];
        std::vector<std::string> texts(row.begin() + 1, row.end());
        // Short rows are padded with empty texts, which Get treats as untranslated; cells beyond
        // the header are dropped.
        texts.resize(languages_.size());
        // When a key occurs twice, the later row wins.
        rows_.insert_or_assign(std::move(row[0]), std::move(texts));
    }
    // Without an English column, the first language serves as the fallback.
    english_ = 0;
    for (size_t c = 0; c < languages_.size(); ++c)
        if (languages_[c] == "English") english_ = int(c);
    // Column numbers may differ in the new table, so the current name is looked up again. english_
    // must be set by now, as SetLanguage falls back to it.
    SetLanguage(language_);
    return true;
}

bool Localization::LoadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    if (LoadCsv(text, &why)) return true;
    if (error) *error = path + ": " + why;
    return false;
}

void Localization::SetLanguage(const std::string& language) {
    for (size_t c = 0; c < languages_.size(); ++c) {
        if (languages_[c] == language) {
            language_ = language;
            column_ = int(c);
            return;
        }
    }
    // Before a table is loaded the name is kept as asked and checked when one arrives.
    language_ = languages_.empty() ? language : std::string("English");
    column_ = english_;
}

const std::string& Localization::Get(const std::string& key) const {
    auto it = rows_.find(key);
    if (it != rows_.end()) {
        const auto& texts = it->second;
        // An empty cell counts as missing, so a partly translated language shows fallback text
        // instead of blanks.
        if (size_t(column_) < texts.size() && !texts[column_].empty()) return texts[column_];
        if (size_t(english_) < texts.size() && !texts[english_].empty()) return texts[english_];
    }
    // Handed out by reference, so the key is kept where the reference stays valid.
    return *missing_.insert(key).first;
}

}  // namespace td
