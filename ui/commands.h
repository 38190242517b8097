// Command and control identifiers of the main window and its configuration page.
#pragma once

// Soft keys and the popup menu.
#define IDM_HIDE 768
#define IDM_MENU 769
#define IDM_START 773
#define IDM_STOP 774
#define IDM_HELP 776
#define IDM_ABOUT 777

// Controls of the page.
#define IDC_SHOW_TRAY 801
#define IDC_AUTOSTART 802
#define IDC_START 803
#define IDC_STOP 804
#define IDC_BUTTON_LABEL 805
#define IDC_CURSOR_LABEL 806
#define IDC_ACTION_LABEL 807
#define IDC_SPEED_LABEL 808
#define IDC_BUTTON_LIST 817
#define IDC_CURSOR_LIST 818
#define IDC_ACTION_LIST 819
#define IDC_SPEED_LIST 820
#define IDC_GROUP 1991
#define IDC_STATUS_GROUP 1992
