/*
 * Turns .reg text into changes on a hive, and writes a hive subtree out as such text. Import
 * decodes the bytes to UTF-8, lets Parser build a list of RegOp entries, then replays the list in
 * order inside one hive transaction, so parsing is finished before the hive is touched. Value
 * entries carry no key of their own: they go to the key that the latest key line created or
 * opened. Export walks down to the requested key by stored names, then prints keys and values,
 * choosing each value's form by its type and bytes.
 */
#include "platform/registry/reg_file.h"

#include <cstring>
#include <optional>
#include <unordered_set>
#include <stdexcept>
#include <vector>

#include "ce/registry.h"
#include "platform/registry/hive.h"
#include "platform/registry/text_codec.h"

namespace ce {
namespace {

constexpr std::string_view kHeader4 = "REGEDIT4";
// Export writes this form; import takes either, comparing the trimmed line exactly, case included.
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";

// One change the file asks for, checked before anything is applied.
struct RegOp {
    // The key kinds use root and path. The value kinds leave root null and apply to the key that
    // the preceding kCreateKey made current.
    enum Kind { kCreateKey, kDeleteKey, kSetValue, kDeleteValue } kind;
    const RegRoot* root = nullptr;
    std::u16string path;  // below the root
    // Empty for the default value, which a file writes as @; a quoted empty name ends up the same.
    std::u16string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// A refused line: its number and what was wrong with it.
struct ParseError {
    // Counted from 1; for a value continued over several lines, the line where it began.
    size_t line;
    std::string message;
};

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}
// Also drops the '\r' of a CRLF line end, which splitting at '\n' leaves behind.
std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}
std::string_view Trim(std::string_view s) {
    return TrimLeft(TrimRight(s));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Refuses empty text, a non-hex character or more than maxDigits digits. Callers pass at most 8,
// so the result fits 32 bits: "1f" gives 1 * 16 + 15 = 31.
std::optional<uint32_t> ParseHex(std::string_view s, size_t maxDigits) {
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    uint32_t v = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
}

std::vector<uint8_t> Utf16Bytes(std::u16string_view s) {
    std::vector<uint8_t> out(s.size() * 2);
    if (!s.empty()) std::memcpy(out.data(), s.data(), out.size());
    return out;
}

// Text of a .reg file as UTF-8 lines; a UTF-16LE file (as the editor writes version 5) is converted.
std::optional<std::string> DecodeText(std::string_view text) {
    // Compared as unsigned because plain char may be signed, and 0xFF would then never match.
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
        static_cast<unsigned char>(text[1]) == 0xFE) {
        text.remove_prefix(2);
        // An odd byte count cannot be UTF-16. UTF-8 is not checked here but line by line in Parse,
        // where the error can name the line.
        if (text.size() % 2) return std::nullopt;
        std::u16string wide(text.size() / 2, u'\0');
        std::memcpy(wide.data(), text.data(), text.size());
        return regtext::ToUtf8(wide);
    }
    // A mark left in place would become part of the header line and make its comparison fail.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return std::string(text);
}

class Parser {
public:
    // The lines are views of `text`, which must outlive the parser. Trailing blanks are cut here,
    // so a continuation backslash followed by spaces still ends its line.
    explicit Parser(std::string_view text) {
        size_t start = 0;
        // With `<=` the part after the last newline is a line too: "a\n" gives "a" and an empty
        // line.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            lines_.push_back(TrimRight(text.substr(start, end - start)));
            start = end + 1;
        }
    }

