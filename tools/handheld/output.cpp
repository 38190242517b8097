/*
 * Clears a run's folder of earlier results and later stores the device's log in it. Both functions
 * return an error text, or "" on success. PrepareOutput has to come before anything of the new run
 * is written, since it would delete that too.
 */
#include "tools/handheld/output.h"

#include <fstream>
#include <vector>

namespace handheld {

namespace fs = std::filesystem;

namespace {

std::string WriteWhole(const fs::path& file, const std::string& bytes) {
    // The bytes go to a sibling name first, and a failed write returns before the rename, leaving
    // the earlier file as it was.
    fs::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return "cannot write " + partial.string();
    }
    std::error_code ec;
    fs::rename(partial, file, ec);
    return ec ? "cannot write " + file.string() + ": " + ec.message() : "";
}

}  // namespace

std::string PrepareOutput(const fs::path& out) {
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) return "cannot create " + out.string() + ": " + ec.message();
    // Paths are collected first because deleting entries during the walk leaves it unspecified
    // what the iterator still shows.
    std::vector<fs::path> stale;
    for (const auto& entry : fs::directory_iterator(out, ec)) {
        fs::path name = entry.path().filename();
        if (name == "trace.jsonl" || name == "tarnbit.txt" ||
            (entry.is_regular_file() && name.extension() == ".png"))
            stale.push_back(entry.path());
    }
    for (const auto& p : stale) fs::remove(p, ec);
    return "";
}

std::string WriteOutput(const fs::path& out, const std::optional<std::string>& log) {
    if (log) return WriteWhole(out / "tarnbit.txt", *log);
    return "";
}

}  // namespace handheld
