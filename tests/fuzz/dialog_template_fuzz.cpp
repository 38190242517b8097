// Dialog templates (DIALOG and DIALOGEX) as a module's resources could carry them. The reader
// stays inside the bytes and either refuses them or gives a dialog whose every control was read.
#include "platform/controls/dialog_template.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto t = ce::ParseDialogTemplate(std::span<const uint8_t>(data, size));
    if (!t) return 0;
    fuzz::Require(t->cx >= 0 && t->cy >= 0, "a dialog's size is not negative");
    fuzz::Require(!t->hasFont || (t->style & 0x40), "a font only with DS_SETFONT");
    for (const auto& item : t->items) fuzz::Require(item.creationData.size() <= size, "creation data is the input's");
    return 0;
}
