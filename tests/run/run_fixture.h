#pragma once
// An open project "P" whose master data are the resource files "ST" of the
// master folder, with short ways to enter resources (into the project or
// the master data), resource sheets, positions with their sheets, and the
// project values the calculation reads.

#include "base/strings.h"
#include "base/text_helpers.h"
#include "calc/k7_evaluator.h"
#include "calc/k7_state.h"
#include "calc/resource_lines.h"
#include "calc/resource_quantity_list.h"
#include "calc/run_state.h"
#include "platform/textservice/textdienst.h"
#include "project/header_fields.h"
#include "project/lv.h"
#include "layouts/position_layout.h"
#include "layouts/project_header_layout.h"
#include "records/by_key.h"
#include "records/chain_packers.h"
#include "records/file_kinds.h"
#include "records/keyed_file.h"
#include "records/resource_records.h"
#include "resources/resource_files.h"
#include "layouts/resource_layout.h"
#include "tests/project/project_fixture.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace bau::test {

// One line of a stored sheet: type letter and number, quantity, BAS text.
struct Blattzeile {
    Blattzeile(std::string bnr, double erg = 1, std::string bas = "")
        : BNr(std::move(bnr)), Erg(erg), BAS(std::move(bas)) {}
    std::string BNr;
    double Erg;
    std::string BAS;
};

class RunTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        stammAnlegen("ST");
        texte_ = std::make_shared<ScriptedTextService>();
        setTextdienst(texte_);
        prj_ = neuesPRJ();
        std::string name = "P";
        ASSERT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
        ASSERT_TRUE(feldSchreiben(projektZustand().PLVKan, 4, 384, layout::LVKopfKalkulation::Preisliste2,
                                  Variant(std::string("ST"))));
        ASSERT_TRUE(feldSchreiben(projektZustand().PLVKan, 2, 384, layout::LVKopfProjekt::sortedFlag,
                                  Variant(int16_t(-1))));
        wiederOeffnen();
    }
    void TearDown() override {
        prj_.reset();
        ProjectTest::TearDown();
    }

    // Opens "P" again: the master files are opened afresh (and their new
    // records seen); the project values in memory are set again.
    void wiederOeffnen() {
        std::string name = "P";
        ASSERT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
        meldungen_.clear();
        ProjektWerte& w = projektZustand().werte;
        w.PaCounter = 2;
        for (int16_t& s : w.KostenartSpalte) s = 1;
        w.KostenartSpalte[1] = 2;
    }

    // A cleared record of the kind for `nr` with its text and unit.
    static Record resource(char kind, const std::string& nr, const std::string& bez = "", const std::string& eh = "") {
        Record r = newRecordOfKind(*dateiArtInfo(code(kind)), nr);
        r.setText(layout::BMSatz::Bez, bez.empty() ? "Bez " + nr : bez);
        r.setText(layout::BMSatz::EH, eh.empty() ? "Std" : eh);
        return r;
    }
    static int16_t code(char kind) { return kind == 'L' ? 1 : kind == 'M' ? 2 : kind == 'G' ? 3 : 4; }
    static const char* ext(char kind) {
        return kind == 'L' ? ".BML" : kind == 'M' ? ".BMM" : kind == 'G' ? ".BMG" : ".BMA";
    }

    // Enters the record into the project's file of its kind (sorted place).
    void insProjekt(char kind, const Record& r) {
        BMDatei& d = kind == 'L' ? bmDateien().BML : kind == 'M' ? bmDateien().BMM : kind == 'G' ? bmDateien().BMG
                                                                                                : bmDateien().BMA;
        eintragen(d.kanal, d.Anz, kind, r);
    }
    // Enters the record into the master file "ST" (the project must be
    // opened again to see it).
    void insStamm(char kind, const Record& r) {
        std::string pfad = stamm_.folder() + "ST" + ext(kind);
        Kanal k;
        int32_t anz = 0;
        bool offen = false;
        DB_Open(pfad, access::kRecordsShared, k, anz, offen);
        eintragen(k, anz, kind, r);
        DB_Close(k, offen);
    }
    static void eintragen(const Kanal& k, int32_t& anz, char kind, const Record& r) {
        std::string nr = r.text(layout::BMSatz::Nr);
        int32_t pos = 0;
        bool ok = false;
        DB_NewKey("", nr, code(kind), k, anz, pos, ok);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(writeRecord(k, pos, r.bytes()).ok());
    }

    // Writes `zeilen` as a "K" chain into the ".BMF" on `kanal`; the head.
    static int32_t blattSchreiben(const Kanal& kanal, int32_t& anz, const std::vector<Blattzeile>& zeilen,
                                  const std::string& schluessel = std::string(15, ' ')) {
        std::vector<K7Zeile> t(kK7TableSize);
        std::vector<int32_t> bloecke(kK7BlockListLast + 1, 0);
        for (std::size_t i = 0; i < zeilen.size(); ++i) {
            t[i + 1].BNr.assign(zeilen[i].BNr);
            t[i + 1].Erg = zeilen[i].Erg;
            t[i + 1].BAS.assign(zeilen[i].BAS);
        }
        int16_t n = int16_t(zeilen.size());
        EXPECT_EQ(DB_FolgeK7Zeilen(folgemodus::kSchreiben, "K", schluessel, kanal, anz, t, bloecke, n),
                  ChainResult::Complete);
        return bloecke[1];
    }
    // A sheet (or, with `text`, a text chain "T") in the master's ".BMF";
    // the project must be opened again to see it.
    int32_t stammBlatt(const std::vector<Blattzeile>& zeilen, std::string text = "") {
        std::string pfad = stamm_.folder() + "ST.BMF";
        Kanal k;
        int32_t anz = 0;
        bool offen = false;
        std::vector<std::string> d;
        std::vector<int32_t> b(102, 0);
        int16_t n = 0;
        (void)DB_Folgedaten(folgemodus::kOeffnen, pfad, 102, "", "", k, anz, d, b, n, &offen);
        int32_t kopf = 0;
        if (text.empty()) {
            kopf = blattSchreiben(k, anz, zeilen);
        } else {
            EXPECT_EQ(DB_FolgeText(folgemodus::kSchreiben, 102, "T", std::string(15, ' '), k, anz, b, text, 32),
                      ChainResult::Complete);
            kopf = b[1];
        }
        DB_Close(k, offen);
        return kopf;
    }
    int32_t projektBlatt(const std::vector<Blattzeile>& zeilen) {
        BMDatei& bmf = bmDateien().BMF;
        return blattSchreiben(bmf.kanal, bmf.Anz, zeilen);
    }

    // A position with its sheet in ".PK7"; `edit` sets further fields.
    void position(const std::string& nr, double lvm, const std::vector<Blattzeile>& zeilen,
                  const std::function<void(Record&)>& edit = {}) {
        LV lv;
        std::string n = nr;
        lv.DBInsertKey(n);
        ProjektZustand& p = projektZustand();
        const int32_t kopf = zeilen.empty() ? 0 : blattSchreiben(p.PK7Kan, p.PK7Ind, zeilen);
        const KeyPlace ort{layout::LVSatz::PNr, 41, false, 384};
        const ByKeyResult r = updateByKey(p.PLVKan, ort, nr, 0, [&](std::string& bytes) {
            Record satz(std::move(bytes));
            satz.setDbl(layout::LVSatz::LvM.pos, lvm);
            satz.setInt32(layout::LVSatz::sheetHead.pos, kopf);
            if (edit) edit(satz);
            bytes = std::move(satz.bytes());
        });
        ASSERT_NE(r.outcome, ByKey::Gone);
    }

    // The stored record of the project file of a kind with the number.
    Record gespeichert(char kind, const std::string& nr) const {
        const std::string b = bytes(std::string("P") + ext(kind));
        for (std::size_t at = 220; at + 220 <= b.size(); at += 220)
            if (RTrim(b.substr(at + 1, 14)) == nr) return Record(b.substr(at, 220));
        return Record();
    }
    int32_t anzahl(char kind) const { return satz(std::string("P") + ext(kind), 1, 220).int32(1); }

    // Evaluates one resource line directly.
    K7Zeile rechnen(const std::string& bnr, double erg, double faktor = 1, int16_t aktion = 1,
                    std::string* meldung = nullptr) {
        K7Zeile z;
        z.BNr.assign(bnr);
        z.Erg = erg;
        std::string m;
        BMZeileRechnen(bnr[0], aktion, z, faktor, m);
        if (meldung) *meldung = m;
        return z;
    }

    bool reported(Long nr, const std::string& quelle) const {
        for (const Meldung& m : meldungen_)
            if (m.nr == nr && m.quelle == quelle) return true;
        return false;
    }

    int anzahlMeldungen(const std::string& aufruf) const {
        int n = 0;
        for (const std::string& c : texte_->calls()) n += c == aufruf;
        return n;
    }

    std::shared_ptr<ScriptedTextService> texte_;
};

}  // namespace bau::test
