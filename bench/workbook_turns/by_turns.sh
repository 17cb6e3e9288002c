#!/bin/sh
# The grid's workbook listing and import (workbook_client.cpp) under the
# shared libraries of two Release builds by turns, pinned to one core:
#   bench/workbook_turns/by_turns.sh <old build folder> <new build folder> [turns=5] [core=0]
# The client is compiled against each build's own source tree (its headers)
# and library; the tree is the one the build's CMakeCache.txt names
# (CMAKE_HOME_DIRECTORY), or OLD_SRC / NEW_SRC where given. Each measurement
# is a fresh process started with LD_LIBRARY_PATH=<build>, so a build that
# reads workbooks in a program of its own finds bauserver-xls-reader beside
# its libbauserver.so; `taskset -c <core>` holds the client and the reader
# it starts on the same core. Old and new run alternately (the new first in
# every second turn), after one run of each that is not counted.
# Environment:
#   BOOKS=<folder>  keeps the workbooks there (made by make_workbooks.py
#                   where missing) instead of a temporary folder;
#   MAX10=1         adds max10_PLT.xls (2.6 GB a run where the workbook is
#                   read in the client's process, 2-20 s by the load).
# Prints for each workbook the medians of the turns under each library
# (listing with the import of sheet 1, the listing alone for the 1,000-row
# workbook: the clock's time and the processor time of the client and its
# reader; the client's own peak memory, without the reader program's) and
# the ratio new / old of the medians; the turns' least and largest figures
# in brackets. A run whose listing or import failed is named on stderr,
# left out of the figures and counted, with the median time it took to fail.
set -eu
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
turns=${3:-5}
core=${4:-0}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source_of() {
    sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt"
}
old_src=${OLD_SRC:-$(source_of "$old")}
new_src=${NEW_SRC:-$(source_of "$new")}
build_of() { if [ "$1" = old ]; then echo "$old"; else echo "$new"; fi; }
for side in old new; do
    lib=$(build_of "$side")
    src=$new_src
    [ "$side" = old ] && src=$old_src
    if [ ! -f "$lib/libbauserver.so" ] || [ ! -f "$src/platform/dialog/grid_model.h" ]; then
        echo "$side: no libbauserver.so in $lib or no source tree at '$src'" >&2
        exit 1
    fi
    reader=none
    [ -x "$lib/bauserver-xls-reader" ] && reader="$lib/bauserver-xls-reader"
    echo "$side: $lib (source $src, reader program: $reader)"
    g++ -std=c++20 -O2 -fexec-charset=CP1252 -I"$src" "$here/workbook_client.cpp" -o "$work/client_$side" \
        -L"$lib" -lbauserver
done

books=${BOOKS:-$work/books}
if [ "${MAX10:-0}" = 1 ]; then
    /usr/bin/python3 "$here/make_workbooks.py" "$books" --max10
else
    /usr/bin/python3 "$here/make_workbooks.py" "$books"
fi

# what workbook mode
measures="large6 large6_PLT.xls import
rows65536 rows65536_PLT.xls import
rating1000 rating1000_PLT.xls import
rating1000 rating1000_PLT.xls listing"
[ "${MAX10:-0}" = 1 ] && measures="$measures
max10 max10_PLT.xls import"

# One run: appends "<side> <what>/<mode> <key> <value> ..." to the runs.
run() {
    if out=$(LD_LIBRARY_PATH="$(build_of "$1")" taskset -c "$core" "$work/client_$1" "$books/$3" 1 "$4"); then
        :
    else
        echo "$1 $2/$4 failed: $(echo "$out" | tr '\n' ' ')" >&2
    fi
    printf '%s %s/%s %s\n' "$1" "$2" "$4" "$(echo "$out" | tr '\n' ' ')" >>"$work/$5"
}

echo "$measures" | while read -r what book mode; do
    [ "$what" = max10 ] && continue
    run old "$what" "$book" "$mode" warm
    run new "$what" "$book" "$mode" warm
done
i=0
while [ "$i" -lt "$turns" ]; do
    order="old new"
    [ $((i % 2)) = 1 ] && order="new old"
    echo "$measures" | while read -r what book mode; do
        for side in $order; do run "$side" "$what" "$book" "$mode" runs; done
    done
    i=$((i + 1))
done

/usr/bin/python3 - "$work/runs" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    words = line.split()
    side, what, rest = words[0], words[1], words[2:]
    vals = dict(zip(rest[0::2], rest[1::2]))
    runs.setdefault(what, {}).setdefault(side, []).append(vals)
def broken(v):
    return v.get("listed") == "false" or v.get("imported") == "false"
def num(x):
    return f"{x:.1f}" if x >= 10 else f"{x:.2f}"
def show(what, key, label, unit, scale):
    med, span = {}, {}
    for side in ("old", "new"):
        xs = [float(v[key]) / scale for v in runs[what].get(side, []) if key in v and not broken(v)]
        med[side] = statistics.median(xs) if xs else None
        span[side] = f"{num(med[side])} {unit} ({num(min(xs))}-{num(max(xs))})" if xs else "-"
    o, n = med["old"], med["new"]
    ratio = "-" if not (o and n) else f"{n / o:.2f}x" if n / o >= 0.1 else f"{n / o:.3g}x"
    print(f"{what:19} {label:12} old {span['old']:>26}   new {span['new']:>26}   new/old {ratio}")
for what, sides in runs.items():
    failed = {s: [float(v["ms"]) for v in vs if broken(v)] for s, vs in sides.items()}
    show(what, "ms", "time", "ms", 1)
    show(what, "cpu_ms", "cpu", "ms", 1)
    if what.endswith("/import"):
        show(what, "peak_kb", "client peak", "MB", 1024)
        rows = {s: sorted({v.get("rows", "?") for v in vs if not broken(v)}) for s, vs in sides.items()}
        print(f"{'':19} {'MaxRows':12} old {','.join(map(str, rows.get('old', [])))}   new {','.join(map(str, rows.get('new', [])))}")
    if any(failed.values()):
        said = {s: f"{len(xs)}" + (f" (after {num(statistics.median(xs))} ms)" if xs else "")
                for s, xs in failed.items()}
        print(f"{'':19} {'failed runs':12} old {said.get('old', '0')}   new {said.get('new', '0')}")
PY
