/*
 * Lists and answers the message boxes on the current device's board, which holds the open boxes
 * and the answers queued for later ones. The public functions take the scheduler lock before they
 * touch the board, so finding a box and answering it happen under one hold of the lock.
 * AnswerOpenBox has the last word on whether a box takes an answer.
 */
#include "platform/probe/message_box_probe.h"

#include "ce/user.h"
#include "platform/controls/message_box.h"
#include "platform/gdi/graphics.h"
#include "platform/kernel/device.h"
#include "platform/kernel/scheduler.h"

namespace ce::probe {

namespace {

// Takes no lock itself: the caller must already hold the scheduler's.
MessageBoxBoard& Board() {
    return Device::Current().Graphics().Boxes();
}

}  // namespace

bool AnswerNextMessageBox(int answer) {
    if (answer < IDOK || answer > IDNO) return false;
    Device& d = Device::Current();
    auto lock = d.Sched().Lock();
    // Only the first unanswered box is tried; when it refuses, the boxes after it are not asked.
    for (auto& box : Board().open)
        if (!box->answered) {
            if (AnswerOpenBox(*box, answer)) return true;
            break;  // the waiting box lacks that button: the answer is for a box to come
        }
    Board().queued.push_back(answer);
    return true;
}

std::vector<MessageBoxView> OpenMessageBoxes() {
    Device& d = Device::Current();
    auto lock = d.Sched().Lock();
    std::vector<MessageBoxView> out;
    for (auto& box : Board().open)
        if (!box->answered)
            out.push_back(MessageBoxView{HWND(box->hwnd), HWND(box->owner), box->threadId, box->text,
                                         box->caption, box->style, box->buttons});
    return out;
}

bool AnswerMessageBox(HWND hwnd, int answer) {
    Device& d = Device::Current();
    auto lock = d.Sched().Lock();
    for (auto& box : Board().open)
        if (box->hwnd == hwnd.value) return AnswerOpenBox(*box, answer);
    return false;
}

bool AnswerMessageBox(int answer) {
    Device& d = Device::Current();
    auto lock = d.Sched().Lock();
    // Searches from the back, where the newest box is, and passes over answered boxes still
    // listed. A refusal is returned as false and nothing is queued.
    for (auto it = Board().open.rbegin(); it != Board().open.rend(); ++it)
        if (!(*it)->answered) return AnswerOpenBox(**it, answer);
    return false;
}

void ClearQueuedMessageBoxAnswers() {
    Device& d = Device::Current();
    auto lock = d.Sched().Lock();
    Board().queued.clear();
}

}  // namespace ce::probe
