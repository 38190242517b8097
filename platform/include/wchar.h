// The C runtime headers of the device. A device program includes <stdio.h>, <string.h>,
// <stdlib.h>, <ctype.h>, <wctype.h> or <wchar.h> as on the device; each of these files takes
// the host's own header of that name (#include_next) and adds the device's wide functions on
// WCHAR (char16_t) that the device declares there (ce/crt_*.h). They are C++ overloads beside
// the host's wchar_t functions. <windows.h> includes none of them, so a program that forgets
// one does not compile.
//
// The C++ library names the host's functions in std (using ::wcstol, and takes &std::wcstol);
// the device's overloads must come after that, or std would see them too and the library's
// own headers would no longer compile. So every part first includes <cwchar> or <cwctype>,
// which have wrappers here that let the library's header finish before any part is declared;
// <wchar.h>, reached from inside the library's <cwchar>, leaves the parts to that wrapper.
//
// <wchar.h> declares every wide function: strings, character classes, formatting, files and
// number conversions. No include guard: read first from inside the library's <cwchar>, it
// declares nothing, and a program's own #include <wchar.h> must still add the parts.

#include_next <wchar.h>

#ifdef __cplusplus
#include <cwchar>
#endif
