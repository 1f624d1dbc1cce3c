#!/usr/bin/env bash
# Every C++ file of the tree is in the house format (.clang-format); names the files that are not.
set -u
cd "$(dirname "$0")/../.."
format=$(command -v clang-format || command -v clang-format-14) || {
  echo "check_format: clang-format is not installed (tools/install-deps installs it)" >&2
  exit 1
}
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! git ls-files '*.cpp' '*.h' | xargs "$format" --dry-run --Werror 2> "$report"; then
  grep -o '^[^:]*:[0-9]*' "$report" | sort -u -t: -k1,1 | sed 's/^/check_format: not in the house format: /' >&2
  echo "check_format: run: git ls-files '*.cpp' '*.h' | xargs clang-format -i" >&2
  exit 1
fi
echo "check_format: all good"
