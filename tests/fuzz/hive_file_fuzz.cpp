// A hive file damaged on disk: the input is a list of byte changes to a sound hive (3 bytes of
// offset, 1 of value, each). The hive is refused by name as damaged, or it opens and every
// walk of its tree (dump, export, delete of a subtree) ends.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/registry/hive.h"
#include "platform/registry/reg_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

fs::path Folder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("wanderpad-fuzz-hive-" + std::to_string(getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

void Clear(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + suffix, ec);
}

// The seed image's registry in a hive file, as a kept device has it.
const std::string& SoundHive() {
    static const std::string bytes = [] {
        fs::path file = Folder() / "sound.db";
        Clear(file);
        {
            ce::Hive hive(file);
            std::ifstream in(fs::path(WANDERPAD_SOURCE_DIR) / "image" / "registry.reg", std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ce::RegImportResult r = ce::ImportRegText(hive, text, "registry.reg");
            fuzz::Require(r.ok, "the seed registry imports", r.error);
            hive.SetDwordAt(u"HKLM\\Software\\Microsoft\\Bluetooth\\Device\\HID\\001122334455", u"active", 1);
        }
        std::ifstream in(file, std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Clear(file);
        return b;
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes = SoundHive();
    for (size_t i = 0; i + 4 <= size; i += 4) {
        size_t offset = (data[i] | data[i + 1] << 8 | data[i + 2] << 16) % bytes.size();
        bytes[offset] = static_cast<char>(data[i + 3]);
    }
    const fs::path file = Folder() / "registry.db";
    Clear(file);
    {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    try {
        ce::Hive hive(file);
        hive.Dump();
        for (const ce::RegRoot& root : ce::RegRoots()) ce::ExportRegText(hive, std::u16string(root.name));
        hive.OpenPath(u"HKLM\\Software\\Microsoft\\Bluetooth\\Device\\HID\\001122334455");
        hive.DeleteKeyAt(u"HKLM\\Software");
        hive.Dump();
    } catch (const ce::HiveError& e) {
        fuzz::Require(std::string(e.what()).find(file.string()) != std::string::npos, "a refused hive is named",
                      e.what());
    }
    Clear(file);
    return 0;
}
