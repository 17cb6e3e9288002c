#!/bin/sh
# One put into a drawing store of 100 KB and of 30 MB (drawing_client.cpp)
# under the shared libraries of two builds by turns, pinned to one core:
#   bench/drawing_turns/by_turns.sh <old build folder> <new build folder> [turns=9] [core=0]
# The client is compiled against each build's source tree (the one its
# CMakeCache.txt names, or OLD_SRC / NEW_SRC) and library; each run is a
# fresh process with LD_LIBRARY_PATH=<build> making 5 puts (their median
# counts). Each side has a store of its own, made by its first run (not
# counted). Old and new run alternately, the new first in every second turn. Prints the medians of the put's
# time and of the client's peak memory under each library, and new / old.
set -eu
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
turns=${3:-9}
core=${4:-0}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${BENCH_DIR:-/tmp}/drawing-turns-XXXXXX")
trap 'rm -rf "$work"' EXIT
source_of() { sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt"; }
old_src=${OLD_SRC:-$(source_of "$old")}
new_src=${NEW_SRC:-$(source_of "$new")}
build_of() { if [ "$1" = old ]; then echo "$old"; else echo "$new"; fi; }
for side in old new; do
    src=$new_src
    [ "$side" = old ] && src=$old_src
    g++ -std=c++20 -O2 -fexec-charset=CP1252 -I"$src" "$here/drawing_client.cpp" -o "$work/client_$side" \
        -L"$(build_of "$side")" -lbauserver
    mkdir -p "$work/$side"
done
run() {  # side kb -> "ms kb"
    LD_LIBRARY_PATH="$(build_of "$1")" taskset -c "$core" "$work/client_$1" "$work/$1" "$2"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for kb in 100 30000; do
    run old $kb >/dev/null
    run new $kb >/dev/null
    : >"$work/old.$kb"
    : >"$work/new.$kb"
    i=0
    while [ $i -lt "$turns" ]; do
        if [ $((i % 2)) = 0 ]; then order="old new"; else order="new old"; fi
        for side in $order; do run $side $kb >>"$work/$side.$kb"; done
        i=$((i + 1))
    done
    ot=$(cut -d' ' -f1 "$work/old.$kb" | median); nt=$(cut -d' ' -f1 "$work/new.$kb" | median)
    om=$(cut -d' ' -f2 "$work/old.$kb" | median); nm=$(cut -d' ' -f2 "$work/new.$kb" | median)
    oc=$(cut -d' ' -f3 "$work/old.$kb" | median); nc=$(cut -d' ' -f3 "$work/new.$kb" | median)
    ratio() { echo "$1 $2" | awk '{printf "%.2f", $1/$2}'; }
    echo "$kb KB: put old $ot ms new $nt ms ($(ratio "$nt" "$ot")x); processor old $oc ms new $nc ms ($(ratio "$nc" "$oc")x); peak old $om KB new $nm KB ($(ratio "$nm" "$om")x)"
done
