// Clearing routines of the file kinds that only the clients read and write,
// each driven by the kind's table of text, number and filler ranges, and the
// choice of a clearing routine by file-kind code.

#include "records/clearing_plan.h"
#include "records/record_clearing.h"

namespace bau {

namespace {

using layout::range;
using layout::kText;
using layout::kNumber;
using layout::kFiller;
using enum Departure;

// Positions are 1-based with both ends included, and each range starts right after the one before,
// up to the record's last byte. A repeated field is one range: 8 of 5 is 40 bytes, 47 to 86, and
// 18 of 15 is 270 bytes, 87 to 356.
constexpr LayoutField k40[] = {
    {range(1, 6), kText},     {range(7, 12), kNumber},   {range(13, 42), kText},
    {range(43, 46), kNumber}, {range(47, 86), kText},  /* 8 of 5 */
    {range(87, 356), kText},  /* 18 of 15 */             {range(357, 472), kNumber},
    {range(473, 512), kFiller},
};

// 4 of 30 fills the 120 bytes from 16 to 135, and 3 of 60 the 180 bytes from 350 to 529. A field
// made longer moves every range after it; the filler's 35 bytes are the room left before the
// record itself must grow.
constexpr LayoutField k60[] = {
    {range(1, 15), kText},      {range(16, 135), kText},  /* 4 of 30 */
    {range(136, 142), kText},   {range(143, 202), kText},  /* 2 of 30 */
    {range(203, 222), kText},   {range(223, 232), kText},   {range(233, 236), kNumber},
    {range(237, 251), kText},   {range(252, 275), kNumber}, {range(276, 300), kText},
    {range(301, 330), kText},  /* 2 of 15 */                {range(331, 334), kNumber},
    {range(335, 349), kText},   {range(350, 529), kText},  /* 3 of 60 */
    {range(530, 549), kText},   {range(550, 639), kText},  /* 3 of 30 */
    {range(640, 675), kNumber}, {range(676, 690), kText},   {range(691, 694), kNumber},
    {range(695, 704), kText},   {range(705, 728), kNumber}, {range(729, 733), kText},
    {range(734, 768), kFiller},
};

// 41-68: a Long, ten Integers, a Long.
constexpr LayoutField k111[] = {
    {range(1, 10), kText}, {range(11, 40), kText}, {range(41, 68), kNumber},
    {range(69, 128), kFiller},
};

// The numbers at 398 lie 397 bytes into the record, an odd offset, so they cannot be reached
// through an aligned type laid over the buffer.
constexpr LayoutField k130[] = {
    {range(1, 8), kText},       {range(9, 10), kNumber},   {range(11, 23), kText},
    {range(24, 66), kText},     {range(67, 72), kText},    {range(73, 82), kText},
    {range(83, 232), kText},  /* 5 of 30 */                {range(233, 242), kText},
    {range(243, 392), kText},  /* 5 of 30 */               {range(393, 397), kText},
    {range(398, 421), kNumber}, {range(422, 441), kText},  {range(442, 449), kNumber},
    {range(450, 512), kFiller},
};

// Position 58 is a text of one character, a range of its own between the text before it and the
// numbers from 59.
constexpr LayoutField k140[] = {
    {range(1, 14), kText},    {range(15, 57), kText},     {range(58, 58), kText},
    {range(59, 74), kNumber}, {range(75, 104), kText},    {range(105, 166), kNumber},
    {range(167, 256), kFiller},
};

// Text and number ranges alternate up to 589, so a width changed in one of them shifts the kind of
// clearing of the bytes behind it unless the later bounds move too.
constexpr LayoutField k141[] = {
    {range(1, 50), kText},      {range(51, 70), kText},     {range(71, 72), kNumber},
    {range(73, 115), kText},    {range(116, 145), kText},   {range(146, 149), kNumber},
    {range(150, 159), kText},   {range(160, 225), kNumber}, {range(226, 275), kText},
    {range(276, 313), kNumber}, {range(314, 373), kText},   {range(374, 455), kNumber},
    {range(456, 535), kText},   {range(536, 565), kText},   {range(566, 585), kText},
    {range(586, 589), kNumber}, {range(590, 640), kFiller},
};

// 2 of 10 covers 56 to 75 and 3 of 15 covers 125 to 169; the single character at 124 belongs to
// neither.
constexpr LayoutField k150[] = {
    {range(1, 10), kText},      {range(11, 12), kNumber},   {range(13, 55), kText},
    {range(56, 75), kText},  /* 2 of 10 */                  {range(76, 123), kNumber},
    {range(124, 124), kText},   {range(125, 169), kText},  /* 3 of 15 */
    {range(170, 183), kNumber}, {range(184, 256), kFiller},
};

// 4 of 30 ends at 183 and 3 of 30 at 280, with a seven-character text between them.
constexpr LayoutField k160[] = {
    {range(1, 10), kText},     {range(11, 53), kText},     {range(54, 63), kText},
    {range(64, 183), kText},  /* 4 of 30 */                {range(184, 190), kText},
    {range(191, 280), kText},  /* 3 of 30 */               {range(281, 284), kNumber},
    {range(285, 512), kFiller},
};

// The first three ranges have the same bounds as those of `k150`; from 56 on the two layouts part.
constexpr LayoutField k170[] = {
    {range(1, 10), kText},    {range(11, 12), kNumber}, {range(13, 55), kText},
    {range(56, 87), kNumber}, {range(88, 88), kText},   {range(89, 128), kFiller},
};

// 45-844: a hundred Doubles.
constexpr LayoutField k180[] = {
    {range(1, 4), kText}, {range(5, 44), kText}, {range(45, 844), kNumber},
    {range(845, 1024), kFiller},
};

// Seven of these ranges, the text at 7 to 12 and the six number ranges, stand again with the same
// bounds in `k190Kept`. Move one here and its twin there has to move with it, or the departure no
// longer names a whole field.
constexpr LayoutField k190[] = {
    {range(1, 6), kText},       {range(7, 12), kText},      {range(13, 26), kNumber},
    {range(27, 76), kText},     {range(77, 136), kText},  /* 2 of 30 */
    {range(137, 186), kText},   {range(187, 194), kNumber}, {range(195, 224), kText},
    {range(225, 228), kNumber}, {range(229, 258), kText},   {range(259, 262), kNumber},
    {range(263, 292), kText},   {range(293, 307), kText},   {range(308, 309), kText},
    {range(310, 319), kText},   {range(320, 320), kText},   {range(321, 332), kText},
    {range(333, 344), kNumber}, {range(345, 464), kText},  /* 3 of 40 */
    {range(465, 474), kText},   {range(475, 514), kText},   {range(515, 532), kNumber},
    {range(533, 768), kFiller},
};
// Kind 190 keeps its second text field and all its numbers: clearing a buffer
// that held an earlier record leaves them as that record had them.
constexpr FieldDeparture k190Kept[] = {
    {range(7, 12), Keep},    {range(13, 26), Keep},   {range(187, 194), Keep},
    {range(225, 228), Keep}, {range(259, 262), Keep}, {range(333, 344), Keep},
    {range(515, 532), Keep},
};

// 2 of 40 is the 80 bytes from 30 to 109. The data ends at 162 and leaves 94 bytes of filler.
constexpr LayoutField k200[] = {
    {range(1, 16), kText},     {range(17, 17), kText},    {range(18, 19), kNumber},
    {range(20, 29), kText},    {range(30, 109), kText},  /* 2 of 40 */
    {range(110, 116), kText},  {range(117, 146), kText},  {range(147, 156), kText},
    {range(157, 162), kNumber}, {range(163, 256), kFiller},
};

// A plan joins the routine's name, the record length, the table and the departures from it. The
// length equals the last position of the table, 512 here, so the two change together; empty braces
// mean no departure.
constexpr ClearingPlan kPlan40{"SatzLeeren40", 512, k40, {}};
constexpr ClearingPlan kPlan60{"SatzLeeren60", 768, k60, {}};
constexpr ClearingPlan kPlan111{"SatzLeeren111", 128, k111, {}};
constexpr ClearingPlan kPlan130{"SatzLeeren130", 512, k130, {}};
constexpr ClearingPlan kPlan140{"SatzLeeren140", 256, k140, {}};
constexpr ClearingPlan kPlan141{"SatzLeeren141", 640, k141, {}};
constexpr ClearingPlan kPlan150{"SatzLeeren150", 256, k150, {}};
constexpr ClearingPlan kPlan160{"SatzLeeren160", 512, k160, {}};
constexpr ClearingPlan kPlan170{"SatzLeeren170", 128, k170, {}};
constexpr ClearingPlan kPlan180{"SatzLeeren180", 1024, k180, {}};
// The one plan here with departures: its kept ranges override the table's ordinary clearing.
constexpr ClearingPlan kPlan190{"SatzLeeren190", 768, k190, k190Kept};
constexpr ClearingPlan kPlan200{"SatzLeeren200", 256, k200, {}};

// Checked while compiling, so a table edited into an unsound plan stops the build before it can
// touch a record. A new plan is not picked up by itself and has to be added to this list.
static_assert(planIsSound(kPlan40) && planIsSound(kPlan60) && planIsSound(kPlan111) &&
              planIsSound(kPlan130) && planIsSound(kPlan140) && planIsSound(kPlan141) &&
              planIsSound(kPlan150) && planIsSound(kPlan160) && planIsSound(kPlan170) &&
              planIsSound(kPlan180) && planIsSound(kPlan190) && planIsSound(kPlan200));

// Kinds 100, 101, 103 and 104: the keyed insert sets only a one-character
// key and an Integer, so there is nothing to clear.
void leaveRecordAsIs(Record&) {}

// Ties a file-kind code to the function that clears its records.
struct KindRoutine {
    int16_t kind;
    ClearingRoutine routine;
};

// Searched from the front, and no code stands twice, so the order of the entries does not matter.
// Two codes may share a routine, as 1 and 102 do. The kinds with nothing to clear are entered too,
// so that they count as known kinds and not as missing ones.
constexpr KindRoutine kRoutines[] = {
    {1, BMLSatzLeeren},     {102, BMLSatzLeeren},   {2, BMMSatzLeeren},
    {3, BMGSatzLeeren},     {4, BMASatzLeeren},     {10, SatzLeeren10},
    {20, ABBSatzLeeren},    {51, ADRV3SatzLeeren},  {70, PELSatzLeeren},
    {40, SatzLeeren40},     {60, SatzLeeren60},     {111, SatzLeeren111},
    {130, SatzLeeren130},   {140, SatzLeeren140},   {141, SatzLeeren141},
    {150, SatzLeeren150},   {160, SatzLeeren160},   {170, SatzLeeren170},
    {180, SatzLeeren180},   {190, SatzLeeren190},   {200, SatzLeeren200},
    {100, leaveRecordAsIs}, {101, leaveRecordAsIs}, {103, leaveRecordAsIs},
    {104, leaveRecordAsIs},
};

}  // namespace

// The table of kinds needs plain functions of one signature, so each plan gets a thin wrapper that
// binds it to `clearRecord`.
void SatzLeeren40(Record& r) { clearRecord(r, kPlan40); }
void SatzLeeren60(Record& r) { clearRecord(r, kPlan60); }
void SatzLeeren111(Record& r) { clearRecord(r, kPlan111); }
void SatzLeeren130(Record& r) { clearRecord(r, kPlan130); }
void SatzLeeren140(Record& r) { clearRecord(r, kPlan140); }
void SatzLeeren141(Record& r) { clearRecord(r, kPlan141); }
void SatzLeeren150(Record& r) { clearRecord(r, kPlan150); }
void SatzLeeren160(Record& r) { clearRecord(r, kPlan160); }
void SatzLeeren170(Record& r) { clearRecord(r, kPlan170); }
void SatzLeeren180(Record& r) { clearRecord(r, kPlan180); }
void SatzLeeren190(Record& r) { clearRecord(r, kPlan190); }
void SatzLeeren200(Record& r) { clearRecord(r, kPlan200); }

// A kind without an entry gives a null pointer, which the caller has to test before calling.
ClearingRoutine clearingRoutineFor(int16_t kind) {
    for (const KindRoutine& k : kRoutines)
        if (k.kind == kind) return k.routine;
    return nullptr;
}

// True says that the kind is known, not that bytes changed: kind 100 gives true with the record as
// it was, while kind 5, which has no entry, gives false and also leaves the record alone.
bool clearRecordOfKind(int16_t kind, Record& r) {
    ClearingRoutine routine = clearingRoutineFor(kind);
    if (routine == nullptr) return false;
    routine(r);
    return true;
}

}  // namespace bau
