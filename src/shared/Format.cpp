#include "shared/Format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <type_traits>

namespace td {

namespace {

// A finite value as significant decimal digits: value = 0.d1d2d3... x 10^scale.
struct Decimal {
    char digits[24];  // no trailing zeros, NUL-terminated; empty for zero
    int count = 0;
    int scale = 0;
    bool negative = false;
};

// The value correctly rounded to `precision` significant digits.
Decimal Reduce(double value, int precision) {
    Decimal d;
    d.negative = std::signbit(value);
    d.digits[0] = '\0';
    if (value == 0) return d;

    char buf[48];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
    const char* p = buf;
    if (*p == '-') ++p;
    d.digits[d.count++] = *p++;
    if (*p == '.')
        for (++p; *p != 'e'; ++p) d.digits[d.count++] = *p;
    ++p;  // 'e'
    if (*p == '+') ++p;
    int exponent = 0;
    std::from_chars(p, res.ptr, exponent);
    d.scale = exponent + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    d.digits[d.count] = '\0';
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero on the decimal digits.
void RoundDigits(Decimal& d, int keep) {
    int i = std::clamp(keep, 0, d.count);
    if (i == keep && i < d.count && d.digits[i] >= '5') {
        while (i > 0 && d.digits[i - 1] == '9') --i;
        if (i > 0) {
            ++d.digits[i - 1];
        } else {
            ++d.scale;
            d.digits[0] = '1';
            i = 1;
        }
    } else {
        while (i > 0 && d.digits[i - 1] == '0') --i;
    }
    if (i == 0) d.scale = 0;
    d.count = i;
    d.digits[i] = '\0';
}

void AppendInt(std::string& out, long long v, int minDigits = 1) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    for (int pad = minDigits - static_cast<int>(res.ptr - buf); pad > 0; --pad) out += '0';
    out.append(buf, res.ptr);
}

// An exponent's digits start at pattern[i]: "0", "+0" or "-0".
bool ExponentFollows(std::string_view pattern, size_t i) {
    if (i < pattern.size() && pattern[i] == '0') return true;
    return i + 1 < pattern.size() && (pattern[i] == '+' || pattern[i] == '-') && pattern[i + 1] == '0';
}

// Places the digits of d into the pattern. "#" and "0" are digit places, the first "." the
// decimal point (later ones print nothing), each "%" scales by 100, "e+0"/"e-0"/"e0" (or "E")
// the exponent; any other character is copied. Integer digits beyond the places all go to the
// first place.
void Render(std::string& out, Decimal d, std::string_view pattern) {
    int digitCount = 0;
    int decimalPos = -1;
    int firstDigit = INT_MAX;
    int lastDigit = 0;
    int percents = 0;
    bool scientific = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        switch (pattern[i]) {
        case '#':
            ++digitCount;
            break;
        case '0':
            if (firstDigit == INT_MAX) firstDigit = digitCount;
            lastDigit = ++digitCount;
            break;
        case '.':
            if (decimalPos < 0) decimalPos = digitCount;
            break;
        case '%':
            ++percents;
            break;
        case 'e':
        case 'E':
            if (ExponentFollows(pattern, i + 1)) {
                scientific = true;
                ++i;
                while (i + 1 < pattern.size() && pattern[i + 1] == '0') ++i;
            }
            break;
        default:
            break;
        }
    }
    if (decimalPos < 0) decimalPos = digitCount;

    if (d.count > 0) {
        d.scale += 2 * percents;
        RoundDigits(d, scientific ? digitCount : d.scale + digitCount - decimalPos);
    } else {
        d.scale = 0;
    }
    // From here on: firstDigit = integer places from the first "0" to the point (those always
    // print), lastDigit = minus the decimal places up to the last "0" (those always print).
    firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
    lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
    int digPos = scientific ? decimalPos : std::max(d.scale, decimalPos);
    int adjust = scientific ? 0 : d.scale - decimalPos;

