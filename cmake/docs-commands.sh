#!/usr/bin/env bash
# Runs every command the documents show, as shown, from a scratch folder that
# looks like the project's after the build (its sources, and build/bin):
# each indented code line that starts with cmake/wine-run.sh, cmake -S or
# build-artgen/. A line may end with a comment: "# exits N" when N is the
# status it shows, "# run by WHAT" for a command another test runs (the live
# window needs a display; the bench takes minutes).
#   docs-commands.sh SOURCE_DIR BUILD_DIR DOCUMENT...
set -uo pipefail
source_dir=$1 build_dir=$2
shift 2
[ "$#" -gt 0 ] || { echo "docs-commands: no documents given" >&2; exit 2; }
scratch=$build_dir/docs-commands
rm -rf "$scratch"
mkdir -p "$scratch/build"
for entry in cmake panel scenarios tools; do ln -s "$source_dir/$entry" "$scratch/$entry"; done
# A copy of the tests: the commands shown may keep pictures anew (--update).
cp -r "$source_dir/tests" "$scratch/tests"
ln -s "$build_dir/bin" "$scratch/build/bin"
export VELDAN_WINEPREFIX=$build_dir/wineprefix

ran=0 failed=0 others=0
while IFS= read -r shown; do
  document=${shown%%:*}
  line=${shown#*:}
  line=${line#"${line%%[! ]*}"}
  if [[ $line =~ \#\ run\ by\ (.*)$ ]]; then
    others=$((others + 1))
    continue
  fi
  expected=0
  [[ $line =~ \#\ exits\ ([0-9]+)$ ]] && expected=${BASH_REMATCH[1]}
  ran=$((ran + 1))
  output=$(cd "$scratch" && bash -c "$line" 2>&1)
  status=$?
  if [ "$status" != "$expected" ]; then
    failed=$((failed + 1))
    echo "FAILED ($document, exit status $status, not $expected): $line"
    echo "$output" | tail -n 20 | sed 's/^/    /'
  else
    echo "ok: $line"
  fi
done < <(grep -H -E '^ {4,}(cmake/wine-run\.sh |cmake -S |build-artgen/)' "$@" | sed "s|^$source_dir/||")

echo "$ran commands run, $failed failed; $others run by other tests"
[ "$ran" -gt 0 ] && [ "$failed" -eq 0 ]
