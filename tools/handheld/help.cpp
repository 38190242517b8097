/*
 * Supplies the usage text as one constant string covering the command line, the live window's keys
 * and the scenario language. Nothing is read or computed, so the text doesn't follow the code by
 * itself. Defaults and limits quoted in it have to be edited together with their counterparts: the
 * default scale of 2 is LiveOptions::scale, the 240 by 320 screen is also the starting size in
 * RunLive, and the 125 mouse reports a second match the 8 ms gap the live device leaves between
 * reports.
 */
#include "tools/handheld/help.h"

namespace handheld {

// The result points at a string literal, which lives as long as the program: the caller neither
// frees it nor needs to copy it, and each call gives the same text. Scenario commands, checks and
// keys described here are promises to the user, so a change to the parser or to the live window's
// key handling needs a matching change in the text.
const char* HelpText() {
    // Raw literals keep line breaks, quotes and backslashes as typed. In an ordinary literal the
    // \t of \tarnbit.txt would become a tab. The text ends at the first closing parenthesis
    // directly followed by a double quote, so no help line may contain that pair;
    // (caption="Bluetooth off") is fine because the quote comes first there. The compiler joins
    // the two adjacent literals with nothing between them: the blanks that end the first one
    // indent the line "left right up down" that opens the second, so trimming them would shift
    // that line to the margin.
    return R"(usage: handheld demo [--out DIR] [--image DIR]
       handheld run SCENARIO [--out DIR] [--image DIR] [--quiet]
       handheld check SCENARIO
       handheld schema
       handheld live [SCENARIO] [--scale N] [--out DIR] [--image DIR] [--quiet]
       handheld --help

The simulated Pocket PC handheld with Wanderpad installed, driven by a scenario.

  demo             runs the bundled demo scenario (tests/scenarios/demo.scn): a Bluetooth
                   mouse drives the device through TarnbitTray; output in handheld-out/
  run SCENARIO     runs a scenario file. Exit status 0 when every expect holds, 1 when one
                   fails or a step cannot be carried out (each said with its file:line),
                   2 when the scenario is malformed (nothing is run)
  check SCENARIO   only reads the scenario: exit 0 when it is well formed, else 2
  schema           prints the trace's events and their fields as a markdown table
  live [SCENARIO]  the device in a window, on real time, for a person to drive: the
                   scenario's lines up to its first mouse, stylus or key step set it up
                   (without one the default device boots and TarnbitTray starts); closing
                   the window writes the output as run does. Needs a display (DISPLAY or
                   WAYLAND_DISPLAY), else exit 2. --scale N enlarges the screen N times
                   (default 2)

options:
  --out DIR        where the run's output goes (default: handheld-out): trace.jsonl, the
                   screenshots, tarnbit.txt (a copy of the device's \tarnbit.txt when a
                   program wrote one) and device/, the device's folder
  --image DIR      the default device to boot from (default: device-image beside the
                   runner's build folder): store/ with the device's files, registry.reg
  --quiet          print failures only

keys of the live window:
  mouse mode (the default): the computer's pointer is captured and is the Bluetooth mouse:
                   its motion, left, middle and right buttons and wheel become the mouse's
                   reports, at most 125 a second, motion between them added up
  stylus mode:     a press, drag and release in the window touch the screen there
  F10              switches between mouse mode and stylus mode
  F11              releases the pointer (a click in the window captures it again)
  F1..F6           the hardware buttons app1..app6      F7  the power key
  arrows, Enter    the direction pad and its action key
  Escape, Backspace, Tab, Delete, Home, End, PgUp, PgDn   those keys of the device
  typed text       goes to the focused control as the device's keys type it
  F8               the Bluetooth switch (on / off)     F9  the mouse switched on or off
  F12              a screenshot: OUT/live-01.png, live-02.png ...
  Ctrl+Q           closes the window, as its close button does

A scenario is a text file, one command a line. '#' starts a comment (except in a colour
#RRGGBB). Words are separated by blanks; "double quotes" keep blanks, anywhere in a word
(caption="Bluetooth off"); inside them "" is a quote.
Times are device milliseconds: 250, 250ms, 2s, 1.5s. Device paths start with '\'.
Files of this machine are found relative to the scenario's folder. The device's clock is
virtual: a run gives the same trace every time (live runs on real time).

before the boot:
  screen W H                     screen size in pixels (default 240 320)
  device fresh                   boot a fresh copy of the image in OUT/device (default)
  device kept DIR                keep the device in DIR (relative to OUT) between runs;
                                 seeded from the image the first time
  boot                           boots the device: the shell starts

the registry and the object store (before or after the boot):
  reg import FILE.reg            applies a .reg file (REGEDIT4 or version 5.00)
  reg set KEY NAME TYPE VALUE    one value; KEY starts with HKLM, HKCU, HKCR or HKU; NAME @
                                 is the default value; TYPE sz, expand_sz, dword (a number),
                                 binary (bytes 01,a0,ff), multi_sz (one word per string)
  reg delete KEY [NAME]          a value, or the key with everything under it
  file put PATH HOSTFILE         copies a file of this machine to the device path
  file write PATH [TEXT]         writes the text (UTF-8) as the file's content
  file remove PATH               removes a file or a folder

after the boot:
  start PATH [COMMANDLINE]       starts a program by its device path
  wait DURATION                  lets device time pass
  radio on|off|discoverable      the user's Bluetooth switch
  radio fail N                   the next N switch-on attempts fail (-1: all, 0: none)
  fail NAME [N]                  the next N calls of a platform facility fail (-1: all,
                                 0: none); NAME as bluetooth.on, bluetooth.mode, driver.load,
                                 registry.open, registry.write, file.open, alloc,
                                 library.load, thread.create, window.create
  mouse pair|unpair              pairs the mouse with the device's stack, or removes it
  mouse connect|disconnect       the mouse switched on and in range, or off
  mouse move DX DY [for DURATION [rate R]]
                                 a motion in mouse counts: at once (reports of at most 127
                                 counts, 8 ms apart), or spread over the duration at R
                                 reports a second (1..125, default 125)
  mouse press|release BUTTON     BUTTON left, right or middle
  mouse click BUTTON [hold DURATION]   press and release (hold default 100 ms)
  mouse wheel N [for DURATION [rate R]]   N notches (positive: up); repeated at the rate
  mouse raw WPARAM LPARAM [for DURATION [rate R]]
                                 a report with exactly these parameters in hexadecimal
                                 (wParam: wheel bits 0-7, dx 16-23, dy 24-31; lParam: the
                                 mouse_event button flags); repeated at the rate
                                 Mouse reports queue: each command's first report leaves
                                 8 ms after the previous command's last, or now; they
                                 reach the device while it runs (wait)
  tap X Y [hold DURATION]        a stylus tap at screen pixels (hold default 50 ms)
  tap window TITLE|class=CLASS|id=N [hold DURATION]
                                 a tap at the centre of the frontmost visible window so
                                 named, or of a control by its id
  drag X0 Y0 X1 Y1 [for DURATION]  a stylus drag (default 200 ms)
  key press|release|tap KEY      a hardware key (it reaches the focused control); KEY is one of
    )"
           R"(left right up down return (enter, action) escape space tab back shift control
    menu home end prior next delete f1..f12 app1..app6 (the hardware buttons) ttalk
    tend off (the power key) a..z key0..key9, or a code (13, 0x0D)
  type TEXT                      types the text into the focused control, key by key (Shift
                                 for capitals and the like); a character no key types goes
                                 as the input panel sends it (trace event `character`)
  answer BUTTON                  the next message box is answered with ok, cancel, yes, no,
                                 retry, abort or ignore
  screenshot NAME                the screen as OUT/NAME.png

expectations (each is checked when the run reaches it):
  expect event NAME [FIELD=VALUE | FIELD~PATTERN]... [at T | between T0 T1 | within D]
                                 a trace event with these fields, after the event the
                                 previous `expect event` matched; at a device time, within
                                 a window of device time, or within D ms after that match
  expect event NAME [FIELDS]... count N [between T0 T1]
                                 exactly N such events in the whole trace
  expect no event NAME [FIELDS]... [between T0 T1 | within D]
                                 none after the previous match
  expect window TITLE|class=CLASS|id=N [CHECK]...
                                 CHECK: exists (default), missing, visible, hidden, front,
                                 enabled, disabled, checked, unchecked, text=TEXT, count=N;
                                 id=N names a control (a combo box's text is its selected
                                 entry)
  expect process NAME running|gone|count=N
  expect file PATH exists|missing|contains TEXT [count N]|matches PATTERN
  expect registry KEY NAME = VALUE|missing
                                 VALUE: a number for dword, the text for sz, bytes
                                 01,a0,ff for binary, strings joined by | for multi_sz
  expect pixel X Y #RRGGBB       the screen's colour at a pixel
PATTERN is an ECMAScript regular expression, searched for. NAME and FIELD are the trace's
(handheld schema lists them); a value of a number field is a number, of a flag true or false.
)";
}

}  // namespace handheld