    // The changes of the whole text, or the first refused line.
    std::optional<ParseError> Parse(std::vector<RegOp>& ops) {
        // Blank lines may come before the header, but a comment there is refused as a wrong
        // header.
        size_t i = 0;
        while (i < lines_.size() && Trim(lines_[i]).empty()) ++i;
        std::string_view header = i < lines_.size() ? Trim(lines_[i]) : std::string_view();
        if (header == kHeader4) {
            narrow_ = true;
        } else if (header != kHeader5) {
            return ParseError{i + 1,
                              "expected a \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\" header"};
        }
        // The continuation loop below moves `i` as well, so joined lines are not read a second
        // time.
        for (++i; i < lines_.size(); ++i) {
            size_t lineNumber = i + 1;
            std::string logical(TrimLeft(lines_[i]));
            // Comments are dropped before the UTF-8 check, so one in another encoding does not
            // stop the import.
            if (logical.empty() || logical[0] == ';') continue;
            if (logical[0] == '"' || logical[0] == '@') {
                // Long data continues on the next line after a trailing backslash.
                while (!logical.empty() && logical.back() == '\\' && i + 1 < lines_.size()) {
                    // "hex:01,\" followed by "  02" becomes "hex:01,02". A backslash on the very
                    // last line stays and is left to the value parser.
                    logical.pop_back();
                    logical += TrimLeft(lines_[++i]);
                }
            }
            // Checked once for the whole joined line, so the functions below can dereference
            // FromUtf8 on its pieces without a test: they cut at ASCII characters, which cannot
            // split a UTF-8 sequence.
            if (!regtext::FromUtf8(logical)) return ParseError{lineNumber, "the line is not UTF-8 text"};
            std::optional<std::string> error =
                logical[0] == '[' ? ParseKeyLine(logical, ops)
                : (logical[0] == '"' || logical[0] == '@')
                    ? ParseValueLine(logical, ops)
                    : std::optional<std::string>("expected a [key] line, a value line or a comment");
            if (error) return ParseError{lineNumber, *error};
        }
        return std::nullopt;
    }

private:
    // "[-HKLM\Software\X]" yields kDeleteKey with root HKLM and path "Software\X"; without the '-'
    // it yields kCreateKey and allows value lines after it.
    std::optional<std::string> ParseKeyLine(std::string_view line, std::vector<RegOp>& ops) {
        line = Trim(line);
        // The line is known to start with '[', so passing this test also proves the two characters
        // that the substr below relies on.
        if (line.back() != ']') return "expected ']' at the end of the key line";
        std::string_view inner = line.substr(1, line.size() - 2);
        bool remove = !inner.empty() && inner.front() == '-';
        if (remove) inner.remove_prefix(1);
        std::u16string path = *regtext::FromUtf8(inner);
        size_t slash = path.find(u'\\');
        std::u16string rootName = path.substr(0, slash);
        const RegRoot* root = FindRegRootByName(rootName);
        if (!root) return "unknown root key \"" + regtext::ToUtf8(rootName) + "\"";
        std::u16string rest = slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
        // One trailing backslash is allowed; a second leaves an empty last part, which the loop
        // refuses.
        if (!rest.empty() && rest.back() == u'\\') rest.pop_back();
        if (!rest.empty()) {
            size_t start = 0;
            // Each part is checked here so that a bad name is reported with its line, before the
            // hive is asked for anything.
            while (true) {
                size_t end = rest.find(u'\\', start);
                size_t len = (end == std::u16string::npos ? rest.size() : end) - start;
                if (len == 0) return std::string("empty key name in the path");
                if (len > kMaxRegName) return std::string("key name longer than 255 characters");
                if (end == std::u16string::npos) break;
                start = end + 1;
            }
        }
        // Comes after the trailing backslash is removed, so "[-HKLM\]" is caught too.
        if (remove && rest.empty()) return std::string("a root key cannot be deleted");
        ops.push_back(RegOp{remove ? RegOp::kDeleteKey : RegOp::kCreateKey, root, rest, {}, 0, {}});
        // Value lines are accepted only while inKey_ is set; afterDelete_ just picks the message
        // when it is not.
        inKey_ = !remove;
        afterDelete_ = remove;
        return std::nullopt;
    }

    // Reads a quoted string at `pos` (just after its opening quote) with the \\ and \" escapes.
    static std::optional<std::string> Quoted(std::string_view line, size_t& pos, std::string& out) {
        // On success no error is returned, `out` has the unescaped text and `pos` is just past the
        // closing quote. Running out of characters, even right after a backslash, counts as
        // unterminated.
        while (pos < line.size()) {
            char c = line[pos++];
            if (c == '"') return std::nullopt;
            if (c == '\\') {
                if (pos >= line.size()) break;
                char e = line[pos++];
                if (e != '\\' && e != '"')
                    return std::string("unknown escape \\") + e + " (only \\\\ and \\\" are known)";
                out += e;
            } else {
                out += c;
            }
        }
        return std::string("unterminated string");
    }

