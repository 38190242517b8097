// <wctype.h>: the wide character classes on WCHAR, as in <ctype.h>. See wchar.h for the design.
// No include guard, as with wchar.h: the parts come with <cwctype> however often it is read.

#include_next <wctype.h>

#ifdef __cplusplus
#include <cwctype>
#endif
