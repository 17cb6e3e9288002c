#pragma once
// An open project "P" with a sorted bill, short ways to add positions and
// measurement sheets with their rows, and to look at the stored positions,
// sheets and rows.

#include "base/strings.h"
#include "layouts/measurement_layout.h"
#include "layouts/position_layout.h"
#include "layouts/project_header_layout.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/number_images.h"
#include "project/header_fields.h"
#include "project/lv.h"
#include "quantities/billing_run.h"
#include "quantities/measurement_rows.h"
#include "quantities/measurement_sheets.h"
#include "records/record_clearing.h"
#include "tests/project/project_fixture.h"

#include <initializer_list>
#include <optional>
#include <vector>

namespace bau::test {

// One row of a sheet as the fixture stores it.
struct Messzeile {
    std::string PNr;
    double Erg = 0;
    std::string PrV = " ";
    std::string Ans = "";
};

// The fields of a sheet that select it for the billing run.
struct Blattfelder {
    int16_t Lz = 0, AZ = 0, Fi = 0;
    std::string BCd;
    int16_t VRes108 = 0;
};

class MeasurementTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        texte_ = std::make_shared<ScriptedTextService>();
        setTextdienst(texte_);
        prj_ = neuesPRJ();
        std::string name = "P";
        ASSERT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
        ASSERT_TRUE(feldSchreiben(projektZustand().PLVKan, 2, 384, layout::LVKopfProjekt::sortedFlag,
                                  Variant(int16_t(-1))));
    }
    void TearDown() override {
        prj_.reset();
        ProjectTest::TearDown();
    }

    static void positionen(std::initializer_list<const char*> nummern) {
        LV lv;
        for (const char* n : nummern) {
            std::string nr = n;
            lv.DBInsertKey(nr);
        }
    }

    // A new sheet with its fields and rows, written through the cursor
    // (the rows placed in the store as they are, without a recompute).
    static void blatt(const std::string& nr, const std::vector<Messzeile>& zeilen, const Blattfelder& f = {}) {
        ABV abv;
        std::string k = nr;
        abv.DBInsertKey(k);
        abv.setLz(std::to_string(f.Lz));
        abv.setAZ(std::to_string(f.AZ));
        abv.setFi(std::to_string(f.Fi));
        abv.setBCd(f.BCd);
        const_cast<Record&>(ABV::buffer()).setInt16(layout::ABVSatz::VRes108.pos, f.VRes108);
        ABFZeilenSpeicher& s = ABFZeilen();
        s.Anz = int16_t(zeilen.size());
        for (std::size_t i = 0; i < zeilen.size(); ++i) {
            ABFZeile& z = s.Zeilen[i + 1];
            ABFSatzLeeren(z);
            z.PNr.assign(zeilen[i].PNr);
            z.Ans.assign(zeilen[i].Ans.empty() ? "@" : zeilen[i].Ans);
            z.Erg = zeilen[i].Erg;
            z.PrV.assign(zeilen[i].PrV);
        }
        s.Rec = 0;
        abv.DBPut();
    }

    // The stored position record of a number.
    std::optional<Record> position(const std::string& nr) const {
        const std::string b = bytes("P.PLV");
        std::string k = nr;
        k.resize(14, ' ');
        for (std::size_t at = 40 * 384; at + 384 <= b.size(); at += 384)
            if (b.compare(at + 6, 14, k) == 0) return Record(b.substr(at, 384));
        return std::nullopt;
    }
    double ArM(const std::string& nr) const { return position(nr)->dbl(layout::LVSatz::ArM.pos); }
    double KArM(const std::string& nr) const { return position(nr)->dbl(layout::LVSatz::KArM.pos); }
    int32_t AbrKopf(const std::string& nr) const { return position(nr)->int32(layout::LVSatz::Res278.pos); }

    // Sheet record r (11 the first) of ".PAV".
    Record blattSatz(int32_t r) const { return satz("P.PAV", r, 128); }
    // The chunk of ".PAF" block b.
    std::string chunk(int32_t b) const { return bytes("P.PAF").substr(std::size_t(b) * 128 - 109, 109); }
    ABFZeile zeileIn(int32_t b) const {
        const std::string c = chunk(b);
        ABFZeile z;
        z.PNr.assign(c.substr(0, 14));
        z.PrV.assign(c.substr(95, 1));
        z.Erg = util::CVD(c.substr(69, 8));
        z.BCd.assign(c.substr(85, 4));
        z.Fi = util::CVI(c.substr(89, 2));
        z.Lz = util::CVI(c.substr(91, 2));
        z.AZ = util::CVI(c.substr(93, 2));
        z.ABVRes108 = util::CVI(c.substr(98, 2));
        z.AbrNaechste = util::CVL(c.substr(100, 4));
        return z;
    }

    // Settings fields of ".PLV" record 5 that ABV.Rechnen clears.
    static void einstellung(Field f, int16_t v) {
        ASSERT_TRUE(feldSchreiben(projektZustand().PLVKan, 5, 384, f, Variant(v)));
    }
    static void einstellungText(Field f, const std::string& v) {
        ASSERT_TRUE(feldSchreiben(projektZustand().PLVKan, 5, 384, f, Variant(v)));
    }

    // ABV.Rechnen with the bounds given by position (0 to 17), the others empty.
    static void rechnen(std::initializer_list<std::pair<int, std::string>> grenzen = {}) {
        std::array<std::string, 18> g{};
        for (const auto& [i, v] : grenzen) g[std::size_t(i)] = v;
        ABV abv;
        abv.Rechnen(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13], g[14],
                    g[15], g[16], g[17]);
    }
    // The run with the settings as stored.
    static void laufen(int16_t art = 0) { AufmassLaufen(art); }

    std::vector<std::string> boxen() const {
        std::vector<std::string> out;
        for (const auto& d : dialogs_->messageBoxes()) out.push_back(d.text);
        return out;
    }

    std::shared_ptr<ScriptedTextService> texte_;
};

}  // namespace bau::test