    // Reads the name, the '=' and one data form, and appends the op only when all of it parsed.
    std::optional<std::string> ParseValueLine(std::string_view line, std::vector<RegOp>& ops) {
        if (!inKey_)
            return afterDelete_ ? "value line under a deleted key" : "value line before any [key] line";
        RegOp op{RegOp::kSetValue, nullptr, {}, {}, 0, {}};
        // Just past the '@' or the opening quote; for '@' the name stays empty.
        size_t pos = 1;
        if (line[0] == '"') {
            std::string name;
            if (auto error = Quoted(line, pos, name))
                return *error == "unterminated string" ? "unterminated value name" : *error;
            op.name = *regtext::FromUtf8(name);
            if (op.name.size() > kMaxRegName) return std::string("value name longer than 255 characters");
        }
        std::string_view rest = TrimLeft(line.substr(pos));
        if (rest.empty() || rest.front() != '=') return std::string("expected '=' after value name");
        rest = Trim(rest.substr(1));
        if (rest == "-") {
            op.kind = RegOp::kDeleteValue;
        } else if (!rest.empty() && rest.front() == '"') {
            std::string text;
            size_t at = 1;
            if (auto error = Quoted(rest, at, text)) return error;
            // Only blanks may follow the closing quote; even a comment there refuses the line.
            if (!Trim(rest.substr(at)).empty()) return std::string("unexpected text after the string");
            std::u16string wide = *regtext::FromUtf8(text);
            wide.push_back(u'\0');  // the editor stores strings with their terminator
            op.type = REG_SZ;
            op.data = Utf16Bytes(wide);
        } else if (rest.substr(0, 6) == "dword:") {
            // Short numbers are taken as the low digits: dword:1f is 0x0000001f.
            std::optional<uint32_t> v = ParseHex(Trim(rest.substr(6)), 8);
            if (!v) return std::string("expected 1 to 8 hexadecimal digits after dword:");
            op.type = REG_DWORD;
            op.data.resize(4);
            // Keeps the machine's byte order, and AppendValue reads it back the same way.
            std::memcpy(op.data.data(), &*v, 4);
        } else if (rest.substr(0, 3) == "hex") {
            if (auto error = ParseHexData(rest.substr(3), op)) return error;
        } else {
            return std::string("unrecognised value data (expected \"text\", dword:, hex:, hex(n): or -)");
        }
        ops.push_back(std::move(op));
        return std::nullopt;
    }

