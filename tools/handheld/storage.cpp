#include "tools/handheld/storage.h"

#include <span>

#include "platform/filesys/object_store.h"
#include "platform/probe/trace.h"
#include "platform/registry/hive.h"
#include "platform/registry/reg_file.h"
#include "tools/handheld/tokens.h"

namespace handheld {

namespace {

constexpr uint32_t kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4, kMultiSz = 7;

std::string Utf8(const std::u16string& s) {
    return ce::Utf16ToUtf8(s);
}

std::u16string FromBytes(const std::vector<uint8_t>& data) {
    std::u16string s;
    for (size_t i = 0; i + 1 < data.size(); i += 2) s += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    return s;
}

// A value as `expect registry` compares it: numbers in decimal, texts as they are (the
// strings of a multi-string joined by '|'), bytes as "01,a0,ff".
std::string Shown(const ce::RegValue& v) {
    if (v.type == kDword && v.data.size() == 4) {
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

bool SameValue(const ce::RegValue& v, const std::string& expected) {
    if (v.type == kDword) {
        int64_t n = 0;
        return ParseInteger(expected, INT32_MIN, UINT32_MAX, &n) &&
               Shown(v) == std::to_string(static_cast<uint32_t>(n));
    }
    return Shown(v) == expected;
}

size_t Occurrences(const std::string& text, const std::string& what) {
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
    bool wide = bom || (bytes.size() >= 4 && bytes.size() % 2 == 0 && zeros * 2 > bytes.size() / 2);
    if (!wide) return bytes;
    std::u16string s;
    for (size_t i = bom ? 2 : 0; i + 1 < bytes.size(); i += 2)
        s += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    return Utf8(s);
}

std::string ApplyStorageStep(const Step& step, ce::Hive& hive, ce::ObjectStore& store) {
    switch (step.verb) {
        case Verb::RegImport: {
            auto result = ce::ImportRegText(hive, step.data, step.path.string());
            return result ? "" : result.error;
        }
        case Verb::RegSet: {
            std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(step.data.data()),
                                          step.data.size());
            if (!hive.SetValueAt(step.key, step.name, step.regType, data))
                return "cannot write the value (is the key path well formed?)";
            return "";
        }
        case Verb::RegDelete:
            if (step.hasName ? !hive.DeleteValueAt(step.key, step.name) : !hive.DeleteKeyAt(step.key))
                return step.hasName ? "no such value" : "no such key";
            return "";
        case Verb::FilePut:
            if (!store.PutFile(step.devicePath, step.data)) return "cannot write " + Utf8(step.devicePath);
            return "";
        case Verb::FileRemove:
            if (!store.Exists(step.devicePath)) return "no such file: " + Utf8(step.devicePath);
            if (!store.Remove(step.devicePath)) return "cannot remove " + Utf8(step.devicePath);
            return "";
        default:
            return "this command needs a booted device";
    }
}

std::string CheckStorage(const Step& step, ce::Hive& hive, ce::ObjectStore& store) {
    const Check& c = step.checks.front();
    if (step.verb == Verb::ExpectRegistry) {
        auto value = hive.GetValueAt(step.key, step.name);
        std::string name = step.name.empty() ? "@" : Utf8(step.name);
        if (c.what == "missing") return value ? "the value is there: " + name + " = " + Shown(*value) : "";
        if (!value) return "no value " + name + " under " + Utf8(step.key);
        if (!SameValue(*value, c.text)) return "the value is " + Shown(*value) + ", not " + c.text;
        return "";
    }
    auto bytes = store.ReadAll(step.devicePath);
    std::string path = Utf8(step.devicePath);
    if (c.what == "missing") return bytes ? path + " exists" : "";
    if (!bytes) return path + " does not exist";
    if (c.what == "exists") return "";
    std::string text = FileText(*bytes);
    if (c.what == "contains") {
        size_t n = Occurrences(text, c.text);
        if (c.count >= 0 && n != static_cast<size_t>(c.count))
            return path + " holds \"" + c.text + "\" " + std::to_string(n) + " times, not " +
                   std::to_string(c.count);
        if (c.count < 0 && n == 0) return path + " does not hold \"" + c.text + "\"";
        return "";
    }
    if (!std::regex_search(text, *c.pattern)) return path + " has no match for /" + c.text + "/";
    return "";
}

}  // namespace handheld
