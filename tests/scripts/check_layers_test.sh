#!/usr/bin/env bash
# Runs the layer check (the script given as the argument) on a small tree of
# two libraries and a tools library, once as built and once for each change
# in the table below, and compares its verdict and message with the table's.
# Files are written and changed with the shell's own commands: the test runs
# with every test run, and each program started costs time.
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree" || exit 1

# write <file> <text>: the file holding the text and a line end.
write() {
  printf '%s\n' "$2" >"$1"
}

mkdir -p low/a low/b low/c low/d low/e high tools
write CMakeLists.txt 'set(FACEOFF_SUBSYSTEMS low high tools app)'
write low/CMakeLists.txt '# The low library: its folders in layers.
#   low         the files directly in low/
#   a           the bottom; low
#   b, c        one unit; a and each other
#   d           the top, its entry on two
#               lines; every folder above
faceoff_library(low)'
write high/CMakeLists.txt 'faceoff_library(high DEPS low)'
write tools/CMakeLists.txt 'faceoff_library(tools DEPS low)'
write low/r.h '#pragma once'
write low/a/a.h $'#pragma once\n#include "low/r.h"'
write low/b/b.h $'#pragma once\n#include "low/a/a.h"\n#include "low/c/c.h"'
write low/c/c.h $'#pragma once\n#include "low/b/b.h"'
write low/d/d.h $'#pragma once\n#include "low/b/b.h"\n#include "low/r.h"\n#include <vector>'
write high/h.h $'#pragma once\n#include "low/d/d.h"\n#include "other/x.h"'

# Each case: what it shows, the file changed (made for the case if missing),
# the text replaced in it ("" to add a line at its end), the text put in its
# place, and the message the check must give, or "" where it must pass.
cases=(
  "the tree as built" low/r.h "" "" ""
  "tools include any library" tools/t.h "" '#include "high/h.h"' ""
  "a folder includes one listed after it" low/a/a.h "" '#include "low/b/b.h"'
    'low/a/a.h:3: #include "low/b/b.h" runs upward: low/b/ is listed after low/a/ in low/CMakeLists.txt'
  "the library's own files include a folder" low/r.h "" '#include "low/a/a.h"'
    'low/r.h:2: #include "low/a/a.h" runs upward: low/a/ is listed after "low" (the files directly in low/)'
  "a folder includes a lower one its entry does not name" low/b/b.h "" '#include "low/r.h"'
    "low/b/b.h:4: #include \"low/r.h\": the entry of low/b/ in low/CMakeLists.txt's layer comment does not name low (it names: a and each other)"
  "a library includes one that links it" low/d/d.h "" '#include "high/h.h"'
    'low/d/d.h:5: #include "high/h.h" runs upward: high links low'
  "a library includes one it does not link" high/h.h "" '#include "tools/t.h"'
    'high/h.h:4: #include "tools/t.h": high does not link tools'
  "a folder with no entry" low/e/e.h "" "" 'low/e/e.h: low/e/ is in no entry of low/CMakeLists.txt'
  "an entry with no folder" low/CMakeLists.txt "#   d " $'#   f           gone; a\n#   d '
    'low/CMakeLists.txt:5: layer entry lists f, which has no files in low/'
  "an entry naming a folder listed after it" low/CMakeLists.txt "; a and" "; a, d and"
    'low/CMakeLists.txt:4: layer entry lets b, c include d, which is listed after it'
  "an entry naming no folder" low/CMakeLists.txt "; a and each other" "; a, e"
    'low/CMakeLists.txt:4: layer entry of b, c names "e" after its ";", which is no folder listed'
  "an entry without two spaces after its folders" low/CMakeLists.txt "a           the" "a the"
    'low/CMakeLists.txt:3: layer entry "a the bottom; low" does not start with folder names'
)

failures=0
for ((i = 0; i < ${#cases[@]}; i += 5)); do
  what=${cases[i]} file=${cases[i + 1]} old=${cases[i + 2]} new=${cases[i + 3]} expected=${cases[i + 4]}
  made=
  if [ -e "$file" ]; then
    kept=$(<"$file")
  else
    made=1
    kept='#pragma once'
  fi
  if [ -z "$old" ]; then
    write "$file" "$kept${new:+$'\n'$new}"
  else
    write "$file" "${kept/"$old"/"$new"}"
  fi
  output=$("$check" "$tree" 2>&1)
  status=$?
  if [ -n "$made" ]; then
    rm "$file"
  else
    write "$file" "$kept"
  fi
  if [ -z "$expected" ]; then
    [ "$status" -eq 0 ] && continue
  elif [ "$status" -ne 0 ] && [[ $output == *"$expected"* ]]; then
    continue
  fi
  echo "FAILED: $what (status $status; expected ${expected:-a pass}); the check said:"
  echo "$output"
  failures=$((failures + 1))
done
echo "$((${#cases[@]} / 5 - failures)) of $((${#cases[@]} / 5)) cases as expected"
[ "$failures" -eq 0 ]
