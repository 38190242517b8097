// The configuration page: built once in the main window, it shows the settings table and
// saves every change the user makes at once.
#include "ui/config_page.h"

#include <commctrl.h>
#include <string.h>

#include "app/app_path.h"
#include "app/debug_log.h"
#include "app/pointer_state.h"
#include "app/scale.h"
#include "app/settings.h"
#include "app/startup_state.h"
#include "link/link.h"
#include "pickers/picker.h"
#include "ui/commands.h"
#include "ui/main_window_state.h"
#include "ui/tray_icon.h"

// NULL until CreatePageControls stores the handles; the fill, selection and notification functions
// then send to the lists directly instead of looking them up by id.
HWND buttonList = NULL;
HWND cursorList = NULL;
HWND actionList = NULL;
HWND speedList = NULL;
LONG selectedButton = 0;
// BuildConfigurationPage replaces this with its own record; the default keeps SetCheck and
// UserGUISettingsChange from following a null pointer before that.
static MyInterfaceRecord* pageRecord = &MyInterface;

static const DWORD kGroupStyle = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
static const DWORD kCheckStyle = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX;
static const DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP;
// Without CBS_SORT the entries keep the order in which they are added, so an entry's index is also
// the number kept in NumVal. Sorting the lists would attach saved numbers to different texts.
static const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
static const DWORD kPushStyle = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;

// One control of the page, in layout units of a 240 x 320 screen.
struct PageControl {
    const WCHAR* className;
    const WCHAR* text;
    DWORD style;
    int id;
    // For the lists, height includes the dropped-down part, hence 100 units against 20 for the
    // labels and checkboxes.
    int x, y, width, height;
    BOOL onTop;  // brought to the top of its siblings once created (all but the groups)
};

// The first two groups share IDC_GROUP because nothing here looks them up; the Status group has
// its own id, by which LayoutConfigurationPage finds it. The last three rows are created with zero
// size and get their real place from that function.
static const PageControl kPageControls[] = {
    {TEXT("button"), TEXT("Configuration"), kGroupStyle, IDC_GROUP, 5, 5, 230, 65, FALSE},
    {TEXT("button"), TEXT("Show Tray icon"), kCheckStyle, IDC_SHOW_TRAY, 10, 25, 200, 20, TRUE},
    {TEXT("button"), TEXT("Start Wanderpad automatically"), kCheckStyle, IDC_AUTOSTART, 10, 45, 200, 20, TRUE},
    {TEXT("button"), TEXT("Mouse Actions"), kGroupStyle, IDC_GROUP, 5, 75, 230, 105, FALSE},
    {TEXT("static"), TEXT("Select Mouse Button"), kLabelStyle, IDC_BUTTON_LABEL, 8, 100, 147, 20, TRUE},
    {TEXT("static"), TEXT("Cursor"), kLabelStyle, IDC_CURSOR_LABEL, 158, 100, 72, 20, TRUE},
    {TEXT("combobox"), TEXT(""), kListStyle, IDC_BUTTON_LIST, 9, 115, 147, 100, TRUE},
    {TEXT("combobox"), TEXT(""), kListStyle, IDC_CURSOR_LIST, 159, 115, 72, 100, TRUE},
    {TEXT("static"), TEXT("Select Action"), kLabelStyle, IDC_ACTION_LABEL, 8, 140, 147, 20, TRUE},
    {TEXT("static"), TEXT("Speed:"), kLabelStyle, IDC_SPEED_LABEL, 158, 140, 72, 20, TRUE},
    {TEXT("combobox"), TEXT(""), kListStyle, IDC_ACTION_LIST, 9, 155, 147, 100, TRUE},
    {TEXT("combobox"), TEXT(""), kListStyle, IDC_SPEED_LIST, 159, 155, 72, 100, TRUE},
    {TEXT("button"), TEXT("Status"), kGroupStyle, IDC_STATUS_GROUP, 0, 0, 0, 0, FALSE},
    {TEXT("button"), TEXT("Start"), kPushStyle, IDC_START, 0, 0, 0, 0, TRUE},
    {TEXT("button"), TEXT("Stop"), kPushStyle | WS_DISABLED, IDC_STOP, 0, 0, 0, 0, TRUE},
};

// Where the Status group and the two buttons go in one orientation.
struct StatusPlacement {
    RECT group;  // x, y, width, height
    RECT start;
    RECT stop;
};
static const StatusPlacement kPortrait = {{5, 185, 230, 75}, {10, 205, 63, 20}, {10, 230, 63, 20}};
static const StatusPlacement kLandscape = {{240, 5, 75, 175}, {245, 25, 65, 20}, {245, 50, 65, 20}};

