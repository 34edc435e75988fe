#!/usr/bin/env bash
# The time CI takes on a machine with CORES cores (default 2): .ci/run in a
# fresh clone of HEAD, with CI=true, confined to the first CORES cores by
# taskset (so nproc, ninja and ctest see CORES), under /usr/bin/time -v.
# Prints the whole run's wall, user and system time, then the build's wall
# time (ninja's log) and the tests' (ctest's total); setup and configuring
# take the rest. The clone and the logs stay in the printed folder.
set -euo pipefail
cores=${1:-2}
source=$(cd "$(dirname "$0")/../.." && pwd)
folder=$(mktemp -d /tmp/tandrel-ci-XXXXXX)
clone=$folder/Tandrel
git clone -q "$source" "$clone"
cd "$clone"
last=$((cores - 1))
status=0
CI=true /usr/bin/time -v -o ../time.log taskset -c "0-$last" bash .ci/run >../run.log 2>&1 || status=$?
echo "clone: $clone (beside it run.log and time.log)"
echo "exit status of .ci/run: $status"
grep -E 'Elapsed|User time|System time' ../time.log
awk 'NR > 1 && $2 > end { end = $2 } END { printf "build (ninja): %.0f s\n", end / 1000 }' build/test/.ninja_log
grep -E 'tests passed|Total Test time' ../run.log
