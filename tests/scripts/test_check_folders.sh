#!/usr/bin/env bash
# scripts/check-folders.sh on a small tree shaped like src/: the clean tree passes, and each
# planted include that breaks a folder rule is found, however it is written.
#   tests/scripts/test_check_folders.sh [CHECK_FOLDERS_SCRIPT]
set -euo pipefail
check=${1:-$(dirname "$0")/../../scripts/check-folders.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The clean tree includes downwards in the ways the faults below are written in, relative and
# indented ones too, so a check that flagged the way of writing instead of the folder would
# fail the clean case.
clean=$work/clean
file() { mkdir -p "$(dirname "$clean/$1")"; printf '%s\n' "${@:2}" > "$clean/$1"; }
file core/text/numbertext.h '#pragma once' '#include <QString>'
file core/base/messages.h '#pragma once' 'bool AskYesNo(const QString& question);' 'void ShowInfo(const QString& text);'
file core/layout/pagelayout.h '#pragma once' '#include "core/text/numbertext.h"'
file core/layout/pagelayout.cpp '#include "pagelayout.h"' '#include <QPainter>'
file core/colour/graywedge.cpp '#include "../layout/pagelayout.h"'
file ui/windows/mainwindow.h '#pragma once' '#include <QMainWindow>' '#include "core/layout/pagelayout.h"'
file ui/windows/mainwindow.cpp '#include "mainwindow.h"' '#include "../../core/colour/graywedge.h"'
file app/batch.h '#pragma once' '  #include "ui/windows/mainwindow.h"'
file app/batch.cpp '# include "batch.h"' '#include "../ui/windows/mainwindow.h"'

failures=0
# check NAME EXPECTED FILE LINE: plants LINE at the end of FILE in a copy of the clean tree,
# then expects the check to fail with a message matching EXPECTED (an extended regex); with
# no FILE, expects the clean tree to pass with EXPECTED.
check() {
  local name=$1 expected=$2 planted=${3:-} line=${4:-} tree out status=0
  tree=$(mktemp -d "$work/case.XXXXXX")
  cp -R "$clean/." "$tree"
  if [ -n "$planted" ]; then
    mkdir -p "$(dirname "$tree/$planted")"
    printf '%s\n' "$line" >> "$tree/$planted"
  fi
  out=$(bash "$check" "$tree" 2>&1) || status=$?
  local want=1
  [ -n "$planted" ] || want=0
  if [ "$status" != "$want" ] || ! grep -qE -- "$expected" <<< "$out"; then
    echo "FAIL: $name: exit $status (want $want), output:" >&2
    sed 's/^/    /' <<< "$out" >&2
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

#     case                                          expected message                                    file                          planted line
check "relative upward include into a higher layer" 'core/colour/graywedge.cpp:2 \(core/colour\) includes ui/windows' \
                                                                                                        core/colour/graywedge.cpp     '#include "../../ui/windows/mainwindow.h"'
check "relative include from ui into app"           'ui/windows/mainwindow.cpp:3 \(ui/windows\) includes app' \
                                                                                                        ui/windows/mainwindow.cpp     '#include "../../app/batch.h"'
check "indented include"                            'core/layout/pagelayout.h:3 \(core/layout\) includes app' \
                                                                                                        core/layout/pagelayout.h      '    #include "app/batch.h"'
check "tab-indented include"                        'core/text/numbertext.h:3 \(core/text\) includes ui/windows' \
                                                                                                        core/text/numbertext.h        $'\t#include "ui/windows/mainwindow.h"'
check "'# include' with spaces"                     'core/layout/pagelayout.cpp:3 \(core/layout\) includes ui/windows' \
                                                                                                        core/layout/pagelayout.cpp    '#  include  "ui/windows/mainwindow.h"'
check "a cycle between two folders"                 'form a cycle' \
                                                                                                        core/text/numbertext.h        '#include "core/layout/pagelayout.h"'
check "a cycle through a relative include"          'form a cycle' \
                                                                                                        core/text/numbertext.h        '#include "../colour/graywedge.h"'
check "a widget header in core"                     'core/layout/pagelayout.cpp:3:.*QWidget' \
                                                                                                        core/layout/pagelayout.cpp    '#include <QWidget>'
check "an indented printer header in core"          'core/colour/graywedge.cpp:2:.*QtPrintSupport/QPrinter' \
                                                                                                        core/colour/graywedge.cpp     '  # include <QtPrintSupport/QPrinter>'
check "a question asked in core"                  'core/colour/graywedge.cpp:2:bool b = AskYesNo' \
                                                                                                        core/colour/graywedge.cpp     'bool b = AskYesNo(QStringLiteral("?"));'
check "the clean tree passes"                       'no cycles, layers kept'

[ "$failures" = 0 ]
