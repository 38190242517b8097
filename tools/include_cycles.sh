#!/usr/bin/env bash
# The product's include graph has no cycle. A component is one header with its source of the
# same name (app/scale.h + app/scale.cpp); it depends on another when its header or source
# includes that one's header. Prints the loop and fails when the components do not form a
# hierarchy, so each one can be understood and tested with only those below it.
# Usage: include_cycles.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
folders=(app link ui pickers cpl)

edges=$(
  for f in $(find "${folders[@]}" \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort); do
    from=${f%.*}
    echo "$from $from"  # every component is a node, even one without dependencies
    { grep -oE '^#include "[^"]+\.h"' "$f" || true; } | sed -E 's/^#include "(.*)\.h"$/\1/' |
      while read -r to; do if [ "$to" != "$from" ]; then echo "$from $to"; fi; done
  done
)

if ! order=$(printf '%s\n' "$edges" | tsort 2>"${TMPDIR:-/tmp}/include_cycles.$$"); then
  echo "include_cycles: the product's components include each other in a loop:" >&2
  sed 's/^tsort: /  /' "${TMPDIR:-/tmp}/include_cycles.$$" >&2
  rm -f "${TMPDIR:-/tmp}/include_cycles.$$"
  exit 1
fi
rm -f "${TMPDIR:-/tmp}/include_cycles.$$"
echo "include_cycles: $(printf '%s\n' "$order" | wc -l) components, no cycle"