// The picker results a binding's text fields can hold: 254 characters.
static const size_t kBindingTextLimit = kSettingTextChars - 1;

static HWND CreatePageControl(const PageControl& control, MyInterfaceRecord* record) {
    // For a child window the menu argument carries the control id, which comes back in the low
    // word of WM_COMMAND's wParam and is what GetDlgItem searches for.
    HWND created = CreateWindowExW(0, control.className, control.text, control.style, DRAX(control.x),
                                   DRAY(control.y), DRAX(control.width), DRAY(control.height), record->window,
                                   (HMENU)(UINT_PTR)control.id, record->instance, NULL);
    // The group boxes are siblings of the controls they enclose, not their parents, so the
    // stacking order decides which of the overlapping windows lies above.
    if (control.onTop) BringWindowToTop(created);
    return created;
}

// Creates the controls in table order and keeps the handles of the four lists and the two push
// buttons. The checkboxes and the Status group are fetched by id when needed.
static void CreatePageControls(MyInterfaceRecord* record) {
    for (size_t i = 0; i < sizeof(kPageControls) / sizeof(kPageControls[0]); ++i) {
        HWND created = CreatePageControl(kPageControls[i], record);
        switch (kPageControls[i].id) {
            case IDC_BUTTON_LIST:
                buttonList = created;
                break;
            case IDC_CURSOR_LIST:
                cursorList = created;
                break;
            case IDC_ACTION_LIST:
                actionList = created;
                break;
            case IDC_SPEED_LIST:
                speedList = created;
                break;
            case IDC_START:
                startButton = created;
                break;
            case IDC_STOP:
                stopButton = created;
                break;
            default:
                break;
        }
    }
}

// Works by position: the resource's OK, Cancel becomes Hide, OK, Cancel after the first insertion
// and Hide, Menu, OK, Cancel after the second. The higher position goes first; deleting 2 first
// would move Cancel down to 2 and leave nothing at 3.
static void CreatePageMenuBar(MyInterfaceRecord* record) {
    record->menuBarWindow = record->menuBar.Create(record->window, record->instance);
    record->menuBar.InsertButton(0, TEXT("Hide"), IDM_HIDE);
    record->menuBar.InsertButton(1, TEXT("Menu"), IDM_MENU);
    // The resource's "OK" and "Cancel", pushed to positions 2 and 3 by the insertions.
    record->menuBar.DeleteButton(3);
    record->menuBar.DeleteButton(2);
}

// CB_SETCURSEL sends no notification to the parent, so filling the page from the settings does not
// save them again.
static void Select(HWND list, LONG entry) {
    SendMessage(list, CB_SETCURSEL, (WPARAM)entry, 0);
}

// Gives CB_ERR, which is -1, when no entry is selected.
static LONG SelectedEntry(HWND list) {
    return (LONG)SendMessage(list, CB_GETCURSEL, 0, 0);
}