    if (d.negative && d.count > 0) out += '-';
    const char* dig = d.digits;
    bool pointWritten = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (adjust > 0 && (c == '#' || c == '0' || c == '.')) {
            for (; adjust > 0; --adjust, --digPos) out += *dig ? *dig++ : '0';
        }
        switch (c) {
        case '#':
        case '0': {
            char shown;
            if (adjust < 0) {
                ++adjust;
                shown = digPos <= firstDigit ? '0' : '\0';
            } else {
                shown = *dig ? *dig++ : (digPos > lastDigit ? '0' : '\0');
            }
            if (shown) out += shown;
            --digPos;
            break;
        }
        case '.':
            if (digPos != 0 || pointWritten) break;
            if (lastDigit < 0 || (decimalPos < digitCount && *dig)) {
                out += '.';
                pointWritten = true;
            }
            break;
        case 'e':
        case 'E': {
            size_t j = i + 1;
            if (scientific && ExponentFollows(pattern, j)) {
                const bool plus = pattern[j] == '+';
                if (pattern[j] != '0') ++j;
                int minDigits = 0;
                for (; j < pattern.size() && pattern[j] == '0'; ++j) ++minDigits;
                int exponent = d.count == 0 ? 0 : d.scale - decimalPos;
                out += c;
                if (exponent < 0) {
                    out += '-';
                    exponent = -exponent;
                } else if (plus) {
                    out += '+';
                }
                AppendInt(out, exponent, std::min(minDigits, 10));
                scientific = false;
            } else {
                // A second exponent, or an "e" that is just a letter: copied as it stands.
                out += c;
                if (ExponentFollows(pattern, j)) {
                    if (pattern[j] != '0') out += pattern[j++];
                    for (; j < pattern.size() && pattern[j] == '0'; ++j) out += '0';
                }
            }
            i = j - 1;
            break;
        }
        default:
            out += c;
            break;
        }
    }
}

void AppendPattern(std::string& out, double value, int precision, std::string_view pattern) {
    if (std::isnan(value)) {
        out += "NaN";
    } else if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
    } else {
        Render(out, Reduce(value, precision), pattern);
    }
}

template <class T>
constexpr int kPrecision = std::is_same_v<T, float> ? 7 : 15;

// The ladder forms. A text is label + prefix + number + words, where the number comes from the
// pattern of the highest rung the raw value reaches. The words are appended, never parsed.
enum class Zero {
    None,           // no special case: the base pattern shows the value
    Exact,          // exactly 0 shows zeroText
    BelowOne,       // anything below 1 shows zeroText
    ExactOrFloat,   // 0 for doubles (souls), below 1 for 32-bit amounts (city resources)
};

struct Form {
    std::string_view name;
    std::string_view prefix;
    std::string_view base;      // pattern below the first rung
    std::string_view rung;      // pattern of the divided number before the rung letter
    std::string_view rungTail;  // pattern after the rung letter
    int rungs;                  // how many of K, M, B, T, q apply
    bool top;                   // the undivided value in "0.##e+0" from 1e18
    bool dropRemainder;         // rung numbers lose their fraction before formatting
    std::string_view words;
    bool wordsOnTop;            // the words also follow the top rung
    Zero zero;
    std::string_view zeroText;  // shown after the prefix in the zero case
};

constexpr Form kForms[] = {
    {"whole", "", "#", "#.##", "", 5, true, false, "", true, Zero::None, ""},
    {"one-decimal", "", "#.#", "#.##", "", 5, true, false, "", true, Zero::None, ""},
    {"tap-damage", "", "#", "#.##", "", 5, true, false, " Tap Damage", false, Zero::None, ""},
    {"health", "", "#", "#.##", "", 5, true, false, " HP", false, Zero::None, ""},
    {"damage-gain", "+", "#.#", "#.##", "", 5, true, false, " DMG", true, Zero::None, ""},
    {"base-damage", "+", "#.#", "#.##", "", 5, true, false, " Base DMG", true, Zero::None, ""},
    {"offer", " +", "#.##", "#.##", "", 5, true, false, "", true, Zero::None, ""},
    {"offline-gold", " +", "#", "#.##", "", 5, true, false, "", true, Zero::BelowOne, "0"},
    {"to-thousands", "", "#.#", "#.##", "", 1, false, false, "", true, Zero::None, ""},
    {"offline-exp", " +", "#", "#.##", "", 1, false, false, "", true, Zero::BelowOne, "0"},
    {"millions-spaced", " ", "#", "#.##", "", 2, false, false, "", true, Zero::ExactOrFloat, "0"},
    {"millions", "", "#", "#.##", "", 2, false, false, "", true, Zero::Exact, "0"},
    {"millions-2", "", "#.##", "#.##", "", 2, false, false, "", true, Zero::None, ""},
    {"progress", "", "0", "#.##", "", 2, false, true, "", true, Zero::None, ""},
    {"percent", "", "#.#%", "#.#", "%", 2, false, false, "", true, Zero::Exact, "0%"},
};
static_assert(std::size(kForms) == static_cast<size_t>(Ladder::Percent) + 1);

