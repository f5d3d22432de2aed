#!/usr/bin/env bash
# Runs every command the documents show, as shown, from a scratch folder that
# looks like the project's after the build (its sources, and build/bin):
# each indented code line that starts with cmake/wine-run.sh, cmake -S or
# build-artgen/. A line may end with a comment: "# exits N" when N is the
# status it shows, "# run by WHAT" for a command another test runs (the live
# window needs a display; the bench takes minutes).
# Each document's commands run in order, in a scratch folder of the
# document's own; the documents run side by side (a few more at once than
# there are processors: much of a command's time is Wine starting).
#   docs-commands.sh SOURCE_DIR BUILD_DIR DOCUMENT...
set -uo pipefail
source_dir=$1 build_dir=$2
shift 2
[ "$#" -gt 0 ] || { echo "docs-commands: no documents given" >&2; exit 2; }
scratch=$build_dir/docs-commands
rm -rf "$scratch"
mkdir -p "$scratch"
export VELDAN_WINEPREFIX=$build_dir/wineprefix

# Runs the commands document $1 shows, in the scratch folder $2: "ok:" or
# "FAILED" for each, and last the counts "RAN FAILED OTHERS".
run_document() {
  local document=$1 folder=$2 line expected output status ran=0 failed=0 others=0
  mkdir -p "$folder/build"
  for entry in cmake examples panel scenarios tools; do ln -s "$source_dir/$entry" "$folder/$entry"; done
  # The tests' folders linked, but their kept pictures copied: a command
  # shown with --update keeps its pictures anew here, never in the project.
  mkdir -p "$folder/tests"
  for entry in "$source_dir"/tests/*; do ln -s "$entry" "$folder/tests/${entry##*/}"; done
  rm "$folder/tests/pictures" && cp -r "$source_dir/tests/pictures" "$folder/tests/pictures"
  ln -s "$build_dir/bin" "$folder/build/bin"
  while IFS= read -r line; do
    line=${line#"${line%%[! ]*}"}
    if [[ $line =~ \#\ run\ by\ (.*)$ ]]; then
      others=$((others + 1))
      continue
    fi
    expected=0
    [[ $line =~ \#\ exits\ ([0-9]+)$ ]] && expected=${BASH_REMATCH[1]}
    ran=$((ran + 1))
    output=$(cd "$folder" && bash -c "$line" 2>&1)
    status=$?
    if [ "$status" != "$expected" ]; then
      failed=$((failed + 1))
      echo "FAILED (${document#"$source_dir/"}, exit status $status, not $expected): $line"
      echo "$output" | tail -n 20 | sed 's/^/    /'
    else
      echo "ok: $line"
    fi
  done < <(grep -E '^ {4,}(cmake/wine-run\.sh |cmake -S |build-artgen/)' "$document")
  echo "$ran $failed $others"
}

at_once=$(($(nproc) + 2))
n=0
for document in "$@"; do
  n=$((n + 1))
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n; done
  run_document "$document" "$scratch/$n" >"$scratch/$n.out" 2>&1 &
done
wait

# What each document's commands did, in the documents' order.
ran=0 failed=0 others=0
for n in $(seq 1 "$#"); do
  counts=$(tail -n 1 "$scratch/$n.out")
  read -r r f o <<<"$counts"
  if ! [[ $r =~ ^[0-9]+$ && $f =~ ^[0-9]+$ && $o =~ ^[0-9]+$ ]]; then
    echo "FAILED: the commands of ${!n} ended before their counts"
    cat "$scratch/$n.out"
    failed=$((failed + 1))
    continue
  fi
  head -n -1 "$scratch/$n.out"
  ran=$((ran + r)) failed=$((failed + f)) others=$((others + o))
done

echo "$ran commands run, $failed failed; $others run by other tests"
[ "$ran" -gt 0 ] && [ "$failed" -eq 0 ]
