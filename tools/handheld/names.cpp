/*
 * Turns the words of a scenario line into numeric codes. The lookups compare in lower case and
 * return nullopt for a word they don't know, leaving the message to the caller. Key and answer
 * words are tried as plain numbers first and then looked up in constant tables built on first use,
 * so a numeric word takes precedence over a name.
 */
#include "tools/handheld/names.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "tools/handheld/tokens.h"

namespace handheld {

namespace {

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // UTF-8 bytes give where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

const std::map<std::string, int>& Keys() {
    static const std::map<std::string, int> keys = [] {
        std::map<std::string, int> k = {
            {"back", 0x08},   {"backspace", 0x08}, {"tab", 0x09},     {"return", 0x0D}, {"enter", 0x0D},
            {"action", 0x0D}, {"shift", 0x10},     {"control", 0x11}, {"ctrl", 0x11},   {"menu", 0x12},
            {"alt", 0x12},    {"capital", 0x14},   {"escape", 0x1B},  {"esc", 0x1B},    {"space", 0x20},
            {"prior", 0x21},  {"next", 0x22},      {"end", 0x23},     {"home", 0x24},   {"left", 0x25},
            {"up", 0x26},     {"right", 0x27},     {"down", 0x28},    {"delete", 0x2E}, {"lwin", 0x5B},
            {"apps", 0x5D},   {"ttalk", 0x72},     {"tend", 0x73},    {"off", 0xDF},
        };
        // f1 gives 0x6F + 1 = 0x70 and f12 gives 0x7B.
        for (int i = 1; i <= 12; ++i) k["f" + std::to_string(i)] = 0x6F + i;
        for (int i = 1; i <= 6; ++i) k["app" + std::to_string(i)] = 0xC0 + i;  // the hardware buttons
        for (char c = 'a'; c <= 'z'; ++c) k[std::string(1, c)] = std::toupper(c);
        // Digits need the "key" prefix because KeyCode reads a bare "5" as code 5, while "key5"
        // gives the character code 0x35.
        for (char c = '0'; c <= '9'; ++c) k["key" + std::string(1, c)] = c;
        return k;
    }();
    return keys;
}

}  // namespace

std::optional<int> KeyCode(const std::string& word) {
    int64_t code = 0;
    // 0 and 255 are out of range, fall through to the names and end as nullopt.
    if (ParseInteger(word, 1, 254, &code)) return static_cast<int>(code);
    std::string name = Lower(word);
    // "VK_LEFT" is "vk_left" by now and is looked up as "left".
    if (name.rfind("vk_", 0) == 0) name = name.substr(3);
    auto it = Keys().find(name);
    if (it == Keys().end()) return std::nullopt;
    return it->second;
}

std::optional<int> MouseButtonCode(const std::string& word) {
    std::string w = Lower(word);
    if (w == "left") return 0;
    if (w == "right") return 1;
    if (w == "middle") return 2;
    return std::nullopt;
}

std::optional<int> AnswerCode(const std::string& word) {
    static const std::map<std::string, int> answers = {
        {"ok", 1}, {"cancel", 2}, {"abort", 3}, {"retry", 4}, {"ignore", 5}, {"yes", 6}, {"no", 7}};
    int64_t code = 0;
    if (ParseInteger(word, 1, 7, &code)) return static_cast<int>(code);
    std::string w = Lower(word);
    // "IDYES" loses its prefix and gives 6; a word whose rest is no answer is looked up whole.
    if (w.rfind("id", 0) == 0 && answers.count(w.substr(2))) w = w.substr(2);
    auto it = answers.find(w);
    if (it == answers.end()) return std::nullopt;
    return it->second;
}

std::optional<int> RadioModeCode(const std::string& word) {
    std::string w = Lower(word);
    if (w == "off") return 0;
    if (w == "on" || w == "connectable") return 1;
    if (w == "discoverable") return 2;
    return std::nullopt;
}

const char* KeyNamesHelp() {
    return "left right up down return (enter, action) escape space tab back shift control menu\n"
           "    home end prior next delete f1..f12 app1..app6 (the hardware buttons) ttalk tend off\n"
           "    (the power key) a..z key0..key9, or a code (13, 0x0D)";
}

}  // namespace handheld
