// The device folder a run boots from: a fresh copy of the default image, or a folder kept
// between runs (seeded from the image the first time).
#pragma once

#include <filesystem>
#include <string>

namespace handheld {

// "" when the folder is ready, else why not. The image holds store/ (the object store's
// files) and registry.reg (the registry seed).
std::string PrepareDeviceFolder(const std::filesystem::path& image, const std::filesystem::path& folder,
                                bool fresh);

}  // namespace handheld
