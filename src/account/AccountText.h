#pragma once
// Small text rules shared by the account operations: trimming, case-blind matching of
// service messages, lengths in 16-bit text units, and bounded log excerpts.
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace carrom::account_text {

inline bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

inline std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

inline char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Whether `text` contains `word`, ignoring ASCII case.
inline bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
    if (word.empty()) return true;
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < word.size() && Lower(text[i + k]) == Lower(word[k])) ++k;
        if (k == word.size()) return true;
    }
    return false;
}

// Length of UTF-8 text in UTF-16 units: characters beyond the basic plane count twice.
inline size_t Utf16Length(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        n += (c >= 0xF0) ? 2 : 1;
    }
    return n;
}

// Response bodies go into log lines cut to this many bytes.
inline constexpr size_t MaxLoggedBody = 512;

inline std::string_view ForLog(std::string_view body) {
    if (body.size() <= MaxLoggedBody) return body;
    size_t cut = MaxLoggedBody;
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;  // keep characters whole
    return body.substr(0, cut);
}

}  // namespace carrom::account_text