constexpr char kRungLetters[] = {'K', 'M', 'B', 'T', 'q'};
constexpr std::string_view kTopPattern = "0.##e+0";

template <class T>
constexpr T kRungDivisors[] = {T(1e3), T(1e6), T(1e9), T(1e12), T(1e15)};
template <class T>
constexpr T kTopThreshold = T(1e18);

// Full rung patterns, "#.##K" ... per form, built once from the table.
using RungPatterns = std::array<std::array<std::string, std::size(kRungLetters)>, std::size(kForms)>;
const RungPatterns& AllRungPatterns() {
    static const RungPatterns patterns = [] {
        RungPatterns p;
        for (size_t f = 0; f < std::size(kForms); ++f)
            for (size_t r = 0; r < std::size(kRungLetters); ++r)
                p[f][r] = std::string(kForms[f].rung) + kRungLetters[r] + std::string(kForms[f].rungTail);
        return p;
    }();
    return patterns;
}

template <class T>
bool IsZeroCase(Zero rule, T value) {
    switch (rule) {
    case Zero::None: return false;
    case Zero::Exact: return value == 0;
    case Zero::BelowOne: return value < 1;
    case Zero::ExactOrFloat: return std::is_same_v<T, float> ? value < 1 : value == 0;
    }
    return false;
}

template <class T>
std::string FormatIn(Ladder which, T value, std::string_view label) {
    const size_t index = static_cast<size_t>(which);
    const Form& form = kForms[index];
    std::string out;
    out.reserve(label.size() + 24);
    out += label;
    out += form.prefix;
    if (IsZeroCase(form.zero, value)) {
        out += form.zeroText;
        return out;
    }
    if (form.top && value >= kTopThreshold<T>) {
        AppendPattern(out, value, kPrecision<T>, kTopPattern);
        if (form.wordsOnTop) out += form.words;
        return out;
    }
    int rung = form.rungs - 1;
    while (rung >= 0 && !(value >= kRungDivisors<T>[rung])) --rung;
    if (rung < 0) {
        AppendPattern(out, value, kPrecision<T>, form.base);
    } else {
        T shown = value / kRungDivisors<T>[rung];
        if (form.dropRemainder) shown = std::trunc(shown);
        AppendPattern(out, shown, kPrecision<T>, AllRungPatterns()[index][rung]);
    }
    out += form.words;
    return out;
}

template <class T>
std::string ShortestIn(T value) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

}  // namespace

std::string Pattern(double value, std::string_view pattern) {
    std::string out;
    AppendPattern(out, value, kPrecision<double>, pattern);
    return out;
}

std::string Pattern(float value, std::string_view pattern) {
    std::string out;
    AppendPattern(out, value, kPrecision<float>, pattern);
    return out;
}

std::string Format(Ladder form, double value, std::string_view label) { return FormatIn(form, value, label); }

std::string Format(Ladder form, float value, std::string_view label) { return FormatIn(form, value, label); }

std::optional<Ladder> LadderByName(std::string_view name) {
    for (size_t i = 0; i < std::size(kForms); ++i)
        if (kForms[i].name == name) return static_cast<Ladder>(i);
    return std::nullopt;
}

std::string GeneralText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0) return "0";
    const Decimal d = Reduce(value, kPrecision<double>);
    std::string out;
    if (d.negative) out += '-';
    const int exponent = d.scale - 1;
    if (exponent >= 15 || exponent < -4) {
        out += d.digits[0];
        if (d.count > 1) {
            out += '.';
            out.append(d.digits + 1, d.count - 1);
        }
        out += exponent < 0 ? "E-" : "E+";
        AppendInt(out, std::abs(exponent), 2);
    } else if (d.scale <= 0) {
        out += "0.";
        out.append(-d.scale, '0');
        out.append(d.digits, d.count);
    } else if (d.scale >= d.count) {
        out.append(d.digits, d.count);
        out.append(d.scale - d.count, '0');
    } else {
        out.append(d.digits, d.scale);
        out += '.';
        out.append(d.digits + d.scale, d.count - d.scale);
    }
    return out;
}

std::optional<double> ParseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string ShortestText(double value) { return ShortestIn(value); }

std::string ShortestText(float value) { return ShortestIn(value); }

}  // namespace td
