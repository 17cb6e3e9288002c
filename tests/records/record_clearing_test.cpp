/*
 * Checks the routines that turn a record buffer, or one line of an in-memory table, back into an
 * empty one. The record routines share one table of golden cases: a buffer is filled with old
 * bytes, cleared, and compared with bytes built from the case's layout text. The same rows serve
 * the direct calls, the selection by file-kind code and the refusal of wrong lengths. Further
 * tests spell out kept fields and -1 values, and the last ones clear lines held as structs.
 */
#include "records/record_clearing.h"

#include "core/automation_error.h"
#include "layouts/rating_layout.h"  // compiled here for its layout checks

#include "tests/support/layout_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bau {
namespace {

// A buffer that held some earlier record: no byte is a blank, NUL, 0xFF or a
// letter, so every byte a routine writes shows, and every byte it keeps too.
std::string earlierRecord(std::size_t length) {
    std::string s(length, '\0');
    // The remainder is at most 94, so the bytes lie between 0x80 and 0xDE. 7 and 95 share no
    // factor, so the pattern repeats only after 95 bytes and a byte moved by less than that shows:
    // index 13 gives 0x80 + 91 = 0xDB, index 14 gives 0x80 + 98 % 95 = 0x83.
    for (std::size_t i = 0; i < length; ++i) s[i] = static_cast<char>(0x80 + (i * 7) % 0x5F);
    return s;
}

// The bytes a cleared record must hold, written down from the stored layout
// (tests/support/layout_bytes.h); K marks bytes kept from the earlier record.
std::string expectedBytes(std::size_t length, const std::string& spec) {
    const std::string before = earlierRecord(length);
    // The callback gets a one-based position, hence p - 1. For K it returns the earlier byte, so
    // 7-12 K expects the bytes at indexes 6 to 11 unchanged; for another code it supplies no byte
    // of its own.
    return test::layoutBytes(length, spec, [&](const std::string& what, std::size_t, std::size_t p) {
        return what == "K" ? std::optional<char>(before[p - 1]) : std::nullopt;
    });
}

// The name is also the source expected in the error for a wrong length, so it must be spelled
// exactly as the routine reports it.
struct GoldenCase {
    const char* name;
    ClearingRoutine routine;
    int16_t kind;  // file-kind code that selects the routine, 0 for none
    std::size_t length;
    // Ranges are one-based, include both ends and together run from 1 to length: 1-61 T; 62-127 N;
    // 128 0 describes the 128 bytes of PELSatzLeeren.
    const char* cleared;
};

const std::vector<GoldenCase>& goldenCases() {
    // Built on the first call and shared by the tests after that. A routine may have several rows:
    // BMLSatzLeeren stands here for kinds 1 and 102 with the same layout. Rows with kind 0 are
    // reached by a direct call only.
    static const std::vector<GoldenCase> cases = {
        {"LVSatzLeeren", LVSatzLeeren, 0, 384,
         "1-2 T; 3-6 N; 7-97 T; 98-99 N; 100 T; 101-108 0; 109 T; 110-213 N; 214-217 T;"
         "218-353 N; 354 T; 355-364 N; 365-384 0"},
        {"ABBSatzLeeren", ABBSatzLeeren, 20, 512,
         "1-16 T; 17-20 N; 21-232 T; 233-238 N; 239-281 T; 282-297 N; 298-330 T; 331-350 N;"
         "351-390 T; 391-402 N; 403-502 0; 503-510 N; 511-512 0"},
        {"BMLSatzLeeren", BMLSatzLeeren, 1, 220,
         "1 =L; 2-61 T; 62-63 N; 64-69 T; 70-73 0; 74-109 N; 110-115 M; 116-119 N; 120-125 T;"
         "126-169 N; 170-220 0"},
        {"BMLSatzLeeren", BMLSatzLeeren, 102, 220,
         "1 =L; 2-61 T; 62-63 N; 64-69 T; 70-73 0; 74-109 N; 110-115 M; 116-119 N; 120-125 T;"
         "126-169 N; 170-220 0"},
        {"BMMSatzLeeren", BMMSatzLeeren, 2, 220,
         "1 =M; 2-61 T; 62-63 N; 64-69 T; 70-73 0; 74-109 N; 110-115 M; 116-163 N; 164-183 T;"
         "184-203 N; 204-207 0; 208-220 0"},
        {"BMGSatzLeeren", BMGSatzLeeren, 3, 220,
         "1 =G; 2-61 T; 62-63 N; 64-69 T; 70-73 0; 74-109 N; 110-115 M; 116-119 N; 120-131 T;"
         "132-155 N; 156-158 T; 159-202 N; 203-204 T; 205-208 N; 209-220 0"},
        {"BMASatzLeeren", BMASatzLeeren, 4, 220,
         "1 =A; 2-61 T; 62-63 N; 64-69 T; 70-73 0; 74-109 N; 110-113 T; 114-121 N; 122-220 0"},
        {"PELSatzLeeren", PELSatzLeeren, 70, 128, "1-61 T; 62-127 N; 128 0"},
        {"POKSatzLeeren", POKSatzLeeren, 0, 256, "1-6 N; 7-85 T; 86-115 N; 116-256 0"},
        {"SatzLeeren10", SatzLeeren10, 10, 128,
         "1-43 T; 44-47 N; 48-49 0; 50-71 N; 72-83 T; 84-121 N; 122-128 0"},
        {"ADRV3SatzLeeren", ADRV3SatzLeeren, 51, 896,
         "1-553 T; 554-593 N; 594-677 T; 678-729 N; 730-749 T; 750-753 N; 754-773 T;"
         "774-777 N; 778-779 T; 780-785 N; 786-896 0"},
        {"ADRSatzLeeren", ADRSatzLeeren, 0, 502, "1-449 T; 450-475 N; 476-483 T; 484-502 0"},
        {"SatzLeeren40", SatzLeeren40, 40, 512,
         "1-6 T; 7-12 N; 13-42 T; 43-46 N; 47-86 T; 87-356 T; 357-472 N; 473-512 0"},
        {"SatzLeeren60", SatzLeeren60, 60, 768,
         "1-15 T; 16-135 T; 136-142 T; 143-202 T; 203-222 T; 223-232 T; 233-236 N; 237-251 T;"
         "252-275 N; 276-300 T; 301-330 T; 331-334 N; 335-349 T; 350-529 T; 530-549 T;"
         "550-639 T; 640-675 N; 676-690 T; 691-694 N; 695-704 T; 705-728 N; 729-733 T;"
         "734-768 0"},
        {"SatzLeeren111", SatzLeeren111, 111, 128, "1-10 T; 11-40 T; 41-68 N; 69-128 0"},
        {"SatzLeeren130", SatzLeeren130, 130, 512,
         "1-8 T; 9-10 N; 11-23 T; 24-66 T; 67-72 T; 73-82 T; 83-232 T; 233-242 T; 243-392 T;"
         "393-397 T; 398-421 N; 422-441 T; 442-449 N; 450-512 0"},
        {"SatzLeeren140", SatzLeeren140, 140, 256,
         "1-14 T; 15-57 T; 58 T; 59-74 N; 75-104 T; 105-166 N; 167-256 0"},
        {"SatzLeeren141", SatzLeeren141, 141, 640,
         "1-50 T; 51-70 T; 71-72 N; 73-115 T; 116-145 T; 146-149 N; 150-159 T; 160-225 N;"
         "226-275 T; 276-313 N; 314-373 T; 374-455 N; 456-535 T; 536-565 T; 566-585 T;"
         "586-589 N; 590-640 0"},
        {"SatzLeeren150", SatzLeeren150, 150, 256,
         "1-10 T; 11-12 N; 13-55 T; 56-75 T; 76-123 N; 124 T; 125-169 T; 170-183 N; 184-256 0"},
        {"SatzLeeren160", SatzLeeren160, 160, 512,
         "1-10 T; 11-53 T; 54-63 T; 64-183 T; 184-190 T; 191-280 T; 281-284 N; 285-512 0"},
        {"SatzLeeren170", SatzLeeren170, 170, 128,
         "1-10 T; 11-12 N; 13-55 T; 56-87 N; 88 T; 89-128 0"},
        {"SatzLeeren180", SatzLeeren180, 180, 1024, "1-4 T; 5-44 T; 45-844 N; 845-1024 0"},
        {"SatzLeeren190", SatzLeeren190, 190, 768,
         "1-6 T; 7-12 K; 13-26 K; 27-76 T; 77-136 T; 137-186 T; 187-194 K; 195-224 T;"
         "225-228 K; 229-258 T; 259-262 K; 263-292 T; 293-307 T; 308-309 T; 310-319 T; 320 T;"
         "321-332 T; 333-344 K; 345-464 T; 465-474 T; 475-514 T; 515-532 K; 533-768 0"},
        {"SatzLeeren200", SatzLeeren200, 200, 256,
         "1-16 T; 17 T; 18-19 N; 20-29 T; 30-109 T; 110-116 T; 117-146 T; 147-156 T;"
         "157-162 N; 163-256 0"},
    };
    return cases;
}

TEST(RecordClearing, EveryRoutineLeavesTheEmptyRecordOfItsLayout) {
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        const std::string expected = expectedBytes(c.length, c.cleared);
        Record r(earlierRecord(c.length));
        c.routine(r);
        // Checked first because the loop indexes both strings up to c.length. Comparing byte by
        // byte lets a failure name the one-based position, which can be looked up in the layout
        // text.
        ASSERT_EQ(r.length(), c.length);
        for (std::size_t i = 0; i < c.length; ++i)
            ASSERT_EQ(static_cast<unsigned char>(r.bytes()[i]),
                      static_cast<unsigned char>(expected[i]))
                << "at position " << i + 1;
    }
}

