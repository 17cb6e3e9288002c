/*
 * Builds template and element list files record by record and reads single records, record counts
 * and file sizes back for comparison. Each builder opens its own channels and closes them before
 * it returns, so a test can then open the list through PEL. An element's lines go as a chain into
 * the .PEF file first, because its .PEL record holds the number of the chain's first block.
 * Calling a builder again with a known name works on the existing file: vorlage overwrites from
 * the first position, liste adds its elements to those already there.
 */
#pragma once
// A project folder with a template bill of quantities and an element list
// written straight through the record layer, so the tests read what the
// server stores, not what it wrote itself.

#include "base/strings.h"
#include "layouts/element_layout.h"
#include "layouts/position_layout.h"
#include "platform/utility/number_images.h"
#include "quantities/element_lines.h"
#include "quantities/element_list.h"
#include "quantities/element_line_cursor.h"
#include "records/chain_packers.h"
#include "records/keyed_file.h"
#include "records/record_clearing.h"
#include "tests/project/project_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bau::test {

// The tests expect the price parts added up: position 1 of standard() has 10 and 1, and a line
// that uses it shows 11.
struct VorlagePos {
    std::string nr, ktx, eh;
    double ep1 = 0, ep2 = 0, ep3 = 0, ep4 = 0;
};

struct ElementDef {
    std::string nr, bez, eh;
    std::vector<Elementzeile> zeilen;
    double laenge = 0;
};

// Erg is stored as given and never computed here, so a test can store a result that contradicts
// the formula, such as "2*5" with 2. Nr and Ans are brought to their fixed widths, which also cuts
// longer text.
inline Elementzeile zeile(const std::string& nr, const std::string& ans, double erg = 0, int16_t err = 0) {
    Elementzeile z;
    z.Nr = nr;
    z.Nr.resize(15, ' ');
    z.Ans = ans;
    z.Ans.resize(52, ' ');
    z.Erg = erg;
    z.ErrFlag = err;
    return z;
}

class ElementTest : public ProjectTest {
protected:
    // Template `name`.PLV with these positions from record 41.
    void vorlage(const std::string& name, const std::vector<VorlagePos>& positionen) const {
        namespace LV = layout::LVSatz;
        std::string pfad = this->pfad(name) + ".PLV";
        Kanal k;
        int32_t anz = 0;
        bool offen = false;
        DB_Open(pfad, access::kRecordsShared, k, anz, offen);
        int32_t r = LV::kFirstDataRecord;
        for (const VorlagePos& p : positionen) {
            // Starts from blanks, so all four prices are set even when zero: eight blanks do not
            // read as the number 0.
            Record s(std::size_t(LV::kLength), ' ');
            s.setText(LV::PNr, p.nr);
            s.setText(LV::KTx, p.ktx);
            s.setText(LV::EH, p.eh);
            s.setDbl(LV::EP1.pos, p.ep1);
            s.setDbl(LV::EP2.pos, p.ep2);
            s.setDbl(LV::EP3.pos, p.ep3);
            s.setDbl(LV::EP4.pos, p.ep4);
            EXPECT_TRUE(writeRecord(k, r++, s.bytes()).ok());
        }
        // r already stands behind the last position, so two positions from record 41 on give 42.
        DB_PutAnz(r - 1, k);
        DB_Close(k, offen);
    }

    // Element list `name`.PEL naming the template `vorlagePfad` (none when
    // empty) with these elements.
    void liste(const std::string& name, const std::string& vorlagePfad, const std::vector<ElementDef>& elemente) const {
        namespace P = layout::PELSatz;
        std::string pel = pfad(name) + ".PEL", pef = pfad(name) + ".PEF";
        Kanal k, f;
        int32_t anz = 0, fAnz = 0;
        bool offen = false, fOffen = false;
        DB_Open(pel, access::kRecordsShared, k, anz, offen);
        std::vector<std::string> keine;
        std::vector<int32_t> keineBloecke;
        int16_t n = 0;
        (void)DB_Folgedaten(folgemodus::kOeffnen, pef, 0, "", "", f, fAnz, keine, keineBloecke, n, &fOffen);
        if (!vorlagePfad.empty()) {
            std::vector<int32_t> b(1002, 0);
            std::string text = vorlagePfad;
            EXPECT_EQ(DB_FolgeText(folgemodus::kSchreiben, 117, " ", "", f, fAnz, b, text, 32), ChainResult::Complete);
            // Record 2 begins with the first block of the chain holding the template's path.
            // Without a path this link is not written.
            EXPECT_TRUE(writeInRecord(k, 2, 1, util::MKL(b[1])).ok());
        }
        for (const ElementDef& e : elemente) {
            std::string key = e.nr;
            int32_t pos = 0;
            bool ok = false;
            DB_NewKey(pel, key, 70, k, anz, pos, ok);
            EXPECT_TRUE(ok) << e.nr;
            std::string data;
            // Reads back the record DB_NewKey made, since the element's number comes from there
            // and is not set below.
            EXPECT_TRUE(readRecord(k, pos, data).ok());
            Record s(data);
            s.setText(P::Bez, e.bez);
            s.setText(P::EH, e.eh);
            s.setDbl(P::Laenge.pos, e.laenge);
            s.setInt32(P::linesHead.pos, zeilenSchreiben(f, fAnz, key, e.zeilen));
            EXPECT_TRUE(writeRecord(k, pos, s.bytes()).ok());
        }
        DB_Close(f, fOffen);
        DB_Close(k, offen);
    }

    // Returns the first block of the written chain, or 0 for an element without lines. fAnz is
    // passed on by reference from one element to the next.
    static int32_t zeilenSchreiben(const Kanal& f, int32_t& fAnz, const std::string& nr,
                                   const std::vector<Elementzeile>& zeilen) {
        if (zeilen.empty()) return 0;
        // Entries count from 1, so slot 0 is a filler and n is one less than the size of daten.
        std::vector<std::string> daten{""};
        for (const Elementzeile& z : zeilen) daten.push_back(elementEintrag(z));
        std::vector<int32_t> b(daten.size() + 1, 0);
        int16_t n = int16_t(zeilen.size());
        std::string keinName;
        std::string key = nr;
        key.resize(14, ' ');
        Kanal kanal = f;
        EXPECT_EQ(DB_Folgedaten(folgemodus::kSchreiben, keinName, 103, "E", key, kanal, fAnz, daten, b, n),
                  ChainResult::Complete);
        return b[1];
    }

    // A template "V" with positions 1 to 3 and a list "P" naming it.
    void standard(const std::vector<ElementDef>& elemente) {
        vorlage("V", {{"1", "Mauerwerk", "m2", 10, 1, 0, 0}, {"2", "Putz", "m2", 5}, {"3", "Anstrich", "m2", 2}});
        liste("P", pfad("V"), elemente);
    }

    // Elements start at record 11, so the element with Rec() 2 is record 12.
    Record elementSatz(int32_t r) const { return satz("P.PEL", r, layout::PELSatz::kLength); }
    int32_t letzterSatz(const std::string& datei) const { return satz(datei, 1, 4).int32(1); }
    std::uintmax_t groesse(const std::string& datei) const { return std::filesystem::file_size(dir_.path() / datei); }
    // Looks through all messages since the last clear, so a test clears meldungen_ before it
    // expects the same message again.
    bool gemeldet(Long nr, const std::string& quelle) const {
        for (const Meldung& m : meldungen_)
            if (m.nr == nr && m.quelle == quelle) return true;
        return false;
    }
};

}  // namespace bau::test
