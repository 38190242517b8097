// .reg text: every line form imports as the editor means it, a broken line applies nothing,
// and an export imports back to the same hive.
#include "platform/registry/reg_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ce/registry.h"
#include "platform/registry/hive.h"
#include "platform/registry/text_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the UTF-16 code units as they lie in memory, so on a little-endian host u"ab" gives the
// bytes 61 00 62 00. Nothing is added at the end. The empty check keeps a possibly null data
// pointer away from memcpy.
Bytes Wide(std::u16string_view s) {
    Bytes b(s.size() * 2);
    if (!s.empty()) std::memcpy(b.data(), s.data(), b.size());
    return b;
}

// Takes its argument by value so it can append the terminator before converting: u"v" becomes 76
// 00 00 00. A quoted string in .reg text is stored this way, with the zero as part of the data.
Bytes WideZ(std::u16string s) {
    s.push_back(u'\0');
    return Wide(s);
}

// One value the import must leave behind. An empty name means the key's default value, and data is
// compared byte for byte, so a missing or doubled terminator counts as a failure.
struct Expected {
    std::u16string key;
    std::u16string name;
    uint32_t type;
    Bytes data;
};

TEST(RegFileImport, EveryLineFormBecomesTheValueTheEditorMeans) {
    ce::Hive hive{{}};
    // These entries exist beforehand so that the text has something to remove: Gone through a
    // value line ending in "-", and Old with its child Deep through a "[-key]" line.
    ASSERT_TRUE(hive.SetStringAt(u"HKLM\\Software\\T", u"Gone", u"old"));
    ASSERT_TRUE(hive.SetStringAt(u"HKLM\\Software\\T\\Old\\Deep", u"x", u"y"));
    // Two layers of escaping meet here. Four backslashes in the C++ literal are two in the .reg
    // text and one in the stored value, so Path ends up as C:\Program Files\T.
    const char* text =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; settings of the test program\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\T]\r\n"
        "\"Path\"=\"C:\\\\Program Files\\\\T\"\r\n"
        "\"Quote\"=\"say \\\"hi\\\"\"\r\n"
        "@=\"default\"\r\n"
        "\"Count\"=dword:0000002a\r\n"
        "\"Short\"=dword:7\r\n"
        "\"Blob\"=hex:01,02,ff\r\n"
        "\"Empty\"=hex:\r\n"
        "\"Expand\"=hex(2):25,00,57,00,25,00,00,00\r\n"
        "\"Multi\"=hex(7):61,00,00,00,\\\r\n"
        "  62,00,00,00,00,00\r\n"
        "\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"
        "\"Odd\"=hex(12345):aa\r\n"
        "\"Name with = and ; inside\"=\"v\"\r\n"
        "\"Gone\"=-\r\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\T\\Old]\r\n"
        "\r\n"
        "[HKCU\\Control Panel\\Empty Key]\r\n"
        "[hkcr\\.txt]\r\n"
        "@=\"txtfile\"\r\n";
    // The last argument is the name that the importer puts before the line number in its messages.
    // The result converts to bool, and its error text is printed when the import fails.
    ce::RegImportResult r = ce::ImportRegText(hive, text, "t.reg");
    ASSERT_TRUE(r) << r.error;

    // Numbers are stored little-endian: dword:0000002a becomes 2a 00 00 00. The type in hex(...)
    // is itself hexadecimal, so hex(b) is type 11 and hex(12345) is 0x12345. Multi is joined from
    // two continued lines into ten bytes. Its expected string needs the explicit length 5, because
    // building it from the bare literal would stop at the first zero. The last row looks up .TXT
    // although the text says .txt.
    const Expected expected[] = {
        {u"HKLM\\Software\\T", u"Path", REG_SZ, WideZ(u"C:\\Program Files\\T")},
        {u"HKLM\\Software\\T", u"Quote", REG_SZ, WideZ(u"say \"hi\"")},
        {u"HKLM\\Software\\T", u"", REG_SZ, WideZ(u"default")},
        {u"HKLM\\Software\\T", u"Count", REG_DWORD, {0x2a, 0, 0, 0}},
        {u"HKLM\\Software\\T", u"Short", REG_DWORD, {7, 0, 0, 0}},
        {u"HKLM\\Software\\T", u"Blob", REG_BINARY, {1, 2, 0xff}},
        {u"HKLM\\Software\\T", u"Empty", REG_BINARY, {}},
        {u"HKLM\\Software\\T", u"Expand", REG_EXPAND_SZ, WideZ(u"%W%")},
        {u"HKLM\\Software\\T", u"Multi", REG_MULTI_SZ, Wide(std::u16string(u"a\0b\0\0", 5))},
        {u"HKLM\\Software\\T", u"Quad", 11, {1, 0, 0, 0, 0, 0, 0, 0}},
        {u"HKLM\\Software\\T", u"Odd", 0x12345, {0xaa}},
        {u"HKLM\\Software\\T", u"Name with = and ; inside", REG_SZ, WideZ(u"v")},
        {u"HKEY_CLASSES_ROOT\\.TXT", u"", REG_SZ, WideZ(u"txtfile")},
    };
    for (const Expected& e : expected) {
        // Puts the value's name on failures inside the loop. The names are ASCII, so narrowing
        // them unit by unit loses nothing; the default value shows as an empty trace.
        SCOPED_TRACE(std::string(e.name.begin(), e.name.end()));
        std::optional<ce::RegValue> v = hive.GetValueAt(e.key, e.name);
        // Ends the test when the value is missing, so that the optional is not dereferenced while
        // empty.
        ASSERT_TRUE(v);
        EXPECT_EQ(v->type, e.type);
        EXPECT_EQ(v->data, e.data);
    }
    EXPECT_FALSE(hive.GetValueAt(u"HKLM\\Software\\T", u"Gone"));
    // A deleted key takes its subtree along, so the child Deep must be gone as well as Old.
    EXPECT_FALSE(hive.OpenPath(u"HKLM\\Software\\T\\Old"));
    EXPECT_FALSE(hive.OpenPath(u"HKLM\\Software\\T\\Old\\Deep"));
    // A key line with no value lines under it still creates the key. The text wrote the root as
    // HKCU, which must lead to the same place as the long name used here.
    EXPECT_TRUE(hive.OpenPath(u"HKEY_CURRENT_USER\\Control Panel\\Empty Key"));
}

