/*
 * Edits a string together with two offsets, anchor and caret, which every edit leaves inside the
 * text. Replacing, deleting and moving without extending bring both to one position. Only
 * ReplaceSelection looks at the limit, and only when asked.
 */
#include "platform/controls/edit_buffer.h"

#include <algorithm>

namespace ce {

namespace {

bool IsWordChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
           c >= 0xC0;
}

}  // namespace

void EditBuffer::SetText(std::u16string text) {
    text_ = std::move(text);
    anchor_ = caret_ = 0;
}

void EditBuffer::Select(long start, long end) {
    auto clamp = [&](long v) {
        return v < 0 ? text_.size() : std::min(static_cast<size_t>(v), text_.size());
    };
    if (start == -1) {
        anchor_ = caret_;
        return;
    }
    anchor_ = clamp(start);
    // An end before the start is not swapped: the caret then lies left of the anchor.
    caret_ = clamp(end);
}

bool EditBuffer::ReplaceSelection(std::u16string_view insert, bool limited) {
    size_t start = SelStart(), end = SelEnd();
    size_t kept = text_.size() - (end - start);
    // Text already past the limit gets no room, as the unsigned subtraction would wrap. With limit
    // 10, length 9 and 2 selected, kept is 7 and room 3, so 5 characters are cut to 3.
    size_t room = limited ? (kept >= limit_ ? 0 : limit_ - kept) : insert.size();
    bool fits = insert.size() <= room;
    std::u16string_view piece = insert.substr(0, std::min(room, insert.size()));
    text_.replace(start, end - start, piece);
    anchor_ = caret_ = start + piece.size();
    return fits;
}

bool EditBuffer::DeleteBack() {
    if (HasSelection()) {
        ReplaceSelection({}, false);
        return true;
    }
    if (caret_ == 0) return false;
    text_.erase(caret_ - 1, 1);
    anchor_ = --caret_;
    return true;
}

bool EditBuffer::DeleteForward() {
    if (HasSelection()) {
        ReplaceSelection({}, false);
        return true;
    }
    if (caret_ >= text_.size()) return false;
    text_.erase(caret_, 1);
    anchor_ = caret_;
    return true;
}

void EditBuffer::MoveCaret(size_t to, bool extend) {
    caret_ = std::min(to, text_.size());
    if (!extend) anchor_ = caret_;
}

void EditBuffer::SelectWordAt(size_t at) {
    at = std::min(at, text_.size());
    if (text_.empty()) return MoveCaret(0, false);
    // At the end, the last character decides; empty text has already returned, so at - 1 cannot
    // wrap. In "ab, cd", position 2 selects 2 to 4.
    size_t probe = at < text_.size() ? at : at - 1;
    bool word = IsWordChar(text_[probe]);
    size_t start = probe, end = probe + 1;
    while (start > 0 && IsWordChar(text_[start - 1]) == word) --start;
    while (end < text_.size() && IsWordChar(text_[end]) == word) ++end;
    anchor_ = start;
    caret_ = end;
}

}  // namespace ce
