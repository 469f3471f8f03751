#!/usr/bin/env bash
# Checks the folder rules of src/: the folders (core/text, core/layout, ..., ui/windows, ...,
# app) include each other in one direction only, the core includes nothing of ui/ or app/ and
# no widget or printer header, and ui/ nothing of app/. Prints each fault; exits 1 on any.
#   scripts/check-folders.sh [SRC_DIR]     (SRC_DIR: the tree to check, src/ by default)
set -euo pipefail
cd "${1:-$(dirname "$0")/../src}"
fail=0

# Every quoted include, as the compiler reads it: '#' and 'include' may be indented or spaced
# apart, and a path is looked up first beside the including file, then below src/. A path
# beginning with ./ or ../ is always the former, even for a file not written yet, so
# "../../ui/windows/mainwindow.h" counts as ui/windows wherever it is written. Each include
# of another folder becomes one line "FROM TO FILE:LINE"; a folder is two levels below src/,
# app/ as one. Paths that leave core/, ui/ and app/ are not ours to check.
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
dirs=()
for d in core ui app; do [ -d "$d" ] && dirs+=("$d"); done
[ ${#dirs[@]} -gt 0 ] || { echo "no core/, ui/ or app/ in $PWD" >&2; exit 1; }
find "${dirs[@]}" \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 -r awk '
    function folder(p,  part) {
      if (p ~ /^app\//) return "app"
      split(p, part, "/")
      return part[1] "/" part[2]
    }
    function folded(p,  part, n, i, k, kept, s) { # "a/b/../c/./d" -> "a/c/d"
      n = split(p, part, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (part[i] == "" || part[i] == ".") continue
        if (part[i] == ".." && k > 0 && kept[k] != "..") k--
        else kept[++k] = part[i]
      }
      s = kept[1]
      for (i = 2; i <= k; i++) s = s "/" kept[i]
      return s
    }
    function exists(p,  line, found) {
      found = (getline line < p) >= 0
      close(p)
      return found
    }
    match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]+"/) {
      inc = substr($0, RSTART, RLENGTH)
      sub(/^[^"]*"/, "", inc)
      sub(/"$/, "", inc)
      dir = FILENAME
      sub(/\/[^\/]*$/, "", dir)
      if (inc ~ /^\.\.?\// || exists(dir "/" inc)) target = folded(dir "/" inc)
      else target = folded(inc)
      if (target !~ /^(core|ui|app)\//) next
      from = folder(FILENAME)
      to = folder(target)
      if (from != to) print from, to, FILENAME ":" FNR
    }' > "$edges"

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
if [ -d core ] && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](QtWidgets/|QtPrintSupport/|QWidget|QDialog|QMainWindow|QApplication|QPrinter|QPrintDialog|QAbstractButton|QLineEdit|QLabel|QPushButton)' core; then
  echo "folder rule: the core includes widget or printer headers (above)" >&2
  fail=1
fi
# The core never talks to the user: it returns findings, and the windows and the batch turn
# them into messages and questions. Only core/base/messages defines the two calls.
if [ -d core ] && grep -rnE '\b(ShowInfo|AskYesNo)[[:space:]]*\(' core --include='*.cpp' --include='*.h' \
    | grep -v '^core/base/messages\.'; then
  echo "folder rule: the core calls ShowInfo or AskYesNo (above)" >&2
  fail=1
fi
[ $fail = 0 ] && echo "folders: no cycles, layers kept"
exit $fail