// Under the REGEDIT4 header the bytes of hex(2) and hex(7) are single-byte characters. The
// importer has to widen them, so that both kinds of file leave the same data in the hive:
// 25,41,25,00 is four bytes in the text and eight once stored.
TEST(RegFileImport, NarrowFormWidensItsStringBytes) {
    ce::Hive hive{{}};
    ce::RegImportResult r = ce::ImportRegText(hive,
                                              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\N]\n\"S\"=\"abc\"\n"
                                              "\"E\"=hex(2):25,41,25,00\n\"M\"=hex(7):61,00,62,00,00\n",
                                              "n.reg");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(hive.GetValueAt(u"HKLM\\N", u"S")->data, WideZ(u"abc"));
    EXPECT_EQ(hive.GetValueAt(u"HKLM\\N", u"E")->data, WideZ(u"%A%"));
    // The five bytes 61,00,62,00,00 become five code units. Both the zero between the strings and
    // the double zero at the end have to survive the widening.
    EXPECT_EQ(hive.GetValueAt(u"HKLM\\N", u"M")->data, Wide(std::u16string(u"a\0b\0\0", 5)));
}

TEST(RegFileImport, AcceptsUtf16TextWithItsByteOrderMark) {
    std::u16string wide =
        u"Windows Registry Editor Version 5.00\r\n[HKLM\\W]\r\n\"Caf\u00e9\"=\"\u00fcber\"\r\n";
    // FF FE is the byte-order mark of little-endian UTF-16. The importer receives plain bytes and
    // has to tell the encoding from these first two.
    std::string bytes = "\xFF\xFE";
    // The length is passed in bytes and explicitly, because the ASCII characters each carry a zero
    // byte that would end a C string at once.
    bytes.append(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    ce::Hive hive{{}};
    ce::RegImportResult r = ce::ImportRegText(hive, bytes, "w.reg");
    ASSERT_TRUE(r) << r.error;
    // The name is looked up with a capital É where the text has é, so this also shows that value
    // names ignore case beyond ASCII.
    EXPECT_EQ(hive.GetStringAt(u"HKLM\\W", u"CAF\u00c9"), u"\u00fcber");
}

// The error is the whole expected message, with file name and line number, and it is compared for
// equality. Rewording a message in the importer therefore means changing its row here.
struct BrokenCase {
    const char* text;
    const char* error;
};

class RegFileBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(RegFileBroken, IsRefusedWithItsLineAndAppliesNothing) {
    ce::Hive hive{{}};
    // The good lines in front of the broken one delete Keep. An importer that applied lines while
    // reading them would lose this key and change the dump.
    ASSERT_TRUE(hive.SetDwordAt(u"HKLM\\Keep", u"v", 1));
    std::string before = hive.Dump();
    ce::RegImportResult r = ce::ImportRegText(hive, GetParam().text, "file.reg");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_EQ(hive.Dump(), before);
}

// Every broken file starts with good lines that would change the hive if they were applied.
#define GOOD "Windows Registry Editor Version 5.00\n[HKLM\\New]\n\"a\"=dword:1\n[-HKLM\\Keep]\n[HKLM\\New2]\n"
INSTANTIATE_TEST_SUITE_P(
    Lines, RegFileBroken,
    ::testing::Values(
        BrokenCase{"[HKLM\\A]\n\"a\"=\"b\"\n",
                   "file.reg:1: expected a \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\" header"},
        BrokenCase{GOOD "\"Name\" \"x\"\n", "file.reg:6: expected '=' after value name"},
        BrokenCase{GOOD "\"Name\"=\"open\n", "file.reg:6: unterminated string"},
        BrokenCase{GOOD "\"Name=\"x\"\n", "file.reg:6: expected '=' after value name"},
        BrokenCase{GOOD "\"Name\n", "file.reg:6: unterminated value name"},
        BrokenCase{GOOD "\"d\"=dword:123456789\n",
                   "file.reg:6: expected 1 to 8 hexadecimal digits after dword:"},
        BrokenCase{GOOD "\"d\"=dword:\n", "file.reg:6: expected 1 to 8 hexadecimal digits after dword:"},
        BrokenCase{GOOD "\"h\"=hex:01,zz\n", "file.reg:6: expected a hexadecimal byte, found \"zz\""},
        BrokenCase{GOOD "\"h\"=hex:01,,02\n", "file.reg:6: expected a hexadecimal byte, found \"\""},
        BrokenCase{GOOD "\"h\"=hex(q):01\n", "file.reg:6: expected a hexadecimal type in hex(...)"},
        BrokenCase{GOOD "\"h\"=hex 01\n", "file.reg:6: expected ':' after hex"},
        BrokenCase{GOOD "\"h\"=01,02\n",
                   "file.reg:6: unrecognised value data (expected \"text\", dword:, hex:, hex(n): or -)"},
        BrokenCase{GOOD "\"s\"=\"a\" b\n", "file.reg:6: unexpected text after the string"},
        BrokenCase{GOOD "\"s\"=\"a\\nb\"\n", "file.reg:6: unknown escape \\n (only \\\\ and \\\" are known)"},
        BrokenCase{GOOD "[HKEY_NOWHERE\\A]\n", "file.reg:6: unknown root key \"HKEY_NOWHERE\""},
        BrokenCase{GOOD "[HKLM\\A\n", "file.reg:6: expected ']' at the end of the key line"},
        BrokenCase{GOOD "[HKLM\\A\\\\B]\n", "file.reg:6: empty key name in the path"},
        BrokenCase{GOOD "[-HKEY_LOCAL_MACHINE]\n", "file.reg:6: a root key cannot be deleted"},
        BrokenCase{GOOD "[-HKLM\\X]\n\"a\"=\"b\"\n", "file.reg:7: value line under a deleted key"},
        BrokenCase{"REGEDIT4\n\"a\"=\"b\"\n", "file.reg:2: value line before any [key] line"},
        BrokenCase{GOOD "hello\n", "file.reg:6: expected a [key] line, a value line or a comment"},
        // A continued line is reported at the line where it starts.
        BrokenCase{GOOD "\"h\"=hex:01,\\\n  02,\\\n  0g\n",
                   "file.reg:6: expected a hexadecimal byte, found \"0g\""},
        BrokenCase{GOOD "\"bad\xff\"=\"x\"\n", "file.reg:6: the line is not UTF-8 text"}));
#undef GOOD

TEST(RegFileBrokenNames, NamesOverTheDeviceLimitAreRefused) {
    ce::Hive hive{{}};
    // At 256 characters this is one over the limit, for value names and key names alike. The last
    // import drops one character with substr(1), and the remaining 255 must be accepted.
    std::string longName(256, 'n');
    ce::RegImportResult r =
        ce::ImportRegText(hive, "REGEDIT4\n[HKLM\\A]\n\"" + longName + "\"=\"x\"\n", "n.reg");
    EXPECT_EQ(r.error, "n.reg:3: value name longer than 255 characters");
    r = ce::ImportRegText(hive, "REGEDIT4\n[HKLM\\" + longName + "]\n", "n.reg");
    EXPECT_EQ(r.error, "n.reg:2: key name longer than 255 characters");
    r = ce::ImportRegText(hive, "REGEDIT4\n[HKLM\\" + longName.substr(1) + "]\n", "n.reg");
    EXPECT_TRUE(r) << r.error;
}

// Values that the quoted forms cannot carry must come back exactly too.
void FillAwkwardHive(ce::Hive& hive) {
    // The ASSERT macros return from this function alone, so it has to be void. After a failure
    // here the calling test is marked as failed but runs on with a partly filled hive.
    const std::u16string k = u"HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad";
    ASSERT_TRUE(hive.SetStringAt(k, u"InstallPath", u"\\Program Files\\Wanderpad"));
    ASSERT_TRUE(hive.SetStringAt(k, u"", u"default \"quoted\""));
    ASSERT_TRUE(hive.SetDwordAt(k + u"\\1", u"NumVal", 0xFFFFFFFF));
    // The dword: form stands for four bytes. Written that way, this two-byte value would come back
    // longer than it was.
    ASSERT_TRUE(hive.SetValueAt(k + u"\\1", u"TwoByteDword", REG_DWORD, Bytes{0x2a, 0}));
    // Importing a quoted string adds a terminator, so quoting this value would bring it back two
    // bytes longer.
    ASSERT_TRUE(hive.SetValueAt(k + u"\\1", u"NoTerminator", REG_SZ, Wide(u"abc")));
    // A single byte is half a code unit and has no text form at all.
    ASSERT_TRUE(hive.SetValueAt(k + u"\\1", u"OddSz", REG_SZ, Bytes{0x41}));
    // Written in quotes, the line break would end the value line before its closing quote, which
    // the importer refuses as an unterminated string.
    ASSERT_TRUE(hive.SetValueAt(k + u"\\1", u"Lines", REG_SZ, WideZ(u"one\r\ntwo")));
    ASSERT_TRUE(hive.SetValueAt(k + u"\\1", u"EmbeddedZero", REG_SZ, Wide(std::u16string(u"a\0b\0", 4))));
    ASSERT_TRUE(hive.SetValueAt(k + u"\\1", u"Empty", REG_BINARY, Bytes{}));
    ASSERT_TRUE(hive.SetValueAt(k + u"\\1", u"None", REG_NONE, Bytes{9}));
    // With 300 bytes the value is too long for one line of the export. The pattern i * 7, cut to
    // eight bits, repeats only after 256 bytes, so neighbouring bytes differ and a dropped or
    // swapped piece shows. Byte 37, for example, is 259 - 256 = 3.
    Bytes big(300);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(hive.SetValueAt(k + u"\\2", u"sdp_record", REG_BINARY, big));
    // Value names may hold backslashes and quotes too, so a name needs the same escaping as a
    // quoted string.
    ASSERT_TRUE(hive.SetValueAt(k + u"\\2", u"Back\\slash \"and\" quote", REG_EXPAND_SZ, WideZ(u"%TEMP%")));
    // The last character of the name lies outside the basic plane: two code units in UTF-16 and
    // four bytes in UTF-8.
    ASSERT_TRUE(hive.SetStringAt(k + u"\\2", u"\u00c9t\u00e9 \U0001F600", u"\u65e5\u672c"));
    // Half a surrogate pair has no valid UTF-8 form, and the importer refuses lines that are not
    // UTF-8, so this text cannot travel in quotes.
    ASSERT_TRUE(
        hive.SetValueAt(k + u"\\2", u"LoneSurrogate", REG_SZ, WideZ(std::u16string(1, char16_t(0xD800)))));
    // Neither key holds a value, so they survive only if the export writes key lines for keys
    // without values.
    ASSERT_TRUE(hive.CreatePath(k + u"\\Empty Key\\Deeper"));
    ASSERT_TRUE(hive.SetDwordAt(u"HKLM\\Software\\Other", u"x", 1));  // outside the exported subtree
}

TEST(RegFileExport, ImportsBackToTheSameHive) {
    ce::Hive source{{}};
    FillAwkwardHive(source);
    // The path is typed in another case than the stored one. The later export of the copy uses the
    // stored spelling and must give identical text, so the output may not depend on how the caller
    // spells the path.
    std::string text = ce::ExportRegText(source, u"HKLM\\software\\HALVERN");
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // starts-with test.
    ASSERT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u) << text;

    ce::Hive copy{{}};
    ce::RegImportResult r = ce::ImportRegText(copy, text, "export.reg");
    ASSERT_TRUE(r) << r.error << "\n" << text;
    // The dumps are limited to the exported subtree, because the source also holds a key outside
    // it.
    EXPECT_EQ(copy.Dump(u"HKLM\\Software\\Halvern"), source.Dump(u"HKLM\\Software\\Halvern"));
    EXPECT_EQ(ce::ExportRegText(copy, u"HKLM\\Software\\Halvern"), text);
    EXPECT_FALSE(copy.OpenPath(u"HKLM\\Software\\Other"));
}

