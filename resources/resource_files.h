#pragma once
// The resource file set: the project's four resource record files and its
// resource store, and the same five files of the company-wide master data,
// opened together. The resource classes, the line stores and the
// resource-line computation use the channels kept here.
//
// Invariants
// - One set per apartment. The entries describe the files the last
//   `BMDateienOeffnen` opened; a close-all makes every channel dead (52 on
//   use, never another file), so the entries of a closed project can never
//   reach the next project's files.
// - A file already open with the same path and a compatible mode is handed
//   out again with its was-open flag set; `BMDateienSchliessen` leaves such
//   a file open, so a caller that opened the set on top of the project's
//   open set closes only what it opened itself.
// - The master files are only read: one that is missing (or shorter than
//   its header area) is never created; it keeps channel 0, and one report
//   (53, "BMDateienOeffnen") names the missing files of the set.
// - The master base is `glStmPf` followed by `StammDatenName`, the master
//   name the project open reads from the bill of quantities' header
//   (record 4, position 44, trimmed) and stores here before it opens the set.
// This file depends on the record layer only, so the project open can call
// it directly.

#include "records/channels.h"

#include <cstdint>
#include <string>

namespace bau {

// One file of the set: channel, record count at open time, was-open flag.
struct BMDatei {
    Kanal kanal;
    int32_t Anz = 0;
    bool KanWasOpen = false;
};

struct BMDateienZustand {
    // The project's files (`BMLKanal`, `BMLAnz`, `BMLKanWasOpen`, ...).
    BMDatei BML, BMM, BMG, BMA, BMF;
    // The master data's files (`StammBMLKanal`, ...).
    BMDatei StammBML, StammBMM, StammBMG, StammBMA, StammBMF;
    // Base name of the master resource files in the folder `glStmPf`.
    std::string StammDatenName;
};

BMDateienZustand& bmDateien();

// Opens the ten files: the four project record files with `accessMode`, in
// the order ".BML", ".BMM", ".BMG", ".BMA" -- the first that gets no channel
// sets `failed` to true and ends the call, leaving the rest unopened --,
// then the project's ".BMF" (mode 200) and the master files (".BML" to
// ".BMA" read-only, ".BMF" mode 200) without a check. `failed` is left as
// it came otherwise.
void BMDateienOeffnen(const std::string& basePath, int16_t accessMode, bool& failed);

// Closes the ten files, each as its opener: a file with its was-open flag
// set stays open; every other channel is closed and becomes 0.
void BMDateienSchliessen();

}  // namespace bau
