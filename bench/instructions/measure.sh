#!/bin/sh
# Instructions per operation of note_look_instructions.cpp against the
# library of one tree's Release build:
#   bench/instructions/measure.sh <tree> <build folder of the tree> [K]
# (the library: cmake -DCMAKE_BUILD_TYPE=Release, ninja bauserver). Prints
# one line per operation: (run with n = K less run with n = 0) / K, both
# under callgrind, each in a fresh folder.
set -eu
tree=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
k=${3:-200}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -fexec-charset=CP1252 -I"$tree" "$here/note_look_instructions.cpp" -o "$work/measure" \
    -Wl,--whole-archive "$build/libbauserver.a" -Wl,--no-whole-archive \
    $(pkg-config --libs pugixml libgsf-1 freexl liburing libxxhash libattr libacl) -pthread
total() {
    rm -rf "$work/run" && mkdir "$work/run"
    BAUSERVER_DATA="$tree/data" valgrind --tool=callgrind --callgrind-out-file="$work/out" \
        "$work/measure" "$work/run" "$1" "$2" >/dev/null 2>&1
    sed -n 's/^summary: //p' "$work/out"
}
for what in read channel project save; do
    none=$(total "$what" 0)
    many=$(total "$what" "$k")
    echo "$what $(( (many - none) / k ))"
done