TEST(RecordClearing, TheFileKindCodeSelectsTheSameRoutine) {
    for (const GoldenCase& c : goldenCases()) {
        if (c.kind == 0) continue;
        SCOPED_TRACE(c.kind);
        Record r(earlierRecord(c.length));
        ASSERT_TRUE(clearRecordOfKind(c.kind, r));
        EXPECT_EQ(r.bytes(), expectedBytes(c.length, c.cleared));
    }
}

TEST(RecordClearing, KindsWithoutFieldsToClearAndUnknownKindsLeaveTheBufferAlone) {
    // These kinds are known, so the call reports true although not a byte changes; a caller can't
    // take true as proof that the record was blanked.
    for (int16_t kind : {100, 101, 103, 104}) {
        Record r(earlierRecord(64));
        EXPECT_TRUE(clearRecordOfKind(kind, r)) << kind;
        EXPECT_EQ(r.bytes(), earlierRecord(64)) << kind;
    }
    // 50, 52 and 90: the keyed insert builds their new records itself.
    for (int16_t kind : {0, 5, 50, 52, 90, 105, -1}) {
        // 502 is the length ADRSatzLeeren takes. That routine has kind 0 in the table, so a lookup
        // that matched 0 to it would clear this buffer and fail the comparison.
        Record r(earlierRecord(502));
        EXPECT_EQ(clearingRoutineFor(kind), nullptr) << kind;
        EXPECT_FALSE(clearRecordOfKind(kind, r)) << kind;
        EXPECT_EQ(r.bytes(), earlierRecord(502)) << kind;
    }
}

