// The object calculation `POK` and its number list `POKF`.

#include "quantities/object_calculation.h"
#include "tests/quantities/element_fixture.h"

namespace bau::test {
namespace {

namespace O = layout::POKSatz;

// Builds one 167-byte list entry: 14 bytes of number, 84 zero bytes and 30 blanks make 128, so the
// 4-byte value starts at byte 129, counted from 1. The remainder is filled with zero bytes.
std::string eintrag(const std::string& nr, int32_t wert129) {
    std::string e = nr;
    e.resize(14, ' ');
    e += std::string(8 * 6 + 4 * 9, '\0');
    e += std::string(30, ' ');
    e += util::MKL(wert129);
    e.resize(167, '\0');
    return e;
}

class PokCursor : public ElementTest {
protected:
    // ".POK" of `name` with objects (ID, lines) and their chains in ".POF".
    void objekte(const std::string& name, const std::vector<std::pair<int32_t, std::vector<std::string>>>& liste) const {
        std::string pok = pfad(name) + ".POK", pof = pfad(name) + ".POF";
        Kanal k, f;
        int32_t anz = 0, fAnz = 0;
        bool offen = false, fOffen = false;
        DB_Open(pok, access::kRecordsShared, k, anz, offen);
        std::vector<std::string> keine;
        std::vector<int32_t> keineBloecke;
        int16_t n = 0;
        (void)DB_Folgedaten(folgemodus::kOeffnen, pof, 0, "", "", f, fAnz, keine, keineBloecke, n, &fOffen);
        // Data records start behind the header area; r moves on by one with each object written.
        int32_t r = O::kFirstDataRecord;
        for (const auto& [id, zeilen] : liste) {
            Record s(std::size_t(O::kLength), ' ');
            POKSatzLeeren(s);
            s.setInt32(O::ID.pos, id);
            s.setText(O::Bezeichnung, "Objekt " + std::to_string(id));
            if (!zeilen.empty()) {
                // The chain routine counts its entries from 1, so element 0 is an empty filler and
                // b is sized to match. After the write b[1] holds the block of the first entry,
                // which becomes the head stored in the object record.
                std::vector<std::string> daten{""};
                for (const std::string& nr : zeilen) daten.push_back(eintrag(nr, 0));
                std::vector<int32_t> b(daten.size() + 1, 0);
                int16_t m = int16_t(zeilen.size());
                std::string keinName;
                // The owner key as another program writes it.
                std::string key = std::string(14 - std::to_string(id).size(), '0') + std::to_string(id);
                EXPECT_EQ(DB_Folgedaten(folgemodus::kSchreiben, keinName, 167, "O", key, f, fAnz, daten, b, m),
                          ChainResult::Complete);
                s.setInt32(O::linesHead.pos, b[1]);
            }
            EXPECT_TRUE(writeRecord(k, r++, s.bytes()).ok());
        }
        // r stands one past the last record written, so r - 1 is the count. With an empty list
        // that is the last header record, which a cursor reads as no objects.
        DB_PutAnz(r - 1, k);
        DB_Close(f, fOffen);
        DB_Close(k, offen);
    }
};

TEST_F(PokCursor, HeaderAreaOnlyOpensEmpty) {
    objekte("P", {});
    EXPECT_EQ(groesse("P.POK"), 2560u);
    POK pok;
    pok.DBOpen(pfad("P"));
    EXPECT_EQ(pok.Anz(), 0);
    pok.MoveFirst();
    EXPECT_EQ(pok.Bof(), -1);
    EXPECT_TRUE(gemeldet(99003, "POK:DBMove"));
    // A file below its header area is passed over without a word.
    meldungen_.clear();
    // Opening a missing file through POK neither reports anything nor creates it, unlike a plain
    // DB_Open, which makes the file with its header area.
    POK ohne;
    ohne.DBOpen(pfad("NICHTDA"));
    EXPECT_TRUE(meldungen_.empty());
    EXPECT_FALSE(gibt("NICHTDA.POK"));
}

TEST_F(PokCursor, MovesReadTheNumbersOfTheObject) {
    // The blanks around the numbers are deliberate: they are stored as given and must come back
    // trimmed. The second object has no lines and so no chain.
    objekte("P", {{12, {" N1", "N2  ", "  N3 "}}, {7, {}}});
    POK pok;
    pok.DBOpen(pfad("P"));
    EXPECT_EQ(pok.Anz(), 2);
    pok.MoveFirst();
    EXPECT_EQ(pok.ID(), "12");
    EXPECT_EQ(pok.Key(), "");
    EXPECT_EQ(pok.Bezeichnung().substr(0, 9), "Objekt 12");
    POKF f;
    EXPECT_EQ(f.Anz(), 3);
    std::vector<std::string> nummern;
    // Eof still reads 0 on the last number, so the loop collects N3 as well. The step beyond it
    // reports 99003 and leaves no current entry, which is why Nr raises 9 afterwards.
    for (f.MoveFirst(); f.Eof() == 0; f.MoveNext()) nummern.push_back(f.Nr());
    EXPECT_EQ(nummern, (std::vector<std::string>{"N1", "N2", "N3"}));
    EXPECT_TRUE(gemeldet(99003, "POKF:Move"));
    EXPECT_EQ(raisedError([&] { (void)f.Nr(); }), 9);
    pok.MoveNext();  // an object without lines empties the list
    EXPECT_EQ(f.Anz(), 0);
    // A record number beyond the end is clamped to the last object, here the second one with ID 7.
    pok.setRec(99);
    EXPECT_EQ(pok.ID(), "7");
    EXPECT_EQ(objektSchluessel(12), "00000000000012");
}

TEST(PokLines, LargeValueReadsAsZero) {
    // 942814255 is the largest value taken over; one more already reads as 0. The limit works
    // upwards only, as -5 passes unchanged.
    struct Fall {
        int32_t gespeichert, gelesen;
    } faelle[] = {{942814255, 942814255}, {942814256, 0}, {2147483647, 0}, {-5, -5}};
    for (const Fall& c : faelle) EXPECT_EQ(objektZeileAusEintrag(eintrag("N", c.gespeichert)).wert129, c.gelesen);
}

TEST_F(PokCursor, EndingLeavesTheElementListAlone) {
    standard({{"A", "a", "", {zeile("P1", "1", 1)}}});
    objekte("P", {{1, {"N"}}});
    PEL pel;
    pel.DBOpen(pfad("P"));
    {
        // The POK lives only in this block, so its end has run before the element list is read
        // again. Both cursors were open on project "P" at the same time, and the PEL must still
        // deliver its lines and write without a message.
        POK pok;
        pok.DBOpen(pfad("P"));
        pok.MoveFirst();
    }
    pel.MoveFirst();
    PELF f;
    f.MoveFirst();
    EXPECT_DOUBLE_EQ(f.EP(), 11);
    pel.DBPut();
    EXPECT_TRUE(meldungen_.empty());
}

}  // namespace
}  // namespace bau::test