TEST(RegFileExport, WritesTheEditorsForms) {
    ce::Hive hive{{}};
    FillAwkwardHive(hive);
    std::string text = ce::ExportRegText(hive, u"HKLM\\Software\\Halvern\\Wanderpad");
    // The newlines around the lines tie a match to whole lines. NumVal is expected right after its
    // key line, which also pins it as the first value there. The number in hex(n) is the registry
    // type: 4 for the short dword, 1 for the unterminated string, 0 for REG_NONE. Binary data uses
    // plain hex: instead.
    const char* lines[] = {
        "\n[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad]\n",
        "\n\"InstallPath\"=\"\\\\Program Files\\\\Wanderpad\"\n",
        "\n@=\"default \\\"quoted\\\"\"\n",
        "\n[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\1]\n\"NumVal\"=dword:ffffffff\n",
        "\n\"TwoByteDword\"=hex(4):2a,00\n",
        "\n\"NoTerminator\"=hex(1):61,00,62,00,63,00\n",
        "\n\"Empty\"=hex:\n",
        "\n\"None\"=hex(0):09\n",
        "\n\"Back\\\\slash \\\"and\\\" quote\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\n",
        "\n[HKEY_LOCAL_MACHINE\\Software\\Halvern\\Wanderpad\\Empty Key\\Deeper]\n",
    };
    for (const char* line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
    // Long data is wrapped into continued lines of readable width.
    size_t longest = 0, start = 0;
    // Measures one line per pass without its newline. The walk counts on the last line ending in a
    // newline too, so that find has a match for each start.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    EXPECT_LE(longest, 80u);
}

TEST(RegFileExport, NamesNoRootIsAnErrorAndAMissingKeyGivesTheHeaderAlone) {
    ce::Hive hive{{}};
    // An unknown root makes the export throw, while the import reports the same mistake in its
    // result. A missing key under a real root is no error for the export.
    EXPECT_THROW(ce::ExportRegText(hive, u"HKEY_NOWHERE\\X"), std::invalid_argument);
    EXPECT_EQ(ce::ExportRegText(hive, u"HKLM\\Missing"), "Windows Registry Editor Version 5.00\n");
}

}  // namespace

