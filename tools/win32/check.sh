#!/usr/bin/env bash
# The product also compiles for real 32-bit Windows: every source and header of the product's
# folders, with the MinGW-w64 cross compiler against that toolchain's own headers and ce_shim.h
# (the device-only names), without linking. A name that only the simulator defines fails here.
# Then every numeric constant the product uses must have the same value under those headers as
# under the simulated device's, so the product never builds with a desktop value.
set -euo pipefail
cd "$(dirname "$0")/../.."

CROSS=${WIN32_CXX:-i686-w64-mingw32-g++}
HOST=${HOST_CXX:-g++}
JOBS=${JOBS:-4}
folders=(app link ui pickers cpl)

if ! command -v "$CROSS" >/dev/null; then
  echo "check-win32: $CROSS is missing (Debian package g++-mingw-w64-i686; make setup)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The product's folders and nothing else are reachable with quotes: no simulator header.
mkdir -p "$work/src"
for f in "${folders[@]}"; do
  if [ -d "$f" ]; then ln -s "$PWD/$f" "$work/src/$f"; fi
done

flags=(-std=c++20 -Wall -Wextra -Werror -DUNICODE -D_UNICODE -fsyntax-only
       -iquote "$work/src" -I tools/win32/include -include tools/win32/ce_shim.h)

mapfile -t sources < <(find "${folders[@]}" -name '*.cpp' 2>/dev/null | sort)
mapfile -t headers < <(find "${folders[@]}" -name '*.h' 2>/dev/null | sort)

# Each header on its own, as its first includer sees it.
for h in "${headers[@]}"; do
  printf '#include "%s"\n' "$h" > "$work/header_$(echo "$h" | tr '/.' '__').cpp"
done

status=0
printf '%s\n' "${sources[@]}" "$work"/header_*.cpp |
  xargs -P "$JOBS" -I{} "$CROSS" "${flags[@]}" {} || status=1
if [ $status -ne 0 ]; then
  echo "check-win32: the product does not compile against the Win32 headers" >&2
  exit 1
fi

# Every upper-case name the product uses, except as a call, that the simulated headers
# define as a macro with a number: its value on the device, compared under the Win32 headers.
mapfile -t names < <(cat "${sources[@]}" "${headers[@]}" |
  grep -v '^ *#include' | grep -oE '\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\b *\(?|\b[A-Z]{2,}[0-9]*\b *\(?' |
  grep -v '($' | tr -d ' ' | sort -u | grep -vxE 'NULL|WINAPI|CALLBACK|APIENTRY')
{
  echo '#include <cstdio>'
  echo '#include <type_traits>'
  for h in windows.h commctrl.h aygshell.h tlhelp32.h cpl.h bthutil.h; do
    printf '#if __has_include(<%s>)\n#include <%s>\n#endif\n' "$h" "$h"
  done
  echo 'template <typename T> void Emit(const char* name, T value) {'
  echo '  if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)'
  echo '    std::printf("static_assert((long long)(%s) == %lldLL, \"%s is %lld on the device\");\n",'
  echo '                name, (long long)value, name, (long long)value);'
  echo '}'
  echo 'int main() {'
  for n in "${names[@]}"; do
    printf '#ifdef %s\n  Emit("%s", %s);\n#endif\n' "$n" "$n" "$n"
  done
  echo '}'
} > "$work/device_values.cpp"
"$HOST" -std=c++20 -w -I platform/include "$work/device_values.cpp" -o "$work/device_values"
"$work/device_values" > "$work/values_check.cpp"
if ! "$CROSS" "${flags[@]}" "$work/values_check.cpp" \
     -include tlhelp32.h -include cpl.h -include commctrl.h -include aygshell.h -include bthutil.h; then
  echo "check-win32: a constant the product uses has another value than on the device; fix ce_shim.h" >&2
  exit 1
fi

echo "check-win32: ${#sources[@]} sources and ${#headers[@]} headers compile for Win32;" \
  "$(grep -c static_assert "$work/values_check.cpp") constants keep the device's values"
