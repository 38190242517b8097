// The wide printf family with any format: every argument it may read is a pointer to a
// valid string (or one of eight doubles), so whatever a directive takes it as, the read is sound. The output is cut
// at the buffer, terminated, and costs no more than the buffer.
#include <cmath>
#include <string>
#include <vector>

#include "ce/crt.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Each directive takes at most a width, a precision and a two-slot long double.
constexpr size_t kMaxDirectives = 12;

const char16_t kText[] = u"wide\u00e9\u20ac text";

}  // namespace

#define A8 kText, kText, kText, kText, kText, kText, kText, kText
// Eight doubles fill the floating-point registers, so every double a directive reads is
// one passed here or a pointer's bits from the stack: the same on every call.
#define D8 1.5, -0.0, 1e300, 0.1, -123456.789, 5e-324, HUGE_VAL, NAN
#define ARGS A8, A8, A8, A8, A8, A8, A8, D8

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const size_t capacity = in.Byte() % 64 + 1;
    std::u16string format = in.Wide(512);
    size_t directives = 0;
    for (char16_t c : format) directives += c == u'%';
    if (directives > kMaxDirectives) return 0;

    // Counts, not terminators, say where the text ends: %c may store a zero inside it.
    std::vector<WCHAR> small(capacity + 8, u'#');
    const int cut = _snwprintf(small.data(), capacity, format.c_str(), ARGS);
    fuzz::Require(cut >= -1 && cut < static_cast<int>(capacity), "_snwprintf stays inside its count");
    const size_t end = cut >= 0 ? static_cast<size_t>(cut) : capacity - 1;
    fuzz::Require(small[end] == 0, "_snwprintf terminates its text inside its count");
    for (size_t i = capacity; i < small.size(); ++i) fuzz::Require(small[i] == u'#', "_snwprintf writes past its count");
    const std::u16string stored(small.data(), end);

    std::vector<WCHAR> again(capacity + 8, u'#');
    const int same = swprintf(again.data(), capacity, format.c_str(), ARGS);
    fuzz::Require(same == cut && std::u16string(again.data(), end) == stored, "swprintf is _snwprintf");

    std::vector<WCHAR> full(WSPRINTF_CAPACITY + 8, u'#');
    const int n = wsprintfW(full.data(), format.c_str(), ARGS);
    fuzz::Require(n >= 0 && n < WSPRINTF_CAPACITY, "wsprintfW stores at most its capacity");
    fuzz::Require(full[static_cast<size_t>(n)] == 0, "wsprintfW terminates what it stored");
    for (size_t i = WSPRINTF_CAPACITY; i < full.size(); ++i) fuzz::Require(full[i] == u'#', "wsprintfW writes past its capacity");
    fuzz::Require(std::u16string(full.data(), static_cast<size_t>(n)).compare(0, stored.size(), stored) == 0,
                  "a short buffer holds the start of the long one");
    return 0;
}