TEST(RecordClearing, ABufferOfAnotherLengthRaisesErrorNineAndStaysUntouched) {
    for (const GoldenCase& c : goldenCases()) {
        // One byte short, one byte long and empty: for a 128-byte record 127, 129 and 0.
        for (std::size_t length : {c.length - 1, c.length + 1, std::size_t{0}}) {
            SCOPED_TRACE(std::string(c.name) + " length " + std::to_string(length));
            Record r(earlierRecord(length));
            try {
                c.routine(r);
                ADD_FAILURE() << "no error";
            } catch (const AutomationError& e) {
                EXPECT_EQ(e.number(), 9);
                EXPECT_EQ(e.source(), c.name);
            }
            // Unchanged bytes show that the length is checked before the first write; a routine
            // that wrote its leading fields and failed later would be caught here.
            EXPECT_EQ(r.bytes(), earlierRecord(length));
        }
    }
}

TEST(RecordClearing, Kind190KeepsTheSecondTextAndTheNumbersOfTheEarlierRecord) {
    Record r(768, ' ');
    r.setText(1, 6, "KEY001");
    r.setText(7, 6, "AB12CD");
    r.setDbl(13, 2.5);
    r.setInt32(225, 77);
    r.setText(27, 50, "Bezeichnung");
    // Positions 531 and 532 are the last kept bytes, directly before the zeroed tail at 533, so a
    // tail begun too early would destroy this value.
    r.setInt16(531, -3);
    SatzLeeren190(r);
    EXPECT_EQ(r.text(1, 6), "      ");
    EXPECT_EQ(r.text(7, 6), "AB12CD");
    EXPECT_EQ(r.dbl(13), 2.5);
    EXPECT_EQ(r.int32(225), 77);
    EXPECT_EQ(r.int16(531), -3);
    EXPECT_EQ(r.text(27, 50), std::string(50, ' '));
    EXPECT_EQ(r.text(533, 236), std::string(236, '\0'));
}

