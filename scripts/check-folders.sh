#!/usr/bin/env bash
# Checks the folder rules of src/: the folders (core/text, core/layout, ..., ui/windows, ...,
# app) include each other in one direction only, the core includes nothing of ui/ or app/ and
# no widget or printer header, and ui/ nothing of app/. Prints each fault; exits 1 on any.
set -euo pipefail
cd "$(dirname "$0")/../src"
fail=0

folder() { # PATH -> its folder: two levels below src/, app/ as one
  case $1 in
    app/*) echo app ;;
    *) echo "$1" | cut -d/ -f1-2 ;;
  esac
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
  from=$(folder "$file")
  { grep -oE '^#include "[a-z]+/[a-z0-9_]+/?[a-z0-9_./]*"' "$file" || true; } | sed -E 's/^#include "(.*)"/\1/' |
    while IFS= read -r inc; do
      to=$(folder "$inc")
      [ "$from" = "$to" ] || echo "$from $to $file"
    done
done < <(find core ui app -name '*.h' -o -name '*.cpp' | sort) > "$edges"

# Layers: core below ui below app.
while read -r from to file; do
  case "$from:$to" in
    core/*:ui/* | core/*:app | ui/*:app)
      echo "folder rule: $file ($from) includes $to, a layer above it" >&2
      fail=1 ;;
  esac
done < "$edges"

# Cycles between folders: tsort names the folders of each loop it finds.
if ! loops=$(cut -d' ' -f1,2 "$edges" | sort -u | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  if [ -n "$loops" ]; then
    echo "folder rule: the includes of these folders form a cycle:" >&2
    echo "$loops" >&2
    fail=1
  fi
fi

# The core links Qt Core and Gui only.
if grep -rnE '#include <(QtWidgets/|QWidget|QDialog|QMainWindow|QApplication|QPrinter|QPrintDialog|QAbstractButton|QLineEdit|QLabel|QPushButton)' core; then
  echo "folder rule: the core includes widget or printer headers (above)" >&2
  fail=1
fi
[ $fail = 0 ] && echo "folders: no cycles, layers kept"
exit $fail
