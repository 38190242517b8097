// Answering message boxes from a test or a scenario, as a user tapping their buttons would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ce/base.h"

namespace ce::probe {

struct MessageBoxView {
    HWND hwnd{};
    HWND owner{};  // the top-level window it disables, NULL for none
    uint32_t threadId = 0;
    std::u16string text;
    std::u16string caption;
    uint32_t style = 0;
    std::vector<int> buttons;  // IDOK, IDCANCEL, ... left to right
};

// Answers the oldest open box still waiting, or — when none waits — queues the answer for
// the next box shown; queued answers go to boxes in order. A queued answer that the box it
// reaches does not offer is dropped and the next one is tried. False (nothing queued) for a
// value that is no button (IDOK ... IDNO).
bool AnswerNextMessageBox(int answer);
// The boxes showing now, oldest first.
std::vector<MessageBoxView> OpenMessageBoxes();
// Answers one open box; false when it is not open, already answered, or lacks the button.
bool AnswerMessageBox(HWND box, int answer);
// Answers the newest open box.
bool AnswerMessageBox(int answer);
// Forgets the answers queued for boxes not shown yet.
void ClearQueuedMessageBoxAnswers();

}  // namespace ce::probe
