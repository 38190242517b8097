// A page of a system applet in cplmain.cpl: a top-level window of the calling process that
// shows labels and buttons as child windows and runs modally, as the device's property
// sheets do, until the user closes it.
#pragma once

#include <windows.h>

#include <string>

namespace ce::cplmain {

// What one page shows and how it answers its buttons.
class PageContent {
public:
    virtual ~PageContent() = default;
    // Creates the page's child windows.
    virtual void Build(HWND page) = 0;
    // A button of the page was pressed.
    virtual void Command(HWND page, int id) {}
};

// Child windows of a page, laid out in rows from the top of its client area.
HWND AddLabel(HWND page, int id, int row, const std::u16string& text);
HWND AddButton(HWND page, int id, int row, const std::u16string& text);

// Shows the page titled `title` for applet `applet`, sub-page `page`, traces it and returns
// once the page window is gone (0), or an error code when the window could not be made.
// A WM_QUIT that arrives meanwhile ends the page and is posted again for the caller's loop.
DWORD RunPage(int applet, int page, const std::u16string& title, PageContent& content);

}  // namespace ce::cplmain