    // `rest` follows "hex": either ":bytes" or "(type):bytes".
    std::optional<std::string> ParseHexData(std::string_view rest, RegOp& op) {
        // Holds for plain "hex:" and is replaced when a type in parentheses follows. That number
        // is hexadecimal too: hex(a) is type 10.
        op.type = REG_BINARY;
        if (!rest.empty() && rest.front() == '(') {
            size_t close = rest.find(')');
            // For "(2):41" close is 2 and the digits are substr(1, 1), "2". Any 32-bit type is
            // accepted, known or not.
            std::optional<uint32_t> type =
                close == std::string_view::npos ? std::nullopt : ParseHex(rest.substr(1, close - 1), 8);
            if (!type) return std::string("expected a hexadecimal type in hex(...)");
            op.type = *type;
            rest.remove_prefix(close + 1);
        }
        if (rest.empty() || rest.front() != ':') return std::string("expected ':' after hex");
        rest.remove_prefix(1);
        std::vector<uint8_t> bytes;
        // A blank remainder ends the data, so "hex:" alone gives an empty value and a comma after
        // the last byte is accepted. An empty place between two commas is refused as a bad byte.
        while (!Trim(rest).empty()) {
            size_t comma = rest.find(',');
            std::string_view token = Trim(rest.substr(0, comma));
            std::optional<uint32_t> byte = ParseHex(token, 2);
            if (!byte) return "expected a hexadecimal byte, found \"" + std::string(token) + "\"";
            bytes.push_back(static_cast<uint8_t>(*byte));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        // In the narrow form, expandable and multi-strings are narrow bytes; the hive keeps UTF-16.
        if (narrow_ && (op.type == REG_EXPAND_SZ || op.type == REG_MULTI_SZ)) {
            // Bytes 41 42 00 read as "AB" and its terminator, and are stored as 41 00 42 00 00 00.
            std::string narrow(bytes.begin(), bytes.end());
            std::optional<std::u16string> wide = regtext::FromUtf8(narrow);
            if (!wide) {  // not UTF-8: take the bytes as Latin-1
                wide.emplace();
                // The cast stops sign extension: byte E9 must become U+00E9, not FFE9.
                for (char c : narrow) wide->push_back(static_cast<unsigned char>(c));
            }
            bytes = Utf16Bytes(*wide);
        }
        op.data = std::move(bytes);
        return std::nullopt;
    }

    std::vector<std::string_view> lines_;
    // Set by the REGEDIT4 header; it affects only expandable and multi-strings given as hex.
    bool narrow_ = false;
    bool inKey_ = false;
    bool afterDelete_ = false;
};

// Undone by Parser::Quoted: C:\a is written C:\\a. Going byte by byte works because every byte of
// a multi-byte UTF-8 character is 0x80 or above and cannot equal a backslash or quote.
std::string EscapeQuoted(std::u16string_view s) {
    std::string out;
    for (char c : regtext::ToUtf8(s)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// A REG_SZ that the quoted form reproduces exactly: one terminator, nothing that breaks a line.
std::optional<std::u16string> PlainString(const RegValue& v) {
    // Import adds exactly one terminator to quoted text, so an odd length or a missing terminator
    // would not come back the same. Such values go out as hex.
    if (v.type != REG_SZ || v.data.size() < 2 || v.data.size() % 2) return std::nullopt;
    std::u16string s(v.data.size() / 2, u'\0');
    std::memcpy(s.data(), v.data.data(), v.data.size());
    if (s.back() != u'\0') return std::nullopt;
    // Bytes 41 00 00 00 leave "A". With two terminators one NUL remains, and the loop sends the
    // value to the hex form.
    s.pop_back();
    for (char16_t c : s)
        if (c == u'\0' || c == u'\n' || c == u'\r') return std::nullopt;
    return s;
}

// Tries the readable forms first, quoted text and then dword:, and falls back to hex bytes, which
// can carry any type and length.
void AppendValue(const RegValue& v, std::string& out) {
    std::string line = v.name.empty() ? std::string("@=") : "\"" + EscapeQuoted(v.name) + "\"=";
    if (std::optional<std::u16string> text = PlainString(v)) {
        out += line + "\"" + EscapeQuoted(*text) + "\"\n";
        return;
    }
    // A REG_DWORD of another length falls through to hex(4): and keeps its bytes.
    if (v.type == REG_DWORD && v.data.size() == 4) {
        uint32_t d;
        std::memcpy(&d, v.data.data(), 4);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += line + buf + "\n";
        return;
    }
    if (v.type == REG_BINARY) {
        line += "hex:";
    } else {
        char buf[24];
        // Also reached by REG_SZ values that PlainString turned down, written as hex(1):.
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        line += buf;
    }
    // Long data is wrapped as the editor does: a trailing backslash, the rest indented.
    for (size_t i = 0; i < v.data.size(); ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02x", v.data[i]);
        line += buf;
        // The last byte gets no comma and no wrap, so a continuation backslash always has data
        // after it.
        if (i + 1 < v.data.size()) {
            line += ',';
            // Each byte takes 3 characters, so an indented line is wrapped after 25 bytes, at 2 +
            // 75 = 77. The value's name counts towards the first line.
            if (line.size() > 76) {
                out += line + "\\\n";
                line = "  ";
            }
        }
    }
    out += line + "\n";
}

// A key is printed when it is taken off the stack, so parents come before their children. Each
// hive call sees the hive as it is at that moment.
void AppendKey(Hive& hive, Hive::KeyId key, const std::u16string& path, std::string& out) {
    // Depth first with a stack of its own, each key at most once: no hive makes it recurse.
    struct Pending {
        Hive::KeyId id;
        std::u16string path;
    };
    std::vector<Pending> stack{{key, path}};
    std::unordered_set<Hive::KeyId> seen;
    while (!stack.empty()) {
        Pending at = std::move(stack.back());
        stack.pop_back();
        if (!seen.insert(at.id).second) continue;
        out += "\n[" + regtext::ToUtf8(at.path) + "]\n";
        for (const RegValue& v : hive.Values(at.id)) AppendValue(v, out);
        std::vector<std::u16string> children = hive.SubkeyNames(at.id);
        // Pushed last to first, so the oldest child is popped next and the output keeps creation
        // order.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            Hive::KeyId id = 0;
            // A child deleted meanwhile by another thread is simply not exported.
            if (hive.Open(at.id, *child, &id) == ERROR_SUCCESS) stack.push_back({id, at.path + u"\\" + *child});
        }
    }
}

}  // namespace

RegImportResult ImportRegText(Hive& hive, std::string_view text, std::string_view sourceName) {
    RegImportResult result;
    std::optional<std::string> decoded = DecodeText(text);
    if (!decoded) {
        result.error = std::string(sourceName) + ": not UTF-8 or UTF-16 text";
        return result;
    }
    std::vector<RegOp> ops;
    // The ops own their strings and outlive this temporary parser.
    if (std::optional<ParseError> error = Parser(*decoded).Parse(ops)) {
        result.error = std::string(sourceName) + ":" + std::to_string(error->line) + ": " + error->message;
        return result;
    }
    try {
        hive.Atomically([&] {
            // Set by each kCreateKey and used by the value ops after it. The parser has refused
            // value lines before the first key or below a deleted one.
            Hive::KeyId current = 0;
            for (const RegOp& op : ops) {
                long rc = ERROR_SUCCESS;
                switch (op.kind) {
                    case RegOp::kCreateKey: {
                        bool created = false;
                        // An empty path opens the root itself, and a key that exists already just
                        // becomes current.
                        rc = hive.Create(op.root->id, op.path, u"", &current, &created);
                        ++result.keys;
                        break;
                    }
                    case RegOp::kDeleteKey:
                        rc = hive.DeleteKey(op.root->id, op.path);
                        if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;  // already gone
                        ++result.keys;
                        break;
                    case RegOp::kSetValue:
                        rc = hive.SetValue(current, op.name, op.type, op.data);
                        ++result.values;
                        break;
                    case RegOp::kDeleteValue:
                        rc = hive.DeleteValue(current, op.name);
                        // A value that is not there counts as deleted, and its line is still
                        // counted.
                        if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
                        ++result.values;
                        break;
                }
                // Throwing makes Atomically roll back; leaving the body normally would commit the
                // changes made so far.
                if (rc != ERROR_SUCCESS)
                    throw std::runtime_error("the hive refused a change (error " + std::to_string(rc) + ")");
            }
        });
    } catch (const std::exception& e) {
        // The counts rose while changes were being tried, and must not report what was rolled
        // back.
        result.keys = result.values = 0;
        result.error = std::string(sourceName) + ": nothing applied: " + e.what();
        return result;
    }
    result.ok = true;
    return result;
}

std::string ExportRegText(Hive& hive, std::u16string_view fullPath) {
    size_t slash = fullPath.find(u'\\');
    const RegRoot* root = FindRegRootByName(fullPath.substr(0, slash));
    if (!root)
        throw std::invalid_argument("registry export: \"" + regtext::ToUtf8(fullPath) +
                                    "\" names no root key");
    std::string out(kHeader5);
    out += '\n';
    std::u16string_view rest =
        slash == std::u16string_view::npos ? std::u16string_view() : fullPath.substr(slash + 1);
    // Walk down so that the names come out as stored, whatever the caller's spelling.
    Hive::KeyId key = root->id;
    // Starts from the full root name, so a path given as HKLM is printed as HKEY_LOCAL_MACHINE.
    std::u16string path(root->name);
    while (!rest.empty()) {
        size_t next = rest.find(u'\\');
        std::u16string_view part = rest.substr(0, next);
        rest = next == std::u16string_view::npos ? std::u16string_view() : rest.substr(next + 1);
        // Doubled and trailing backslashes are skipped, where the parser would refuse a doubled
        // one.
        if (part.empty()) continue;
        std::u16string folded = FoldRegName(part);
        std::optional<std::u16string> stored;
        // Folding both sides lets "SOFTWARE" find a key stored as "Software", and the stored
        // spelling is what gets printed.
        for (const std::u16string& name : hive.SubkeyNames(key))
            if (FoldRegName(name) == folded) stored = name;
        if (!stored || hive.Open(key, *stored, &key) != ERROR_SUCCESS) return out;
        path += u"\\" + *stored;
    }
    AppendKey(hive, key, path, out);
    return out;
}

}  // namespace ce
