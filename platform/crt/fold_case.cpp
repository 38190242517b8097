/*
 * Folds, compares and tests the endings of counted text unit by unit through towlower; the
 * equality and suffix tests both end in CompareNoCase.
 */
#include "platform/crt/fold_case.h"

#include <algorithm>

#include "ce/crt.h"

namespace ce {

std::u16string FoldCase(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& c : folded) c = ::towlower(c);
    return folded;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    // Folding never changes the length, so texts of unequal size cannot match.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const WCHAR x = ::towlower(a[i]), y = ::towlower(b[i]);
        if (x != y) return static_cast<int>(x) - static_cast<int>(y);
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view tail) {
    // The size check keeps the subtraction from wrapping.
    return text.size() >= tail.size() && EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}

}  // namespace ce
