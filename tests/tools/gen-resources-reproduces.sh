#!/usr/bin/env bash
# Runs gen-resources into a scratch folder and compares its files byte for byte with the
# committed panel bitmaps, so the artwork in resources/ is always what the generator draws.
# Usage: gen-resources-reproduces.sh GEN_RESOURCES RESOURCES_DIR
set -uo pipefail
gen=$1
resources=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$gen" "$out" || { echo "FAIL: gen-resources failed"; exit 1; }
status=0
for f in Q19.png q19knob60x3660.png q19_buttonled.png; do
  if cmp -s "$out/$f" "$resources/$f"; then
    echo "$f: identical"
  else
    echo "FAIL: $f differs from the generator's output (run gen-resources on resources/ and commit)"
    status=1
  fi
done
exit $status
