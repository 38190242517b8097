// Which of the machine's font files stands in for a face the device knows. The device's
// faces (Tahoma, MS Shell Dlg, Courier New, ...) are not on this machine; the DejaVu family
// is: DejaVu Sans for every proportional face, DejaVu Sans Mono for fixed pitch and the
// Courier faces, each in its bold cut from a weight of 600 up. Italics are slanted from the
// upright files, so that the pixels do not depend on whether the oblique cuts are installed.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "ce/text.h"

namespace ce {

struct FontChoice {
    std::string_view file;  // a file name, e.g. "DejaVuSans-Bold.ttf"
    bool bold = false;
    bool fixedPitch = false;
};

// The face a request gets: by name first (case-insensitive), then by its pitch and family.
FontChoice ChooseFontFile(const LOGFONTW& request);

// Where the machine keeps the DejaVu files, then where any font may be.
inline constexpr std::string_view kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
inline constexpr std::string_view kFontRoot = "/usr/share/fonts";

// The file in `folder`, else the first of that name found below `root` (in name order, so
// the answer does not depend on directory order); empty when there is none.
std::filesystem::path LocateFontFile(std::string_view file, const std::filesystem::path& folder,
                                     const std::filesystem::path& root);

}  // namespace ce
