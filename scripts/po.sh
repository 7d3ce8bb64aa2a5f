#!/usr/bin/env bash
# The message catalogues against the code. With "check": the template the
# build made from the code (BUILD_DIR/popit.pot) against po/popit.pot, and
# every po/<language>.po against it: a text of the code missing from a
# language or left untranslated or fuzzy there, or a language's text the code
# no longer has, or a template out of date, fails with one line each.
# With "update": po/popit.pot made again from the build's template and each
# language merged with it (new texts come in untranslated, to be translated).
# Usage: scripts/po.sh check|update BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:?usage: scripts/po.sh check|update BUILD_DIR}
build=${2:?usage: scripts/po.sh check|update BUILD_DIR}
fresh="$build/popit.pot"
[ -f "$fresh" ] || { echo "po: $fresh is missing; build first"; exit 1; }

ids() { msgcat --no-wrap --sort-output "$1" | grep -E '^msgid(_plural)? ' | grep -v '^msgid ""$' || true; }

if [ "$mode" = update ]; then
  # Nothing to merge while the code's texts are the template's.
  if diff <(ids po/popit.pot) <(ids "$fresh") >/dev/null; then exit 0; fi
  cp "$fresh" po/popit.pot
  for po in po/*.po; do msgmerge --quiet --update --backup=none --no-fuzzy-matching "$po" po/popit.pot; done
  exit 0
fi

failed=0
if ! diff <(ids po/popit.pot) <(ids "$fresh") >/dev/null; then
  echo "po: po/popit.pot is out of date with the code; run scripts/po.sh update $build"
  failed=1
fi
for po in po/*.po; do
  # Every text of the code, translated and not fuzzy.
  if ! out=$(msgcmp "$po" "$fresh" 2>&1); then
    echo "po: $po lacks texts of the code:"; echo "$out" | head -20; failed=1
  fi
  # No text the code no longer has.
  if ! out=$(msgcmp --use-untranslated "$fresh" "$po" 2>&1); then
    echo "po: $po has texts the code no longer has:"; echo "$out" | head -20; failed=1
  fi
  if ! out=$(msgfmt --check --output-file=/dev/null "$po" 2>&1); then
    echo "po: $po does not compile:"; echo "$out" | head -20; failed=1
  fi
done
exit $failed
