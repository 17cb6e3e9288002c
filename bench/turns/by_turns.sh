#!/bin/sh
# Record changes (record_changes.cpp) under the shared libraries of two
# Release builds by turns, one program for both, pinned to one core:
#   bench/turns/by_turns.sh <old build folder> <new build folder> [turns] [core]
# Prints each change's median CPU time (us) under each library and the
# median of the turns' ratios (new / old).
set -eu
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
turns=${3:-9}
core=${4:-0}
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -fexec-charset=CP1252 -I"$tree" "$here/record_changes.cpp" -o "$work/changes" \
    -L"$new" -lbauserver
i=0
while [ "$i" -lt "$turns" ]; do
    for side in old new; do
        eval lib=\$$side
        printf '%s ' "$side" >>"$work/runs"
        LD_LIBRARY_PATH="$lib" taskset -c "$core" "$work/changes" 1000 | tr '\n' ' ' >>"$work/runs"
        echo >>"$work/runs"
    done
    i=$((i + 1))
done
python3 - "$work/runs" <<'PY'
import statistics, sys
runs = {"old": {}, "new": {}}
for line in open(sys.argv[1]):
    words = line.split()
    for what, us in zip(words[1::2], words[2::2]):
        runs[words[0]].setdefault(what, []).append(float(us))
for what, old in runs["old"].items():
    new = runs["new"][what]
    ratio = statistics.median(n / o for o, n in zip(old, new))
    print(f"{what}: old {statistics.median(old):.2f} us, new {statistics.median(new):.2f} us, ratio {ratio:.3f}")
PY
