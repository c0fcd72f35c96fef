#!/usr/bin/env bash
# The include check must pass on the tree and fail on an include planted from
# any headless folder up to a widget or a window, or across engines.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check-includes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$check" "$root/src" >/dev/null || { echo "the tree itself fails the include check"; exit 1; }

fails=0
plant() { # folder header
  rm -rf "$work/src"
  cp -r "$root/src" "$work/src"
  printf '#include "%s"\n' "$2" >"$work/src/$1/Planted.cpp"
  if out=$(bash "$check" "$work/src" 2>&1); then
    echo "not caught: $1 includes $2"
    fails=$((fails + 1))
  elif ! grep -q "$1/Planted.cpp" <<<"$out"; then
    echo "caught for the wrong reason: $1 includes $2: $out"
    fails=$((fails + 1))
  fi
}

for engine in core catalogue/fb catalogue/data catalogue browse/logic sync/remote sync/engine \
              images/engine import reports lookup cli; do
  plant "$engine" widgets/DBGrid.h
done
plant images/engine images/ImageView.h
plant images/engine sync/engine/SyncEngine.h
plant import import/ui/TextImportWindow.h
plant sync/engine sync/ui/SyncWindow.h
plant cli browse/BrowsePage.h
[ $fails -eq 0 ]
