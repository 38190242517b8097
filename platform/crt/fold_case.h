// Case-insensitive text inside the platform, by the runtime's one rule: each code unit
// lower-cased by towlower, as _wcsicmp compares. File, library, program, window class, window,
// message and profile names all compare this way; registry names fold by the hive's own rule.
#pragma once

#include <string>
#include <string_view>

namespace ce {

std::u16string FoldCase(std::u16string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
// Below, equal to or above zero as `a` sorts before, with or after `b`: by folded unit, then
// the shorter first. A NUL is an ordinary unit of counted text.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EndsWithNoCase(std::u16string_view text, std::u16string_view tail);

}  // namespace ce
