/*
 * Makes a folder ready by copying the image's store and importing its registry seed, or keeps one
 * that is already set up. Each step returns its own reason on failure.
 */
#include "tools/handheld/device_folder.h"

#include <fstream>
#include <sstream>

#include "platform/probe/storage_probe.h"

namespace handheld {

namespace fs = std::filesystem;

std::string PrepareDeviceFolder(const fs::path& image, const fs::path& folder, bool fresh) {
    std::error_code ec;
    // The presence of registry.db alone marks a folder as worth keeping.
    if (!fresh && fs::exists(folder / "registry.db")) return "";  // kept from an earlier run
    fs::path seed = image / "registry.reg";
    // Checked before the removal below, so a missing image does not cost the old folder.
    if (!fs::is_directory(image / "store") || !fs::exists(seed))
        return "no device image at " + image.string() + " (build it with: make build)";
    fs::remove_all(folder, ec);
    if (ec) return "cannot clear " + folder.string() + ": " + ec.message();
    fs::create_directories(folder, ec);
    if (!ec) fs::copy(image / "store", folder / "store", fs::copy_options::recursive, ec);
    if (ec) return "cannot copy the device image into " + folder.string() + ": " + ec.message();

    std::ifstream in(seed, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string why = ce::probe::ImportRegIntoFolder(folder, text.str(), seed.string());
    if (!why.empty()) return "the device image's registry seed is broken: " + why;
    return "";
}

}  // namespace handheld
