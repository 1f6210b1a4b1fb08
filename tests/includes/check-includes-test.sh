#!/usr/bin/env bash
# The include check of the build, on a small tree of its own: every include a
# folder may not make is reported with its file and line, and a tree that
# keeps to its rules passes.
#
#   tests/includes/check-includes-test.sh SOURCE-DIR RULES-FILE
set -uo pipefail
checker="$1/scripts/check-includes.sh"
rules=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

mkdir -p "$tree"/platform/{system,drawing,spool,pdf,framework,windows} "$tree"/app
write() {
  printf '%s\n' "${@:2}" >"$tree/$1"
}
write platform/system/Types.h '#pragma once' '#include <string>'
write platform/drawing/Face.cpp '#include "../system/Types.h"' '#include <hb.h>' '#include <fontconfig/fontconfig.h>'
write platform/spool/Queue.cpp '#include <cups/cups.h>' '#include "../system/Types.h"'
write platform/windows/Widget.cpp '#include <QWidget>' '#include "../framework/Frame.h"' '#include "../drawing/Face.h"'
write platform/framework/Frame.h '#pragma once' '#include "../pdf/Writer.h"'
write platform/pdf/Writer.h '#pragma once' '#include <zlib.h>'
write app/App.cpp '#include "../platform/framework/Frame.h"' '#include <vector>'

# The real rules on a tree that keeps to them.
if ! out=$(bash "$checker" "$tree" "$rules" 2>&1); then
  fail "a tree that keeps to the rules was refused: $out"
fi

# Each wrong include alone, and what the check must say of it.
cases=(
  "platform/pdf/Bad.cpp|#include <QWidget>|platform/pdf/Bad.cpp:1: <QWidget>"
  "platform/framework/Bad.cpp|#include <cups/cups.h>|platform/framework/Bad.cpp:1: <cups/cups.h>"
  "platform/drawing/Bad.cpp|#include \"../spool/Queue.h\"|platform/drawing/Bad.cpp:1: \"../spool/Queue.h\""
  "platform/framework/Bad.cpp|#include \"../windows/Widget.h\"|platform/framework/Bad.cpp:1: \"../windows/Widget.h\""
  "app/Bad.cpp|#include \"../platform/windows/Widget.h\"|app/Bad.cpp:1: \"../platform/windows/Widget.h\""
  "app/Bad.cpp|#include <unistd.h>|app/Bad.cpp:1: <unistd.h>"
  "platform/spool/Bad.cpp|#include \"Testing.h\"|platform/spool/Bad.cpp:1: \"Testing.h\": the product includes no test entries"
  "app/Bad.cpp|#include \"../platform/framework/Testing.h\"|app/Bad.cpp:1: \"../platform/framework/Testing.h\": the product"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$c"
  printf '%s\n' "$line" >"$tree/$file"
  if out=$(bash "$checker" "$tree" "$rules" 2>&1); then
    fail "$file with '$line' passed the check"
  elif [[ $out != *"$expected"* ]]; then
    fail "$file with '$line': the check said '$out', not '$expected'"
  fi
  rm "$tree/$file"
done

[ $failed -eq 0 ] && echo "every wrong include refused, the rest passed"
exit $failed
