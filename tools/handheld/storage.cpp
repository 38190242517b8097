/*
 * Carries out a scenario's registry and file steps on the Storage it is given, and checks what
 * that Storage holds. An Apply hands its step on and turns a refusal into a message; a Check reads
 * the state back and, where contents matter, compares them as UTF-8 text. Registry values pass
 * through SameValue and Shown, file bytes through FileText before they are searched. An empty
 * string means success, and no state is kept between calls.
 */
#include "tools/handheld/storage.h"

#include <span>

#include "platform/probe/storage_probe.h"
#include "platform/probe/trace.h"
#include "tools/handheld/tokens.h"

namespace handheld {

namespace {

constexpr uint32_t kSz = 1, kExpandSz = 2, kDword = 4, kMultiSz = 7;

std::string Utf8(const std::u16string& s) {
    return ce::Utf16ToUtf8(s);
}

// Bytes pair up low byte first and an odd last byte is dropped: 41 00 42 gives "A". Terminating
// zeros stay in, so Shown has to cut them.
std::u16string FromBytes(const std::vector<uint8_t>& data) {
    std::u16string s;
    for (size_t i = 0; i + 1 < data.size(); i += 2) s += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    return s;
}

// A value as `expect registry` compares it: numbers in decimal, texts as they are (the
// strings of a multi-string joined by '|'), bytes as "01,a0,ff".
std::string Shown(const ce::probe::RegistryValue& v) {
    if (v.type == kDword && v.data.size() == 4) {
        // The top byte is widened first, since as a promoted int its shift could reach the sign
        // bit. 01 02 00 00 gives 1 + 512 = 513.
        uint32_t n = v.data[0] | v.data[1] << 8 | v.data[2] << 16 | static_cast<uint32_t>(v.data[3]) << 24;
        return std::to_string(n);
    }
    if (v.type == kSz || v.type == kExpandSz) {
        std::u16string s = FromBytes(v.data);
        return Utf8(s.substr(0, s.find(u'\0')));
    }
    if (v.type == kMultiSz) {
        std::u16string s = FromBytes(v.data), out;
        size_t start = 0;
        // An empty string ends the list: for a, 0, b, 0, 0 start goes from 0 to 2 to 4, where the
        // zero stops it at "a|b".
        while (start < s.size() && s[start] != u'\0') {
            size_t end = s.find(u'\0', start);
            if (end == std::u16string::npos) end = s.size();
            if (!out.empty()) out += u'|';
            out += s.substr(start, end - start);
            start = end + 1;
        }
        return Utf8(out);
    }
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (uint8_t b : v.data) {
        if (!out.empty()) out += ',';
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// A DWORD's expected text is parsed first, so 0x10 matches 16, and -1 wraps to 4294967295 and
// matches ff ff ff ff. Other types must equal the shown text exactly.
bool SameValue(const ce::probe::RegistryValue& v, const std::string& expected) {
    if (v.type == kDword) {
        int64_t n = 0;
        return ParseInteger(expected, INT32_MIN, UINT32_MAX, &n) &&
               Shown(v) == std::to_string(static_cast<uint32_t>(n));
    }
    return Shown(v) == expected;
}

size_t Occurrences(const std::string& text, const std::string& what) {
    // An empty text would be found at the same place forever, as the search advances by its
    // length. Matches do not overlap: "aa" occurs once in "aaa".
    if (what.empty()) return 0;
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace

std::string FileText(const std::string& bytes) {
    bool bom =
        bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE;
    size_t zeros = 0;
    for (size_t i = 1; i < bytes.size(); i += 2) zeros += bytes[i] == '\0';
    // Without a mark, the size must be even and at least 4, and over half of the high bytes zero.
    // "a", 0, "b", 0 has two zeros, and 4 > 2 makes it wide; with one zero, 2 > 2 fails and the
    // bytes stay as they are.
    bool wide = bom || (bytes.size() >= 4 && bytes.size() % 2 == 0 && zeros * 2 > bytes.size() / 2);
    if (!wide) return bytes;
    std::u16string s;
    for (size_t i = bom ? 2 : 0; i + 1 < bytes.size(); i += 2)
        s += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    return Utf8(s);
}

std::string Apply(const step::RegImport& s, ce::probe::Storage& storage) {
    return storage.ImportReg(s.text, s.file.string());
}

std::string Apply(const step::RegSet& s, ce::probe::Storage& storage) {
    std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(s.data.data()), s.data.size());
    if (!storage.SetValue(s.key, s.name, s.type, data))
        return "cannot write the value (is the key path well formed?)";
    return "";
}

std::string Apply(const step::RegDelete& s, ce::probe::Storage& storage) {
    // No name at all deletes the whole key; a name that is present but empty still goes to
    // DeleteValue.
    if (s.name ? !storage.DeleteValue(s.key, *s.name) : !storage.DeleteKey(s.key))
        return s.name ? "no such value" : "no such key";
    return "";
}

std::string Apply(const step::FilePut& s, ce::probe::Storage& storage) {
    if (!storage.PutFile(s.devicePath, s.data)) return "cannot write " + Utf8(s.devicePath);
    return "";
}

std::string Apply(const step::FileRemove& s, ce::probe::Storage& storage) {
    if (!storage.Exists(s.devicePath)) return "no such file: " + Utf8(s.devicePath);
    if (!storage.Remove(s.devicePath)) return "cannot remove " + Utf8(s.devicePath);
    return "";
}

std::string Check(const step::ExpectRegistry& e, ce::probe::Storage& storage) {
    auto value = storage.Value(e.key, e.name);
    std::string name = e.name.empty() ? "@" : Utf8(e.name);
    // Without an expected text the step demands that the value is absent.
    if (!e.equals) return value ? "the value is there: " + name + " = " + Shown(*value) : "";
    if (!value) return "no value " + name + " under " + Utf8(e.key);
    if (!SameValue(*value, *e.equals)) return "the value is " + Shown(*value) + ", not " + *e.equals;
    return "";
}

std::string Check(const step::ExpectFile& e, ce::probe::Storage& storage) {
    using Kind = step::ExpectFile::Kind;
    auto bytes = storage.ReadFile(e.devicePath);
    std::string path = Utf8(e.devicePath);
    if (e.kind == Kind::Missing) return bytes ? path + " exists" : "";
    if (!bytes) return path + " does not exist";
    if (e.kind == Kind::Exists) return "";
    std::string text = FileText(*bytes);
    if (e.kind == Kind::Contains) {
        size_t n = Occurrences(text, e.text);
        // A given count must match exactly, so 0 demands that the text does not occur; without
        // one, a single occurrence is enough.
        if (e.count && n != static_cast<size_t>(*e.count))
            return path + " holds \"" + e.text + "\" " + std::to_string(n) + " times, not " +
                   std::to_string(*e.count);
        if (!e.count && n == 0) return path + " does not hold \"" + e.text + "\"";
        return "";
    }
    // The remaining kind needs its pattern set. A match anywhere in the text will do, and e.text
    // only serves the message.
    if (!std::regex_search(text, *e.pattern)) return path + " has no match for /" + e.text + "/";
    return "";
}

}  // namespace handheld
