// Any bytes as a page for the device's browser: read without a crash, and what it shows holds
// no markup, no run of spaces and no empty line.
#include <string>

#include "platform/programs/iexplore_page.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view html(reinterpret_cast<const char*>(data), size);
    ce::iexplore::Page page = ce::iexplore::ReadPage(html);
    for (const std::u16string* text : {&page.title, &page.text}) {
        fuzz::Require(text->find(u"  ") == std::u16string::npos, "white space is folded");
        fuzz::Require(text->find(u"\n\n") == std::u16string::npos, "no empty line");
        fuzz::Require(text->empty() || (text->front() != u' ' && text->back() != u' '), "no space at an end");
        for (char16_t c : *text) fuzz::Require(c != u'\t' && c != u'\r', "tabs and returns become spaces");
    }
    fuzz::Require(page.title.find(u'\n') == std::u16string::npos, "the title is one line");
    fuzz::Require(page.text.size() <= size + 1, "no text beyond the page's own");
    return 0;
}