TEST(RecordClearing, NewResourcesOfTheFirstThreeKindsHaveNoSurcharges) {
    // The M range 110-115 holds three Int16 values of -1, at 110, 112 and 114. The buffer starts
    // as NUL, so a routine that skipped them would leave 0 and fail.
    for (ClearingRoutine routine : {BMLSatzLeeren, BMMSatzLeeren, BMGSatzLeeren}) {
        Record r(220, '\0');
        routine(r);
        EXPECT_EQ(r.int16(110), -1);
        EXPECT_EQ(r.int16(112), -1);
        EXPECT_EQ(r.int16(114), -1);
    }
    Record a(220, '\0');
    BMASatzLeeren(a);
    EXPECT_EQ(a.text(110, 4), "    ");  // the fourth kind has no surcharge fields
}

TEST(K7ZeileLeeren, BlanksTheLineButKeepsItsPriceAndCost) {
    std::vector<K7Zeile> table(3);
    for (K7Zeile& line : table) {
        line.BNr.assign("L000000000000042");
        line.Ans.assign("3*4");
        line.Txt.assign("Maurer");
        line.Erg = 12;
        line.EH.assign("h");
        line.BAS.assign("11");
        line.PrHr = 12;
        line.Status = 2;
        line.Ko = {1, 2, 3, 4, 5};
        line.Pr = {6, 7, 8, 9, 10};
        line.BPr = 123.5;
        line.BKo = 99.25;
        line.SPtr = 17;
    }
    // A copy, not a reference, taken before the call: it holds the old content of both neighbours,
    // as the three lines were equal. The index is zero-based, so 1 is the middle line.
    const K7Zeile neighbour = table[0];
    K7ZeileLeeren(table, 1);

    const K7Zeile& line = table[1];
    EXPECT_EQ(line.BNr.view(), std::string(15, ' '));
    EXPECT_EQ(line.Ans.view(), std::string(40, ' '));
    EXPECT_EQ(line.Txt.view(), std::string(40, ' '));
    EXPECT_EQ(line.EH.view(), "    ");
    EXPECT_EQ(line.BAS.view(), "    ");
    EXPECT_EQ(line.Erg, 0);
    EXPECT_EQ(line.PrHr, 0);
    EXPECT_EQ(line.Status, 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(line.Ko[i], 0);
        EXPECT_EQ(line.Pr[i], 0);
    }
    EXPECT_EQ(line.SPtr, 0);
    // Of the fields set above, BPr and BKo alone survive; code that reuses a cleared line must
    // overwrite them itself if it needs them empty.
    EXPECT_EQ(line.BPr, 123.5);
    EXPECT_EQ(line.BKo, 99.25);
    EXPECT_EQ(table[0], neighbour);
    EXPECT_EQ(table[2], neighbour);
}

TEST(K7ZeileLeeren, AnIndexOutsideTheTableRaisesErrorNine) {
    std::vector<K7Zeile> table(3);
    for (int index : {-1, 3}) {
        try {
            K7ZeileLeeren(table, index);
            ADD_FAILURE() << "no error for " << index;
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
}

TEST(ABFSatzLeeren, BlanksTextsZeroesNumbersAndPutsNulInTheReservedCharacters) {
    ABFZeile row;
    row.PNr.assign("01.02.03");
    row.VarKz.assign("#");
    row.Res16 = 5;
    row.Ans.assign("2*3,5");
    row.Erg = 7;
    row.Res78 = 1;
    row.Res82 = 2;
    row.BCd.assign("B1");
    row.Fi = 3;
    row.Lz = 4;
    row.AZ = 6;
    row.PrV.assign("K");
    row.Res97.assign("xy");
    row.ABVRes108 = 8;
    row.AbrNaechste = 9;
    row.Res105 = 10;
    row.Res109.assign("z");
    ABFSatzLeeren(row);

    EXPECT_EQ(row.PNr.view(), std::string(14, ' '));
    EXPECT_EQ(row.VarKz.view(), " ");
    EXPECT_EQ(row.Ans.view(), std::string(52, ' '));
    EXPECT_EQ(row.BCd.view(), "    ");
    EXPECT_EQ(row.PrV.view(), " ");
    // These two fields become NUL while the other texts become blanks, so the routine can't treat
    // them alike. The expected strings are built by count because a NUL would end a plain literal.
    EXPECT_EQ(row.Res97.view(), std::string(2, '\0'));
    EXPECT_EQ(row.Res109.view(), std::string(1, '\0'));
    for (int32_t n : {int32_t{row.Res16}, row.Res78, row.Res82, int32_t{row.Fi}, int32_t{row.Lz},
                      int32_t{row.AZ}, int32_t{row.ABVRes108}, row.AbrNaechste, row.Res105})
        EXPECT_EQ(n, 0);
    EXPECT_EQ(row.Erg, 0);
}

}  // namespace
}  // namespace bau