static void SetCheck(int id, LONG value) {
    SendMessage(GetDlgItem(pageRecord->window, id), BM_SETCHECK, value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

// An automatic checkbox has already changed its state when its click arrives, so this reads the
// new value, reduced to the 0 or 1 that the settings table keeps.
static LONG CheckValue(int id) {
    return SendMessage(GetDlgItem(mainWindow, id), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

// Slots 6 to 9 keep only their number; their texts are read into scratch buffers.
static LONG LoadNumberSlot(int slot, LONG fallback) {
    WCHAR scratch[MAX_PATH];
    WCHAR scratch2[MAX_PATH];
    if (!LoadSetting(slot, &SettingsTable[slot], scratch, scratch2)) SettingsTable[slot].NumVal = fallback;
    return SettingsTable[slot].NumVal;
}

// Unlike the number slots, a binding needs its two texts later, so they are loaded straight into
// the record. A slot that fails to load gets its default action number.
static void LoadBindings() {
    for (int slot = SLOT_LEFT_BUTTON; slot <= SLOT_WHEEL_DOWN; ++slot) {
        SettingRecord* record = &SettingsTable[slot];
        if (!LoadSetting(slot, record, record->Param, record->Param2)) record->NumVal = DefaultSettingValue(slot);
    }
}

// The order matters: the record comes first because SetCheck reads it, the controls must exist
// before they are placed, and a list must be filled before an entry can be selected in it.
int BuildConfigurationPage(MyInterfaceRecord* record) {
    pageRecord = record;
    CreatePageMenuBar(record);
    CreatePageControls(record);
    LayoutConfigurationPage(record->window);

    FillButtonList(buttonList);
    FillCursorList(cursorList);
    FillActionList(actionList);
    LoadBindings();
    Select(buttonList, selectedButton);
    // The binding slots start at 1 and the list entries at 0, so entry 0 shows slot 1 and entry 4
    // shows slot 5. LoadBindings must have run before this reads the table.
    Select(actionList, SettingsTable[selectedButton + 1].NumVal);

    FillSpeedList(speedList);
    Select(speedList, LoadNumberSlot(SLOT_SPEED, DefaultSettingValue(SLOT_SPEED)));

    LONG trayIcon = LoadNumberSlot(SLOT_TRAY_ICON, 0);
    SetCheck(IDC_SHOW_TRAY, trayIcon);
    // The icon is added here directly, because setting the checkbox from code does not send the
    // command that would reach UserGUISettingsChange.
    if (trayIcon != 0) AddTrayIcon(record->window, ID_TRAY_ICON, record->icon);

    LONG autoStart = LoadNumberSlot(SLOT_AUTO_START, 0);
    SetCheck(IDC_AUTOSTART, autoStart);

    Select(cursorList, LoadNumberSlot(SLOT_CURSOR, 0));

    // Comes last, when the settings are in the table and both push buttons have been created and
    // placed.
    if (autoStart != 0) {
        DebugLog(TEXT("Do autostart"));
        Start(&PointerState);
    }
    return 1;
}

// Reads right and bottom as a width and a height, not as edges: {10, 205, 63, 20} is a control 63
// wide and 20 high at (10, 205), in layout units before scaling.
static void Place(HWND control, const RECT& at) {
    MoveWindow(control, DRAX(at.left), DRAY(at.top), DRAX(at.right), DRAY(at.bottom), FALSE);
}

// Depends on PointerState holding the current screen size and on the controls existing. A 240 x
// 320 screen gets kPortrait, a 320 x 240 one kLandscape. The other controls keep the place they
// were created at.
void LayoutConfigurationPage(HWND window) {
    // A square screen takes the landscape set.
    const StatusPlacement& placement =
        PointerState.screenWidth < PointerState.screenHeight ? kPortrait : kLandscape;
    Place(GetDlgItem(window, IDC_STATUS_GROUP), placement.group);
    Place(startButton, placement.start);
    Place(stopButton, placement.stop);
}

void FillButtonList(HWND list) {
    for (LONG i = 0; i < ButtonNames.count; ++i) SendMessage(list, CB_ADDSTRING, 0, (LPARAM)ButtonNames.names[i]);
}

void FillActionList(HWND list) {
    for (LONG i = 0; i < ActionNames.count; ++i) SendMessage(list, CB_ADDSTRING, 0, (LPARAM)ActionNames.names[i]);
}

void FillSpeedList(HWND list) {
    for (int i = 0; i < kSpeedLabelCount; ++i) SendMessage(list, CB_ADDSTRING, 0, (LPARAM)SpeedLabels[i]);
}

void FillCursorList(HWND list) {
    for (int i = 0; i < kCursorNameCount; ++i) SendMessage(list, CB_ADDSTRING, 0, (LPARAM)CursorNames[i]);
}

// Changes what the page shows, not a setting: the action list turns to the binding of the newly
// chosen button, and nothing is saved.
static void OnButtonChosen() {
    LONG entry = SelectedEntry(buttonList);
    if (entry == selectedButton) return;
    // Only a listed button has a slot; the list holds nothing else.
    if (entry < 0 || entry >= ButtonNames.count) return;
    selectedButton = entry;
    Select(actionList, SettingsTable[selectedButton + 1].NumVal);
}

static void OnListChosen(HWND list, int slot) {
    LONG entry = SelectedEntry(list);
    // Choosing the current entry again neither saves nor opens a picker.
    if (entry == SettingsTable[slot].NumVal) return;
    if (slot == SLOT_SPEED) DebugLog(TEXT("speed change"));
    UserGUISettingsChange(slot, entry);
}

// The checkboxes are handled before the notification code is examined; the lists act on one code
// only.
void HandlePageCommand(int command, int notification) {
    switch (command) {
        case IDC_SHOW_TRAY:
            UserGUISettingsChange(SLOT_TRAY_ICON, CheckValue(IDC_SHOW_TRAY));
            return;
        case IDC_AUTOSTART:
            UserGUISettingsChange(SLOT_AUTO_START, CheckValue(IDC_AUTOSTART));
            return;
        default:
            break;
    }
    // A list sends several notifications while it opens, moves and closes. CBN_SELENDOK means the
    // user accepted an entry, so a cancelled list changes nothing.
    if (notification != CBN_SELENDOK) return;
    switch (command) {
        case IDC_BUTTON_LIST:
            OnButtonChosen();
            break;
        case IDC_CURSOR_LIST:
            OnListChosen(cursorList, SLOT_CURSOR);
            break;
        case IDC_ACTION_LIST:
            // The action belongs to the button shown in the other list, so the slot is worked out
            // at the moment of the choice.
            OnListChosen(actionList, selectedButton + 1);
            break;
        case IDC_SPEED_LIST:
            OnListChosen(speedList, SLOT_SPEED);
            break;
        default:
            break;
    }
}

// Runs the picker for an "Open Program" or "Open Applet" binding; false when the user chose
// nothing, or a result that the binding's texts cannot hold whole.
static BOOL PickTarget(LONG action, SettingRecord* record) {
    WCHAR target[kPickerTextChars];
    WCHAR arguments[kPickerTextChars];
    // Zeroed so that a picker that writes nothing leaves an empty target, which counts as no
    // choice.
    memset(target, 0, sizeof(target));
    memset(arguments, 0, sizeof(arguments));
    PickerRecord picker;
    if (action == ACTION_OPEN_PROGRAM)
        BrowseFile(&picker, appInstance, mainWindow, TEXT("Add Shortcut or Program"), TEXT(""),
                   TEXT("exe.|knl."), target, arguments,
                   JoinAppPath(AppDirectory, TEXT("Images"), TEXT("imgBrowseShortcuts.jpg")));
    else
        BrowseApplet(&picker, appInstance, mainWindow, TEXT("Add Applet"), TEXT(""), TEXT("lpc."), target,
                     arguments, JoinAppPath(AppDirectory, TEXT("Images"), TEXT("imgBrowseApplets.jpg")));
    // Forces an end within each buffer, so the wcslen calls below cannot run past it.
    target[kPickerTextChars - 1] = 0;
    arguments[kPickerTextChars - 1] = 0;
    if (target[0] == 0) return FALSE;
    // A cut path would start something else, so a result that does not fit is refused.
    if (wcslen(target) > kBindingTextLimit || wcslen(arguments) > kBindingTextLimit) {
        DebugLog(TEXT("UserGUISettingsChange::picker result too long: %d %d"), (int)wcslen(target),
                 (int)wcslen(arguments));
        return FALSE;
    }
    // Copied only after both texts have passed the length check, so a refused result leaves the
    // old binding whole. A text of 254 characters still fits with its terminating zero.
    wcscpy(record->Param, target);
    wcscpy(record->Param2, arguments);
    return TRUE;
}

// Shared end of every change made on the page: apply it, update the table, then save. The range
// check comes first because slot indexes SettingsTable.
void UserGUISettingsChange(LONG slot, LONG value) {
    if (slot < SLOT_LEFT_BUTTON || slot > SLOT_CURSOR) return;
    // The icon follows the checkbox immediately; exactly 1 adds it and other values remove it.
    if (slot == SLOT_TRAY_ICON) {
        if (value == 1)
            AddTrayIcon(mainWindow, ID_TRAY_ICON, pageRecord->icon);
        else
            RemoveTrayIcon(mainWindow, ID_TRAY_ICON);
    }
    DebugLog(TEXT("UserGUISettingsChange %d %d"), slot, value);
    SettingRecord* record = &SettingsTable[slot];
    // The slot test is needed because speed, cursor and switch values are numbers too, and one
    // equal to an action's number must not open a picker.
    if (slot <= SLOT_WHEEL_DOWN && (value == ACTION_OPEN_PROGRAM || value == ACTION_OPEN_APPLET)) {
        // Leaving here keeps the old number and texts in the table and saves nothing.
        if (!PickTarget(value, record)) return;
    }
    record->NumVal = value;
    // The texts are passed for every slot; this function rewrites them only after a successful
    // pick, so another action keeps the earlier target.
    SaveSetting(slot, record->NumVal, record->Param, record->Param2);
}
