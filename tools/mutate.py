#!/usr/bin/env python3
"""Puts known faults into the product one at a time and reports which ones the tests let through.

Each mutant names a product file, the text to change and what to change it to (one or more
pairs, all applied together), and the test suites (ctest labels) that should notice. The
script copies the working tree into a scratch folder once, builds it, and then for every
mutant: applies it, rebuilds, runs the named suites, restores the file. A mutant is "killed"
when a test fails, "survived" when every test passes, "no match" when its text is not in the
file any more (the table needs updating) and "does not build" when the change breaks the build.

    tools/mutate.py                    # every mutant
    tools/mutate.py --only watchdog    # those whose name contains the word
    tools/mutate.py --list
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PRODUCT = ["app", "link", "ui", "scenarios"]

# (name, file, [(original, mutated), ...], labels)
MUTANTS = [
    # watchdog
    ("watchdog: period 1000 ms", "link/link.cpp",
     [("kWatchdogPeriod = 2000;", "kWatchdogPeriod = 1000;")], PRODUCT),
    ("watchdog: checks while service is off", "link/link.cpp",
     [("        if (IsServiceRunning(&PointerState)) {", "        if (1) {")], PRODUCT),
    ("watchdog: failed mode query counted as on", "link/link.cpp",
     [("return BthGetMode(&mode) == 0 && mode != kBluetoothOff;",
       "return BthGetMode(&mode) != 0 || mode != kBluetoothOff;")], PRODUCT),
    ("watchdog: no watchdogExit test before the loop", "link/link.cpp",
     [("    if (WatchdogExitRequested()) return EndWatchdog(wake);\n    for (;;) {", "    for (;;) {")],
     PRODUCT),
    # Start
    ("Start: Cancel on 'Mouse not found' opens the list", "link/link.cpp",
     [('TEXT("Mouse not found"), kBoxStyleAsk) == IDOK) {', 'TEXT("Mouse not found"), kBoxStyleAsk) || 1) {')],
     PRODUCT),
    ("Start: 'Mouse not found' with MB_OK", "link/link.cpp",
     [('TEXT("Mouse not found"), kBoxStyleAsk)', 'TEXT("Mouse not found"), kBoxStyleTell)')], PRODUCT),
    ("Start: 'Unable to connect' caption changed", "link/link.cpp",
     [('TEXT("Unable to connect"), kBoxStyleTell', 'TEXT("Unable to Connect"), kBoxStyleTell')], PRODUCT),
    ("Start: 'Unable to connect' text changed", "link/link.cpp",
     [('"Unable to connect to Mouse. Please check', '"Unable to connect to mouse. Please check')], PRODUCT),
    ("Start: 'HID error' caption changed", "link/link.cpp",
     [('TEXT("HID error")', 'TEXT("HID Error")')], PRODUCT),
    ("Start: 'HID error' text changed", "link/link.cpp",
     [('Please Reinstall Wanderpad!', 'Please reinstall Wanderpad!')], PRODUCT),
    ("Start: result of SetReportWindow ignored", "link/link.cpp",
     [("if (!SetReportWindow(mainWindow)) {", "if (!SetReportWindow(mainWindow) && 0) {")], PRODUCT),
    ("Start: running set on the -3 path", "link/link.cpp",
     [('TEXT("Unable to connect"), kBoxStyleTell);\n        return -3;',
       'TEXT("Unable to connect"), kBoxStyleTell);\n        SetServiceRunning(state, TRUE);\n        return -3;')],
     PRODUCT),
    ("Start: running set on the -4 path", "link/link.cpp",
     [('TEXT("HID error"), kBoxStyleTell);\n        return -4;',
       'TEXT("HID error"), kBoxStyleTell);\n        SetServiceRunning(state, TRUE);\n        return -4;')],
     PRODUCT),
    ("Start: cursor not drawn", "link/link.cpp",
     [("    SetServiceRunning(state, TRUE);\n    DrawCursor(state);", "    SetServiceRunning(state, TRUE);")],
     PRODUCT),
    ("Start: Start/Stop button swap removed", "link/link.cpp",
     [("    ShowServiceState(state);\n    return 1;\n}\n\nint Stop", "    return 1;\n}\n\nint Stop")], PRODUCT),
    # HID driver link
    ("driver: parameter passed as null", "link/hid_driver.cpp",
     [("(LPVOID)kDriverParameter)", "NULL)")], PRODUCT),
    ("driver: BHI0: opened with GENERIC_READ", "link/hid_driver.cpp",
     [('TEXT("BHI0:"), 0, 0, NULL, OPEN_EXISTING', 'TEXT("BHI0:"), GENERIC_READ, 0, NULL, OPEN_EXISTING')],
     PRODUCT),
    ("driver: BHI0: opened with OPEN_ALWAYS", "link/hid_driver.cpp",
     [('TEXT("BHI0:"), 0, 0, NULL, OPEN_EXISTING', 'TEXT("BHI0:"), 0, 0, NULL, OPEN_ALWAYS')], PRODUCT),
    ("driver: handle never closed", "link/hid_driver.cpp",
     [("    CloseHandle(driver);\n    return TRUE;", "    return TRUE;")], PRODUCT),
    # cursor
    ("cursor: every index draws cell 0", "link/cursor.cpp",
     [("kCellWidth * CursorCell()", "kCellWidth * 0")], PRODUCT),
    ("cursor: restores on the second probe alone", "link/cursor.cpp",
     [("if (ProbeUnchanged(probe1, state->probeColor1) || ProbeUnchanged(probe2, state->probeColor2))",
       "if (ProbeUnchanged(probe2, state->probeColor2))")], PRODUCT),
    ("cursor: first probe read at the wrong point", "link/cursor.cpp",
     [("GetPixel(state->screenDC, state->x + width - 3, state->y + 3)",
       "GetPixel(state->screenDC, state->x + width - 3, state->y + 4)"),
      ("GetPixel(state->screenDC, state->drawnX + width - 3, state->drawnY + 3)",
       "GetPixel(state->screenDC, state->drawnX + width - 3, state->drawnY + 4)")], PRODUCT),
    # discovery
    ("discovery: port-name size limit two bytes over", "link/discovery.cpp",
     [('device->port_name, sizeof(device->port_name));', 'device->port_name, sizeof(device->port_name) + 2);')],
     PRODUCT),
    ("discovery: service-id size check dropped", "link/discovery.cpp",
     [("&serviceIdSize) &&\n        serviceIdSize < 128)", "&serviceIdSize))")], PRODUCT),
    ("discovery: stack defaults reloaded on every walk", "link/discovery.cpp",
     [("    if (StackDefaults.loaded) return;\n", "")], PRODUCT),
    ("discovery: active required to equal 1", "link/discovery.cpp",
     [('TEXT("active"), &value) && value)', 'TEXT("active"), &value) && value == 1)')], PRODUCT),
    ("discovery: a tab accepted after the 12 digits", "link/discovery.cpp",
     [("if (*p != 0 && *p != TEXT(' ')) return FALSE;",
       "if (*p != 0 && *p != TEXT(' ') && *p != TEXT('\\t')) return FALSE;")], PRODUCT),
    ("discovery: Start's discovery lock removed", "link/link.cpp",
     [("    LockDiscovery();\n    FindPairedMouse();\n    if (!MouseFound) {\n        UnlockDiscovery();",
       "    FindPairedMouse();\n    if (!MouseFound) {"),
      ("    int connected = ConnectSelectedMouse();\n    UnlockDiscovery();",
       "    int connected = ConnectSelectedMouse();")], PRODUCT),
    # actions
    ("actions: Open Program with Param and Param2 swapped", "app/report.cpp",
     [("LaunchProgram(SettingsTable[slot].Param, SettingsTable[slot].Param2);",
       "LaunchProgram(SettingsTable[slot].Param2, SettingsTable[slot].Param);")], PRODUCT),
    ("actions: Open Applet uses Param2", "app/report.cpp",
     [('LaunchProgram(TEXT("\\\\windows\\\\ctlpnl.exe"), SettingsTable[slot].Param);',
       'LaunchProgram(TEXT("\\\\windows\\\\ctlpnl.exe"), SettingsTable[slot].Param2);')], PRODUCT),
    ("actions: Show Desktop and Switch Task exchanged", "app/report.cpp",
     [("        case ACTION_SHOW_DESKTOP:\n            ShowDesktop();", "        case ACTION_SHOW_DESKTOP:\n            SwitchTask();"),
      ("        case ACTION_SWITCH_TASK:\n            SwitchTask();", "        case ACTION_SWITCH_TASK:\n            ShowDesktop();")],
     PRODUCT),
    ("actions: Reset Device with a wrong control code", "app/actions.cpp",
     [("KernelIoControl(IOCTL_HAL_REBOOT,", "KernelIoControl(IOCTL_HAL_REBOOT + 4,")], PRODUCT),
    ("actions: dy decoded from the wrong byte", "app/report.cpp",
     [("int dy = (signed char)((first >> 24) & 0xFF);", "int dy = (signed char)((first >> 8) & 0xFF);")],
     PRODUCT),
    ("actions: y clamp at screenHeight - 1", "app/report.cpp",
     [("speed.divisor, state->screenHeight);", "speed.divisor, state->screenHeight - 1);")], PRODUCT),
    # settings
    ("settings: right and middle defaults exchanged", "app/settings.cpp",
     [("if (slot >= SLOT_LEFT_BUTTON && slot <= SLOT_WHEEL_DOWN) return slot - 1;",
       "if (slot >= SLOT_LEFT_BUTTON && slot <= SLOT_WHEEL_DOWN) return slot == 2 ? 2 : slot == 3 ? 1 : slot - 1;")],
     PRODUCT),
    ("settings: a switch value of -1 counts as off", "ui/config_page.cpp",
     [("if (trayIcon != 0) AddTrayIcon", "if (trayIcon > 0) AddTrayIcon"),
      ("if (autoStart != 0) {", "if (autoStart > 0) {")],
     PRODUCT),
]


def run(cmd, cwd, log=None, timeout=None):
    with open(log or os.devnull, "w") as out:
        return subprocess.run(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, timeout=timeout).returncode


def copy_tree(scratch):
    """The working tree as it is now (tracked and new files), without build folders."""
    files = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT,
                           stdout=subprocess.PIPE, check=True).stdout.decode().split("\0")
    for f in files:
        if not f or not os.path.isfile(os.path.join(ROOT, f)):
            continue
        target = os.path.join(scratch, f)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(ROOT, f), target)


def failed_tests(log):
    names = []
    with open(log, errors="replace") as f:
        for line in f:
            line = line.strip()
            if line.endswith("(Failed)") or line.endswith("(Timeout)") or "(Subprocess aborted)" in line:
                names.append(line.split(" - ", 1)[-1].rsplit(" (", 1)[0])
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--scratch", default="/tmp/wanderpad-mutate")
    parser.add_argument("--only", default="", help="run the mutants whose name contains this text")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--keep", action="store_true", help="reuse the scratch build if there is one")
    args = parser.parse_args()

    mutants = [m for m in MUTANTS if args.only.lower() in m[0].lower()]
    if args.list:
        for m in mutants:
            print(f"{m[0]:55} {m[1]}")
        return 0

    scratch = args.scratch
    build = os.path.join(scratch, "build")
    if not (args.keep and os.path.isdir(build)):
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(scratch)
    copy_tree(scratch)
    print(f"scratch copy in {scratch}; building once", flush=True)
    if run(["cmake", "-S", ".", "-B", "build", "-G", "Ninja", "-DWANDERPAD_BENCH=OFF"], scratch,
           os.path.join(scratch, "configure.log")) != 0:
        print("configure failed; see configure.log")
        return 2
    if run(["cmake", "--build", "build", "-j", str(args.jobs)], scratch, os.path.join(scratch, "build.log")) != 0:
        print("the unmutated tree does not build; see build.log")
        return 2

    results = []
    for i, (name, path, edits, labels) in enumerate(mutants, 1):
        file = os.path.join(scratch, path)
        original = open(file).read()
        mutated = original
        missing = [o for o, _ in edits if o not in mutated]
        if missing:
            results.append((name, "no match", []))
            print(f"[{i}/{len(mutants)}] {name}: no match", flush=True)
            continue
        for o, n in edits:
            mutated = mutated.replace(o, n, 1)
        start = time.time()
        try:
            with open(file, "w") as f:
                f.write(mutated)
            log = os.path.join(scratch, f"mutant-{i}.log")
            if run(["cmake", "--build", "build", "-j", str(args.jobs)], scratch, log) != 0:
                status, killers = "does not build", []
            else:
                regex = "|".join(labels)
                rc = run(["ctest", "--test-dir", "build", "-L", regex, "-j", str(args.jobs), "--timeout", "120"],
                         scratch, log)
                killers = failed_tests(log)
                status = "killed" if rc != 0 else "survived"
        finally:
            with open(file, "w") as f:
                f.write(original)
        results.append((name, status, killers))
        print(f"[{i}/{len(mutants)}] {name}: {status} ({time.time() - start:.0f} s) {', '.join(killers[:3])}",
              flush=True)

    # The restored tree is built again, so the scratch build matches the sources.
    run(["cmake", "--build", "build", "-j", str(args.jobs)], scratch, os.path.join(scratch, "build.log"))
    print()
    survivors = [r for r in results if r[1] != "killed"]
    for name, status, _ in results:
        print(f"{status:15} {name}")
    print(f"\n{len(results) - len(survivors)} of {len(results)} killed")
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
