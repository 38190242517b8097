// The wide formatter: parses each directive, reads its argument with the device's sizes and
// lays out sign, prefix, digits and padding. Only the digits of floating-point numbers come
// from the host's snprintf.
#include "platform/crt/wformat.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/crt/ansi.h"

namespace ce {

namespace {

// Collects output into a fixed buffer that keeps room for the terminator and notes when
// something did not fit, or hands it on in chunks to a sink; never more than a chunk is held.
class WideOutput {
public:
    using Sink = std::function<void(std::u16string_view)>;
    explicit WideOutput(Sink sink) : sink_(std::move(sink)), buffer_(chunk_), room_(kChunk) {}
    WideOutput(char16_t* buffer, size_t capacity) : buffer_(buffer), room_(capacity - 1) {}
    ~WideOutput() { Flush(); }
    WideOutput(const WideOutput&) = delete;
    WideOutput& operator=(const WideOutput&) = delete;

    void Put(char16_t c) {
        if (written_ == room_) {
            if (!sink_) {
                cut_ = true;
                return;
            }
            Flush();
        }
        buffer_[written_++] = c;
    }
    void Put(std::u16string_view s) {
        for (size_t i = 0; i < s.size() && !cut_; ++i) Put(s[i]);
    }
    void Repeat(char16_t c, size_t count) {
        for (size_t i = 0; i < count && !cut_; ++i) Put(c);
    }
    bool Cut() const { return cut_; }
    size_t Written() const { return written_; }
    void Terminate() { buffer_[written_] = 0; }
    void Flush() {
        if (sink_ && written_) sink_(std::u16string_view(buffer_, written_));
        if (sink_) written_ = 0;
    }

private:
    static constexpr size_t kChunk = 256;
    Sink sink_;
    char16_t chunk_[kChunk];
    char16_t* buffer_ = nullptr;
    size_t room_ = 0;
    size_t written_ = 0;
    bool cut_ = false;
};

// Owns a copy of the caller's argument list, so reading arguments leaves the caller's alone.
struct Arguments {
    explicit Arguments(va_list args) { va_copy(list, args); }
    ~Arguments() { va_end(list); }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    va_list list;
};

enum class Size { kDefault, kChar, kShort, kLong, kLongLong, kHostSize, kLongDouble, kNarrow, kWide };

struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    size_t width = 0;
    int precision = -1;  // -1: none given
    Size size = Size::kDefault;
    char16_t conversion = 0;
};

// Reads a decimal number, saturating rather than overflowing.
int ReadNumber(const char16_t*& p) {
    long long value = 0;
    while (*p >= u'0' && *p <= u'9') {
        value = value * 10 + (*p++ - u'0');
        if (value > INT_MAX) value = INT_MAX;
    }
    return static_cast<int>(value);
}

// Parses flags, width, precision and size after the '%'; p ends on the conversion letter.
Directive ParseDirective(const char16_t*& p, Arguments& args) {
    Directive d;
    for (;; ++p) {
        if (*p == u'-') {
            d.left = true;
        } else if (*p == u'+') {
            d.plus = true;
        } else if (*p == u' ') {
            d.space = true;
        } else if (*p == u'#') {
            d.alternate = true;
        } else if (*p == u'0') {
            d.zero = true;
        } else {
            break;
        }
    }
    if (*p == u'*') {
        ++p;
        const int width = va_arg(args.list, int);
        if (width < 0) d.left = true;  // a negative width from the list means left-aligned
        d.width = width < 0 ? -static_cast<long long>(width) : width;
    } else {
        d.width = static_cast<size_t>(ReadNumber(p));
    }
    if (*p == u'.') {
        ++p;
        if (*p == u'*') {
            ++p;
            const int precision = va_arg(args.list, int);
            d.precision = precision < 0 ? -1 : precision;  // negative: as if none were given
        } else {
            d.precision = ReadNumber(p);
        }
    }
    switch (*p) {
        case u'h':
            ++p;
            d.size = Size::kShort;
            if (*p == u'h') {
                ++p;
                d.size = Size::kChar;
            }
            break;
        case u'l':
            ++p;
            d.size = Size::kLong;
            if (*p == u'l') {
                ++p;
                d.size = Size::kLongLong;
            }
            break;
        case u'w':
            ++p;
            d.size = Size::kWide;
            break;
        case u'L':
            ++p;
            d.size = Size::kLongDouble;
            break;
        case u'z':
        case u't':
            ++p;
            d.size = Size::kHostSize;
            break;
        case u'j':
            ++p;
            d.size = Size::kLongLong;
            break;
        case u'I':
            if (p[1] == u'6' && p[2] == u'4') {
                p += 3;
                d.size = Size::kLongLong;
            } else if (p[1] == u'3' && p[2] == u'2') {
                p += 3;
                d.size = Size::kLong;
            } else {
                ++p;
                d.size = Size::kHostSize;
            }
            break;
        default:
            break;
    }
    d.conversion = *p;
    return d;
}

// The text of a conversion after its sign or prefix: head, then `zeros` zeros, then tail.
// The zeros of a large precision are counted, never built.
struct Body {
    std::u16string_view head;
    size_t zeros = 0;
    std::u16string_view tail;
    size_t Size() const { return head.size() + zeros + tail.size(); }
};

// Lays out [spaces][prefix][zeros][body][spaces] to the directive's width.
void Emit(WideOutput& out, const Directive& d, std::u16string_view prefix, const Body& body, bool zeroPad) {
    const size_t length = prefix.size() + body.Size();
    const size_t fill = d.width > length ? d.width - length : 0;
    auto putBody = [&] {
        out.Put(body.head);
        out.Repeat(u'0', body.zeros);
        out.Put(body.tail);
    };
    if (d.left) {
        out.Put(prefix);
        putBody();
        out.Repeat(u' ', fill);
    } else if (zeroPad) {
        out.Put(prefix);
        out.Repeat(u'0', fill);
        putBody();
    } else {
        out.Repeat(u' ', fill);
        out.Put(prefix);
        putBody();
    }
}

void Emit(WideOutput& out, const Directive& d, std::u16string_view prefix, std::u16string_view body,
          bool zeroPad) {
    Emit(out, d, prefix, Body{body, 0, {}}, zeroPad);
}

// Reads an integer argument of the directive's size; signed conversions sign-extend.
uint64_t ReadInteger(Arguments& args, Size size, bool isSigned, bool& negative) {
    int64_t value = 0;
    uint64_t bits = 0;
    switch (size) {
        case Size::kChar: {
            const int raw = va_arg(args.list, int);
            value = static_cast<signed char>(raw);
            bits = static_cast<unsigned char>(raw);
            break;
        }
        case Size::kShort: {
            const int raw = va_arg(args.list, int);
            value = static_cast<int16_t>(raw);
            bits = static_cast<uint16_t>(raw);
            break;
        }
        case Size::kLongLong:
            bits = va_arg(args.list, unsigned long long);
            value = static_cast<int64_t>(bits);
            break;
        case Size::kHostSize:
            bits = va_arg(args.list, size_t);
            value = static_cast<int64_t>(bits);
            break;
        default: {  // int and the device's 32-bit long
            const unsigned int raw = va_arg(args.list, unsigned int);
            value = static_cast<int32_t>(raw);
            bits = raw;
            break;
        }
    }
    negative = isSigned && value < 0;
    if (!isSigned) return bits;
    return negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

std::u16string Digits(uint64_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string text;
    do {
        text.insert(text.begin(), static_cast<char16_t>(digits[value % base]));
        value /= base;
    } while (value != 0);
    return text;
}

void FormatInteger(WideOutput& out, const Directive& d, Arguments& args) {
    const char16_t conv = d.conversion;
    const bool isSigned = conv == u'd' || conv == u'i';
    const unsigned base = (conv == u'x' || conv == u'X') ? 16 : conv == u'o' ? 8 : 10;
    bool negative = false;
    const uint64_t magnitude = ReadInteger(args, d.size, isSigned, negative);

    std::u16string digits;
    if (!(magnitude == 0 && d.precision == 0)) digits = Digits(magnitude, base, conv == u'X');
    size_t zeros = 0;
    if (d.precision > 0 && digits.size() < static_cast<size_t>(d.precision))
        zeros = static_cast<size_t>(d.precision) - digits.size();
    if (base == 8 && d.alternate && zeros == 0 && (digits.empty() || digits[0] != u'0'))
        digits.insert(digits.begin(), u'0');

    std::u16string prefix;
    if (isSigned) {
        if (negative) {
            prefix = u"-";
        } else if (d.plus) {
            prefix = u"+";
        } else if (d.space) {
            prefix = u" ";
        }
    }
    if (base == 16 && d.alternate && magnitude != 0) prefix = conv == u'X' ? u"0X" : u"0x";
    Emit(out, d, prefix, Body{{}, zeros, digits}, d.zero && d.precision < 0);
}

// Pointers print as the device shows them: upper-case hex, at least its 8 digits.
void FormatPointer(WideOutput& out, const Directive& d, Arguments& args) {
    const auto value = reinterpret_cast<uintptr_t>(va_arg(args.list, void*));
    std::u16string body = Digits(value, 16, true);
    if (body.size() < 8) body.insert(0, 8 - body.size(), u'0');
    Emit(out, d, u"", body, false);
}

// %c and %s are wide by default; %C and %S narrow; h forces narrow, l and w wide.
bool WantsNarrow(const Directive& d) {
    if (d.size == Size::kShort) return true;
    if (d.size == Size::kLong || d.size == Size::kWide) return false;
    return d.conversion == u'C' || d.conversion == u'S';
}

// Zero padding applies to characters and strings too on the device.
void FormatChar(WideOutput& out, const Directive& d, Arguments& args) {
    const int raw = va_arg(args.list, int);
    const char16_t c =
        WantsNarrow(d) ? WidenAnsi(static_cast<unsigned char>(raw)) : static_cast<char16_t>(raw);
    Emit(out, d, u"", std::u16string_view(&c, 1), d.zero);
}

void FormatString(WideOutput& out, const Directive& d, Arguments& args) {
    const size_t limit = d.precision < 0 ? SIZE_MAX : static_cast<size_t>(d.precision);
    std::u16string text;
    if (WantsNarrow(d)) {
        const char* s = va_arg(args.list, const char*);
        if (!s) s = "(null)";
        for (size_t i = 0; i < limit && s[i] != 0; ++i)
            text.push_back(WidenAnsi(static_cast<unsigned char>(s[i])));
    } else {
        const char16_t* s = va_arg(args.list, const char16_t*);
        if (!s) s = u"(null)";
        size_t length = 0;
        while (length < limit && s[length] != 0) ++length;
        text.assign(s, length);
    }
    Emit(out, d, u"", text, d.zero);
}

// The device writes exponents with at least three digits: 1.5e+000.
std::string WidenExponent(std::string text) {
    const size_t e = text.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= text.size()) return text;
    const size_t digits = e + 2;  // after the exponent's sign
    const size_t count = text.size() - digits;
    if (count < 3) text.insert(digits, 3 - count, '0');
    return text;
}

constexpr int kHostPrecision = 20000;

void FormatFloat(WideOutput& out, const Directive& d, Arguments& args) {
    const bool isLong = d.size == Size::kLongDouble;
    const long double value = isLong ? va_arg(args.list, long double) : va_arg(args.list, double);

    // The host formats the number alone; sign flags and precision go along, width stays here.
    // Past kHostPrecision every further digit is a zero (a long double's exact expansion ends
    // sooner); those are counted into the output, not asked of the host.
    const bool finite = std::isfinite(value);
    const char lower = static_cast<char>(d.conversion | 0x20);
    int precision = d.precision;
    size_t extraZeros = 0;
    if (precision > kHostPrecision) {
        // %g drops trailing zeros unless '#' keeps them.
        if (finite && (lower != 'g' || d.alternate)) extraZeros = static_cast<size_t>(precision - kHostPrecision);
        precision = kHostPrecision;
    }
    std::string hostFormat = "%";
    if (d.plus) hostFormat += '+';
    if (d.space) hostFormat += ' ';
    if (d.alternate) hostFormat += '#';
    if (precision >= 0) hostFormat += "." + std::to_string(precision);
    if (isLong) hostFormat += 'L';
    hostFormat += static_cast<char>(d.conversion);
    const auto print = [&](char* buffer, size_t size) {
        return isLong ? std::snprintf(buffer, size, hostFormat.c_str(), value)
                      : std::snprintf(buffer, size, hostFormat.c_str(), static_cast<double>(value));
    };
    const int length = print(nullptr, 0);
    if (length < 0) return;
    std::vector<char> digits(static_cast<size_t>(length) + 1);
    print(digits.data(), digits.size());
    std::string text(digits.data(), static_cast<size_t>(length));
    if (finite && (lower == 'e' || lower == 'g')) text = WidenExponent(text);

    // Sign and the 0x of %a go before any zero padding.
    size_t prefixLength = (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) ? 1 : 0;
    if (lower == 'a' && text.compare(prefixLength, 2, d.conversion == u'A' ? "0X" : "0x") == 0)
        prefixLength += 2;
    const std::u16string wide = WidenAnsi(text);
    const std::u16string_view all(wide);
    // The counted zeros belong after the last digit, before any exponent.
    size_t split = lower == 'f' ? all.size() : all.find_first_of(lower == 'a' ? u"pP" : u"eE", prefixLength);
    if (split == std::u16string_view::npos) split = all.size();
    const Body body{all.substr(prefixLength, split - prefixLength), extraZeros, all.substr(split)};
    Emit(out, d, all.substr(0, prefixLength), body, d.zero && finite);
}

void Format(WideOutput& out, const char16_t* format, va_list list) {
    Arguments args(list);
    for (const char16_t* p = format; *p && !out.Cut(); ++p) {
        if (*p != u'%') {
            out.Put(*p);
            continue;
        }
        const char16_t* start = p++;
        const Directive d = ParseDirective(p, args);
        switch (d.conversion) {
            case u'd':
            case u'i':
            case u'u':
            case u'o':
            case u'x':
            case u'X':
                FormatInteger(out, d, args);
                break;
            case u'p':
                FormatPointer(out, d, args);
                break;
            case u'c':
            case u'C':
                FormatChar(out, d, args);
                break;
            case u's':
            case u'S':
                FormatString(out, d, args);
                break;
            case u'f':
            case u'F':
            case u'e':
            case u'E':
            case u'g':
            case u'G':
            case u'a':
            case u'A':
                FormatFloat(out, d, args);
                break;
            case 0:
                // A directive cut off by the end of the format is kept as written.
                out.Put(std::u16string_view(start, static_cast<size_t>(p - start)));
                --p;
                break;
            default:
                // Any other letter after the directive is copied as is; "%%" prints "%". %n is
                // one of these: the device's runtime refuses to write through the format.
                out.Put(d.conversion);
                break;
        }
    }
}

}  // namespace

std::u16string FormatWide(const char16_t* format, va_list args) {
    std::u16string text;
    FormatWideTo([&](std::u16string_view chunk) { text += chunk; }, format, args);
    return text;
}

size_t FormatWideTo(const std::function<void(std::u16string_view)>& sink, const char16_t* format,
                    va_list args) {
    if (!format) return 0;
    size_t total = 0;
    WideOutput out([&](std::u16string_view chunk) {
        total += chunk.size();
        sink(chunk);
    });
    Format(out, format, args);
    out.Flush();
    return total;
}

size_t FormatWideCut(char16_t* out, size_t capacity, const char16_t* format, va_list args) {
    if (!out || capacity == 0) return 0;
    WideOutput output(out, capacity);
    if (format) Format(output, format, args);
    output.Terminate();
    return output.Written();
}

int FormatWideInto(char16_t* out, size_t capacity, const char16_t* format, va_list args) {
    if (!out || capacity == 0) return -1;
    WideOutput output(out, capacity);
    if (format) Format(output, format, args);
    output.Terminate();
    if (!format || output.Cut()) return -1;
    return static_cast<int>(output.Written());
}

}  // namespace ce
