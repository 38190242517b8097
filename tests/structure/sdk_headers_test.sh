#!/usr/bin/env bash
# The simulated SDK is split into headers as on the device: each name below compiles with
# <windows.h> and the header that declares it, and fails with <windows.h> alone, so a device
# program that forgets an include fails to build here as it would for the device.
# Usage: sdk_headers_test.sh CXX SOURCE_DIR
set -uo pipefail
cxx=$1
include=$2/platform/include
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# header | a use of one of its names
cases=(
  '<string.h>|size_t n = wcslen(TEXT("ab"));'
  '<string.h>|int d = _wcsicmp(TEXT("a"), TEXT("A"));'
  '<string.h>|void Clear(char* p) { memset(p, 0, 4); }'
  '<stdio.h>|WCHAR text[8]; int w = _snwprintf(text, 8, TEXT("%d"), 1);'
  '<stdio.h>|FILE* Open() { return _wfopen(TEXT("\\a.txt"), TEXT("r")); }'
  '<stdio.h>|int Put(FILE* f) { return fwprintf(f, TEXT("%s"), TEXT("x")); }'
  '<stdlib.h>|int n = _wtoi(TEXT("12"));'
  '<stdlib.h>|void Step() {} int r = CeAtExit(Step); int s = atexit(Step);'
  '<ctype.h>|int h = iswctype(TEXT('"'"'a'"'"'), _HEX);'
  '<wchar.h>|long v = wcstol(TEXT("7"), nullptr, 10) + (long)wcslen(TEXT("a"));'
  '<tlhelp32.h>|PROCESSENTRY32 entry; DWORD flags = TH32CS_SNAPNOHEAPS;'
  '<tlhelp32.h>|BOOL Done(HANDLE s) { return CloseToolhelp32Snapshot(s); }'
  '<cpl.h>|NEWCPLINFO info; UINT message = CPL_NEWINQUIRE;'
  '<bthutil.h>|DWORD Mode() { DWORD m = BTH_POWER_OFF; BthGetMode(&m); return m; }'
)

compile() {  # source text → status of a syntax-only compile
  printf '%s\n' "$1" > "$work/use.cpp"
  "$cxx" -std=c++20 -fsyntax-only -w -I "$include" "$work/use.cpp" 2> "$work/errors"
}

failures=0
for row in "${cases[@]}"; do
  header=${row%%|*}
  use=${row#*|}
  if ! compile "#include <windows.h>
#include $header
$use"; then
    echo "FAIL: with $header: $use"; cat "$work/errors"; failures=$((failures + 1))
  fi
  if compile "#include <windows.h>
$use"; then
    echo "FAIL: <windows.h> alone declares what $header should: $use"; failures=$((failures + 1))
  fi
done

# The host's own C library stays reachable and unchanged beside the device's functions.
if ! compile '#include <string.h>
#include <wchar.h>
#include <string>
size_t n = wcslen(L"ab") + strlen("a");
long v = std::stol(std::wstring(L"5"));
std::wstring w = std::to_wstring(1.5);'; then
  echo "FAIL: the host's wide functions are no longer the ones std names"; cat "$work/errors"
  failures=$((failures + 1))
fi

echo "${#cases[@]} names, $failures failures"
[ $failures -eq 0 ]
