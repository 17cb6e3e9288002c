#pragma once
// The utility library: the small operations that the records, the
// calculation and the address subsystems call for number images, texts,
// bit strings, dates and times, files and scrambling.
//
// Invariants every operation keeps:
// - Texts are Windows-1252, one byte per character; positions count from 1
//   and a position of 0 means "not found".
// - Nothing reads or writes past the end of a text: number images read the
//   missing bytes of a short text as zero, bit operations on a bit beyond
//   the end raise error 9.
// - Day numbers count days from 1 January 1980 (day 0), proleptic
//   Gregorian; one mapping for the whole tree (dates.h).
// - The file operations go through one internal function each (files.cpp),
//   the seam to the project's file layer.

#include "platform/utility/bits.h"
#include "platform/utility/dates.h"
#include "platform/utility/files.h"
#include "platform/utility/number_images.h"
#include "platform/utility/scramble.h"
#include "platform/utility/text_ops.h"
