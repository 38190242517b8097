#!/usr/bin/env bash
# Makes the README's picture of the live window again: the live test that drives the cursor
# with the mouse captures the window from its own virtual X server; this copies that capture.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
cmake --build "$BUILD" --target live_tests handheld-bin >/dev/null
"$BUILD/tests/live_tests" --gtest_filter='LiveWindow.TheComputersMouseDrivesTheCursorThroughTheBluetoothMouse'
cp "$BUILD/live-out/TheComputersMouseDrivesTheCursorThroughTheBluetoothMouse/window.png" docs/images/live-window.png
echo "docs/images/live-window.png"
