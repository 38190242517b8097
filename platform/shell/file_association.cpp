/*
 * Turns a file type and a verb into the program and arguments to start, in two steps that share no
 * state. FindAssociation searches the registry and yields a raw command line; ExpandCommand then
 * works on that text alone and never touches the registry. DefaultString does the reading for the
 * first step and closes its key whether or not the value was usable.
 */
#include "platform/shell/file_association.h"

#include <vector>

#include "ce/registry.h"
#include "ce/shell.h"

namespace ce {

namespace {

// The default value of HKEY_CLASSES_ROOT\<path> when it is a string.
bool DefaultString(const std::u16string& path, std::u16string* out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    // Asks for type and byte count only, so a value that is no string is rejected before a buffer
    // is made.
    bool ok = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ) && size >= 2;
    if (ok) {
        // Size counts bytes: 10 bytes give 5 + 1 units, and the extra zero ends the text even when
        // the stored value has no terminator.
        std::vector<WCHAR> text(size / 2 + 1, 0);
        ok = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
             ERROR_SUCCESS;
        if (ok) {
            out->assign(text.data());  // stops at the terminator the value carries
            // An empty default counts as none, so the search moves on to the next key.
            ok = !out->empty();
        }
    }
    RegCloseKey(key);
    return ok;
}

}  // namespace

DWORD FindAssociation(const std::u16string& classOrExtension, const std::u16string& verb,
                      std::u16string* command) {
    if (classOrExtension.empty()) return ERROR_NO_ASSOCIATION;
    std::vector<std::u16string> classes;
    if (classOrExtension[0] == u'.') {
        std::u16string name;
        if (DefaultString(classOrExtension, &name)) classes.push_back(name);
    }
    // The extension's own key may hold the verbs too, when it names no class.
    classes.push_back(classOrExtension);
    for (const auto& c : classes)
        if (DefaultString(c + u"\\Shell\\" + verb + u"\\Command", command)) return ERROR_SUCCESS;
    return ERROR_NO_ASSOCIATION;
}

ShellCommand ExpandCommand(const std::u16string& command, const std::u16string& file,
                           const std::u16string& parameters) {
    ShellCommand out;
    size_t i = 0;
    while (i < command.size() && command[i] == u' ') ++i;
    if (i < command.size() && command[i] == u'"') {
        size_t close = command.find(u'"', i + 1);
        // With no closing quote the rest is the program, and i ends up past the end; the loops
        // below allow for that.
        if (close == std::u16string::npos) close = command.size();
        out.program = command.substr(i + 1, close - i - 1);
        i = close + 1;
    } else {
        size_t space = command.find(u' ', i);
        if (space == std::u16string::npos) space = command.size();
        out.program = command.substr(i, space - i);
        i = space;
    }
    while (i < command.size() && command[i] == u' ') ++i;
    // Inserted text is not scanned again, so a % inside the file name stays as it is. With file
    // \a.txt, "-o %1 50%%" gives "-o \a.txt 50%"; an unknown pair such as %x is copied unchanged.
    for (; i < command.size(); ++i) {
        char16_t c = command[i];
        if (c == u'%' && i + 1 < command.size()) {
            char16_t n = command[i + 1];
            if (n == u'1' || n == u'l' || n == u'L') {
                out.arguments += file;
                ++i;
                continue;
            }
            if (n == u'*') {
                out.arguments += parameters;
                ++i;
                continue;
            }
            if (n == u'%') {
                out.arguments += u'%';
                ++i;
                continue;
            }
        }
        out.arguments += c;
    }
    return out;
}

}  // namespace ce
