// .reg text: the registry editor's export format, both its REGEDIT4 and its
// "Windows Registry Editor Version 5.00" forms, read into and written from a hive.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ce {

class Hive;

struct RegImportResult {
    bool ok = false;
    std::string error;  // "file.reg:12: expected '=' after value name" when not ok
    size_t keys = 0;    // key lines applied
    size_t values = 0;  // value lines applied
    explicit operator bool() const { return ok; }
};

// Applies .reg text (UTF-8, or UTF-16LE with its byte-order mark) to the hive. The whole text is
// parsed first and applied in one transaction: a malformed line applies nothing of the file.
RegImportResult ImportRegText(Hive& hive, std::string_view text, std::string_view sourceName);

// The subtree at a full path (u"HKEY_LOCAL_MACHINE\\Software\\Halvern", or just a root) as
// "Windows Registry Editor Version 5.00" text in UTF-8. A missing key gives the header alone;
// a path that names no root throws std::invalid_argument.
std::string ExportRegText(Hive& hive, std::u16string_view fullPath);

}  // namespace ce
