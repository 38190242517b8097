// Small helpers shared by the fuzz harnesses: reading the input as typed pieces, and
// stopping with a message when a property the harness checks does not hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz: property broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

inline void Require(bool holds, const char* what, const std::string& detail = {}) {
    if (!holds) Fail(what, detail);
}

// Takes bytes off the front of the input.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Left() const { return size_ - at_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return v;
    }
    // Up to `max` UTF-16 units, ending at the first zero unit or the end of the input.
    std::u16string Wide(size_t max) {
        std::u16string out;
        while (out.size() < max && Left() >= 2) {
            char16_t c = static_cast<char16_t>(Byte() | Byte() << 8);
            if (c == 0) break;
            out.push_back(c);
        }
        return out;
    }
    std::string_view Rest() {
        std::string_view rest(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
        at_ = size_;
        return rest;
    }
    const uint8_t* Here() const { return data_ + at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace fuzz
