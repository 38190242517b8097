// The text of a one-line edit control with its selection: an anchor where the selection
// started and the caret at its moving end (equal when nothing is selected), and the limit
// on how many characters typing may make it hold.
#pragma once

#include <cstddef>
#include <string>

namespace ce {

class EditBuffer {
public:
    static constexpr size_t kDefaultLimit = 30000;  // what a new control accepts from typing
    static constexpr size_t kNoLimit = 0x7FFFFFFE;

    const std::u16string& Text() const { return text_; }
    size_t Length() const { return text_.size(); }
    size_t Caret() const { return caret_; }
    size_t Anchor() const { return anchor_; }
    size_t SelStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    size_t SelEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    bool HasSelection() const { return anchor_ != caret_; }
    size_t Limit() const { return limit_; }
    // 0 lifts the limit; text already beyond a new limit stays.
    void SetLimit(size_t limit) { limit_ = limit ? limit : kNoLimit; }

    // The whole text, caret at the start (what WM_SETTEXT does; no limit applies).
    void SetText(std::u16string text);
    // EM_SETSEL: -1 as the start drops the selection (the caret stays), -1 as the end (or
    // anything past the text) means the end; the caret goes to the end position.
    void Select(long start, long end);
    // Replaces the selection with as much of `insert` as the limit leaves room for (all of
    // it when `limited` is false); false when some of it did not fit.
    bool ReplaceSelection(std::u16string_view insert, bool limited);
    // Backspace: the selection, else the character before the caret. False when nothing went.
    bool DeleteBack();
    // Delete: the selection, else the character after the caret.
    bool DeleteForward();
    // Moves the caret to `to` (clamped); with `extend` the anchor stays, else it follows.
    void MoveCaret(size_t to, bool extend);
    // The word around `at` (letters and digits; a run of anything else is a word too).
    void SelectWordAt(size_t at);

private:
    std::u16string text_;
    size_t anchor_ = 0;
    size_t caret_ = 0;
    size_t limit_ = kDefaultLimit;
};

}  // namespace ce