namespace {

// Names and text that begin with what UTF-16 could take for a byte-order mark are stored as
// written: they open again, enumerate, and survive an export and an import unchanged.
TEST(RegNames, ByteOrderMarkCharactersAreKeptEverywhere) {
    // The marks stand alone, doubled, mixed, in front and at the end. The name that is just U+FEFF
    // is the sharpest case: dropping the mark would leave an empty name.
    const std::u16string names[] = {u"\uFFFEab", u"\uFEFFcd", u"\uFEFF", u"\uFEFF\uFEFFx", u"\uFFFE\uFEFF",
                                    u"tail\uFEFF"};
    ce::Hive hive{{}};
    const std::u16string base = u"HKLM\\Software\\Marks";
    for (const std::u16string& name : names) {
        // The same names serve twice, as subkeys here and as value names of the base key below.
        // The value inside the subkey has a mark in both its name and its data, so the spots where
        // a mark could be lost are covered together.
        ASSERT_TRUE(hive.SetValueAt(base + u"\\" + name, u"\uFEFFname", REG_SZ, WideZ(u"\uFFFEdata")))
            << ce::regtext::ToUtf8(name);
        ASSERT_TRUE(hive.SetValueAt(base, name, REG_DWORD, Bytes{1, 0, 0, 0}));
    }
    // Takes the hive as a parameter so that the original and the imported copy pass through the
    // same checks. A failed ASSERT leaves just this lambda, and where tells which of the two hives
    // was being looked at.
    auto check = [&](ce::Hive& h, const char* where) {
        std::optional<ce::Hive::KeyId> marks = h.OpenPath(base);
        ASSERT_TRUE(marks) << where;
        // Compares as an ordered list: subkeys must come back in the order they were created,
        // which is the order of names.
        EXPECT_EQ(h.SubkeyNames(*marks), std::vector<std::u16string>(std::begin(names), std::end(names))) << where;
        std::vector<ce::RegValue> values = h.Values(*marks);
        // The count has to match before the loop below uses the same index for both lists.
        ASSERT_EQ(values.size(), std::size(names)) << where;
        for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i].name, names[i]) << where << " " << i;
        for (const std::u16string& name : names) {
            std::optional<ce::Hive::KeyId> key = h.OpenPath(base + u"\\" + name);
            ASSERT_TRUE(key) << where << " " << ce::regtext::ToUtf8(name);
            std::vector<ce::RegValue> inner = h.Values(*key);
            ASSERT_EQ(inner.size(), 1u) << where;
            EXPECT_EQ(inner[0].name, u"\uFEFFname") << where;
            EXPECT_EQ(inner[0].data, WideZ(u"\uFFFEdata")) << where;
            // Looks the value up in capitals with the mark in front, so case folding has to work
            // on the letters and leave the mark alone.
            EXPECT_EQ(h.GetStringAt(base + u"\\" + name, u"\uFEFFNAME"), u"\uFFFEdata") << where;
            EXPECT_EQ(h.GetDwordAt(base, name), 1u) << where;
        }
    };
    check(hive, "stored");
    std::string text = ce::ExportRegText(hive, base);
    ce::Hive copy{{}};
    ce::RegImportResult r = ce::ImportRegText(copy, text, "marks.reg");
    ASSERT_TRUE(r) << r.error;
    check(copy, "imported");
    EXPECT_EQ(ce::ExportRegText(copy, base), text);
    EXPECT_EQ(copy.Dump(base), hive.Dump(base));
}

}  // namespace
