/*
 * Turns a device path into a checked list of names and back into one canonical string, without
 * touching the host. SplitDevicePath cuts at either separator, resolves "." and "..", and passes
 * each remaining name through CheckPathName. It then joins the result again to measure it, so a
 * path of 259 units with no leading separator comes to 260 and is refused.
 */
#include "platform/filesys/device_path.h"

#include <algorithm>

#include "ce/crt.h"
#include "platform/crt/fold_case.h"
#include "platform/registry/text_codec.h"

namespace ce {

namespace {

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

}  // namespace

bool PathNameLess(std::u16string_view a, std::u16string_view b) {
    const int order = CompareNoCase(a, b);
    // Names equal but for case fall back to exact order, so distinct spellings never compare as
    // equivalent in a sort.
    return order != 0 ? order < 0 : a < b;
}

DWORD CheckPathName(std::u16string_view name, bool allowWildcards) {
    if (name.empty()) return ERROR_INVALID_NAME;
    for (char16_t c : name) {
        if (c < 0x20) return ERROR_INVALID_NAME;
        switch (c) {
            case u'<':
            case u'>':
            case u':':
            case u'"':
            case u'|':
                return ERROR_INVALID_NAME;
            case u'?':
            case u'*':
                if (!allowWildcards) return ERROR_INVALID_NAME;
                break;
            default:
                break;
        }
    }
    // The host keeps each name in UTF-8 and allows 255 bytes of it.
    if (regtext::ToUtf8(name).size() > kMaxHostNameBytes) return ERROR_FILENAME_EXCED_RANGE;
    return ERROR_SUCCESS;
}

DWORD SplitDevicePath(std::u16string_view path, std::vector<std::u16string>* names) {
    names->clear();
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    if (path.size() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    if (path.find(u'\0') != std::u16string_view::npos) return ERROR_INVALID_NAME;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return ERROR_PATH_NOT_FOUND;

    size_t start = 0;
    // The bound is inclusive so that a path ending in a separator gives one last empty name, which
    // is skipped: "\a\" yields just "a".
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        std::u16string_view name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == u".") continue;
        if (name == u"..") {
            // Climbing is judged step by step: "\a\..\b" gives "b", while "\..\a" fails at once.
            if (names->empty()) return ERROR_ACCESS_DENIED;
            names->pop_back();
            continue;
        }
        if (DWORD error = CheckPathName(name)) return error;
        names->emplace_back(name);
    }
    // A path written without its leading separator gains one; the whole must still fit.
    if (JoinDevicePath(*names).size() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    return ERROR_SUCCESS;
}

std::u16string JoinDevicePath(const std::vector<std::u16string>& names) {
    if (names.empty()) return u"\\";
    std::u16string path;
    for (const auto& name : names) {
        path += u'\\';
        path += name;
    }
    return path;
}

}  // namespace ce
