// What the device's browser makes of a page: its title and its text, read from HTML.
#pragma once

#include <string>
#include <string_view>

namespace ce::iexplore {

struct Page {
    std::u16string title;
    // The body's text: tags dropped, entities decoded, runs of white space made one space,
    // one line per paragraph, heading, list item or line break.
    std::u16string text;
};

// Reads any bytes as UTF-8 HTML; malformed markup or encoding gives what can be read.
Page ReadPage(std::string_view html);

}  // namespace ce::iexplore
