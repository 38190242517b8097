// artgen: renders an artwork description into an .ico, .bmp, .jpg or .gif file, byte for byte
// the same on every run. Usage: artgen <description> <output.ico|.bmp|.jpg|.gif>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/artgen/artwork.h"
#include "tools/artgen/compressed.h"

// Parses, renders and encodes wholly in memory before it opens an output file, so a bad
// description leaves an existing target as it was. Returns 2 for a wrong argument count and 1 for
// other reported failures.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: artgen <description> <output.ico|.bmp|.jpg|.gif>\n");
        return 2;
    }
    std::filesystem::path source = argv[1], target = argv[2];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "artgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    artgen::Description description;
    std::string error;
    if (!artgen::Parse(text.str(), &description, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    // Includes the dot and is compared by exact case, so ".ICO" is refused. The message about
    // sizes skips the dot with c_str() + 1.
    std::string ext = target.extension().string();
    if (ext == ".ico") {
        // An icon directory entry has one byte for each side, with 0 standing for 256, so nothing
        // larger can be stated. All sizes are checked before any is rendered.
        for (auto [w, h] : description.sizes)
            if (w > 256 || h > 256) {
                std::fprintf(stderr, "%s: an icon image is at most 256 x 256 pixels\n", argv[1]);
                return 1;
            }
        std::vector<artgen::Image> images;
        for (auto [w, h] : description.sizes) images.push_back(artgen::Render(description, w, h));
        bytes = artgen::EncodeIco(images);
    } else if (ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif") {
        // These formats are written with a single picture, so a second size is refused rather than
        // dropped.
        if (description.sizes.size() != 1) {
            std::fprintf(stderr, "%s: a %s file has exactly one size\n", argv[1], ext.c_str() + 1);
            return 1;
        }
        auto [w, h] = description.sizes[0];
        artgen::Image image = artgen::Render(description, w, h);
        if (ext == ".bmp") {
            bytes = artgen::EncodeBmp(image);
        } else if (ext == ".gif") {
            std::string why;
            if (!artgen::EncodeGif(image, &bytes, &why)) {
                std::fprintf(stderr, "%s: %s\n", argv[1], why.c_str());
                return 1;
            }
        } else {
            bytes = artgen::EncodeJpeg(image, description.hasBackground ? description.background : 0,
                                       description.jpegQuality, description.jpegRgb);
        }
    } else {
        std::fprintf(stderr, "artgen: %s: the output must end in .ico, .bmp, .jpg or .gif\n", argv[2]);
        return 1;
    }
    // Written beside the target and renamed, so a failed run never leaves half a file.
    std::filesystem::path partial = target;
    // Appends to the whole name, so "a.ico" becomes "a.ico.partial" in the same folder and the
    // rename stays within one file system.
    partial += ".partial";
    {
        // The enclosing block ends the stream's life, so the file is closed before it is renamed.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "artgen: cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    std::error_code ec;
    // Replaces an existing target. With `ec` a failure is reported below instead of thrown.
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::fprintf(stderr, "artgen: cannot write %s: %s\n", argv[2], ec.message().c_str());
        return 1;
    }
    return 0;
}
