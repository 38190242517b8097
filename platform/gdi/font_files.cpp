/*
 * Maps a requested face to one of four DejaVu files and finds that file on disk. ChooseFontFile
 * looks only at the request and settles weight and pitch; LocateFontFile takes the resulting file
 * name and is the part that touches the file system. A missing file or folder is an ordinary
 * outcome here: the search comes back empty.
 */
#include "platform/gdi/font_files.h"

#include <algorithm>
#include <system_error>

#include "platform/crt/fold_case.h"

namespace ce {

namespace {

// `name` is a face name field: terminated, or cut at LF_FACESIZE units.
bool SameName(const WCHAR* name, std::u16string_view want) {
    size_t length = 0;
    while (length < LF_FACESIZE && name[length]) ++length;
    return EqualsNoCase(std::u16string_view(name, length), want);
}

bool IsFixedFace(const WCHAR* name) {
    for (std::u16string_view face : {u"courier new", u"courier", u"lucida console", u"consolas", u"fixedsys",
                                     u"terminal", u"dejavu sans mono"})
        if (SameName(name, face)) return true;
    return false;
}

bool IsProportionalFace(const WCHAR* name) {
    for (std::u16string_view face : {u"tahoma", u"ms shell dlg", u"ms shell dlg 2", u"arial", u"verdana",
                                     u"ms sans serif", u"system", u"dejavu sans"})
        if (SameName(name, face)) return true;
    return false;
}

}  // namespace

FontChoice ChooseFontFile(const LOGFONTW& request) {
    FontChoice c;
    c.bold = request.lfWeight >= FW_SEMIBOLD;
    // A listed name outranks the pitch bits: Courier New asked for with VARIABLE_PITCH still gets
    // the mono file. An unlisted name with FF_MODERN gets it too, even when its pitch says
    // variable.
    if (IsFixedFace(request.lfFaceName))
        c.fixedPitch = true;
    else if (IsProportionalFace(request.lfFaceName))
        c.fixedPitch = false;
    else  // an unknown or empty name: the pitch and family decide
        c.fixedPitch = (request.lfPitchAndFamily & 0x03) == FIXED_PITCH ||
                       (request.lfPitchAndFamily & 0xF0) == FF_MODERN;
    if (c.fixedPitch)
        c.file = c.bold ? "DejaVuSansMono-Bold.ttf" : "DejaVuSansMono.ttf";
    else
        c.file = c.bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    return c;
}

std::filesystem::path LocateFontFile(std::string_view file, const std::filesystem::path& folder,
                                     const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    // Given an error code, these calls report failure through it instead of throwing; a walk that
    // fails stops, and the matches found so far still count.
    std::error_code ec;
    fs::path direct = folder / file;
    if (fs::is_regular_file(direct, ec)) return direct;
    std::vector<fs::path> found;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec))
        if (it->path().filename() == file && it->is_regular_file(ec)) found.push_back(it->path());
    if (found.empty()) return {};
    // Paths compare folder by folder and the file names are equal, so the folders decide.
    return *std::min_element(found.begin(), found.end());
}

}  // namespace ce
