#!/bin/sh
# The checks a CI job runs on MYPANEL.dll: validate against the contract and
# the module's manifest, a JUnit report for the CI's test view, then the fuzz
# with a seed of the job's own (with K/N, the K-th of N shares of its cases:
# one job of a matrix of N). A non-zero exit fails the job.
#
#   examples/mypanel/ci.sh PANELHOST MODULE REPORT_FOLDER [K/N]
#   examples/mypanel/ci.sh "cmake/wine-run.sh build/bin/panelhost.exe" build/bin/examples/MYPANEL.dll build/ci
#
# In a GitHub Actions workflow, after the build step:
#   - run: examples/mypanel/ci.sh "cmake/wine-run.sh build/bin/panelhost.exe" build/bin/examples/MYPANEL.dll ci
#   - uses: actions/upload-artifact@v4
#     if: always()
#     with: {name: validation, path: ci/}
# and the fuzz shared out among four jobs of a matrix, each with its shard:
#   strategy: {matrix: {shard: [1, 2, 3, 4]}}
#   - run: examples/mypanel/ci.sh "cmake/wine-run.sh build/bin/panelhost.exe" build/bin/examples/MYPANEL.dll ci ${{ matrix.shard }}/4
set -eu
panelhost=$1
module=$2
out=$3
shard=${4:-}
here=$(dirname "$0")
mkdir -p "$out"
# Every check, the report in JUnit form (one test case per check).
$panelhost validate "$module" --expect "$here/mypanel.toml" --format junit --output "$out/validate.xml"
# The fuzz: every callback with extreme and random values. The seed is the
# run's number where the CI gives one, so that a finding names it and
# replays (validate MODULE --fuzz N --seed S --fuzz-case K); the jobs of a
# matrix share the seed, each running its shard of the cases.
seed=${GITHUB_RUN_NUMBER:-${CI_PIPELINE_IID:-1}}
$panelhost validate "$module" --fuzz 20000 --seed "$seed" ${shard:+--shard "$shard"} --format junit --output "$out/fuzz.xml"
