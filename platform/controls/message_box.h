// Message boxes: the platform's modal box window and what answers it.
#pragma once

#include <memory>

#include "platform/controls/message_box_board.h"

namespace ce {

// The buttons a style's type (MB_OK, MB_OKCANCEL, ...) shows, left to right; empty for none known.
std::vector<int> ButtonsOf(uint32_t style);

// With the kernel lock held: answers an open box that has no answer yet and offers the
// button; wakes its thread. False otherwise.
bool AnswerOpenBox(OpenMessageBox& box, int answer);

}  // namespace ce
