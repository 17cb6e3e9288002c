#pragma once
// An open project "P" with a sorted bill, and a stand-in for the
// resource-line rule: resources of a small price list add their price and
// cost per unit times quantity and factor into the columns, as the
// resource computation does; a number not in the list is missing.

#include "calc/k7_evaluator.h"
#include "calc/k7_state.h"
#include "calc/k7_store.h"
#include "calc/kalk.h"
#include "tests/lv/lv_fixture.h"

#include <map>

namespace bau::test {

struct TestResource {
    std::string Bez;
    std::string EH;
    std::array<double, 5> Pr{};  // per unit, columns 1 to 4
    std::array<double, 5> Ko{};
    double hours = 0;
};

class K7Test : public LVTest {
protected:
    void SetUp() override {
        LVTest::SetUp();
        setBMZeileRechnen([this](char art, int16_t, K7Zeile& z, double faktor, std::string& meldung) {
            ++ruleCalls_;
            basSeen_.push_back(k7Rechenzustand().COBASNr);
            const auto it = resources_.find(std::string(1, art) + RTrim(z.BNr.str().substr(1)));
            if (it == resources_.end()) {
                meldung = RTrim(z.BNr.str());
                return;
            }
            const TestResource& r = it->second;
            z.Txt.assign(r.Bez);
            z.EH.assign(r.EH);
            const double menge = z.Erg * faktor;
            for (std::size_t k = 1; k <= 4; ++k) {
                z.Pr[k] += r.Pr[k] * menge;
                z.Ko[k] += r.Ko[k] * menge;
                z.BPr += r.Pr[k] * menge;
                z.BKo += r.Ko[k] * menge;
            }
            z.PrHr += r.hours * menge;
        });
        resources_["LMAURER"] = {"Maurer", "h", {0, 40, 0, 0, 0}, {0, 30, 0, 0, 0}, 1};
        resources_["MZIEGEL"] = {"Ziegel", "Stk", {0, 0.5, 0, 0, 0}, {0, 0.4, 0, 0, 0}, 0};
        projektZustand().werte.K7Nachkomma = 2;
        projektZustand().werte.PaCounter = 1;
    }

    static K7Zeile line(const std::string& BNr, const std::string& Ans = "", double Erg = 0,
                        const std::string& BAS = "") {
        K7Zeile z;
        z.BNr.assign(BNr);
        z.Ans.assign(Ans);
        z.BAS.assign(BAS);
        z.Erg = Erg;
        return z;
    }

    // Stores `lines` as the sheet of position `nr` (which must exist) the
    // way a client does: through KALK and LV.DBPut.
    void sheet(const std::string& nr, const std::vector<K7Zeile>& lines) {
        LV lv;
        lv.setKey(nr);
        KALK k;
        while (k.Anz() > 0) {
            k.setRec(1);
            k.DBDelete();
        }
        for (const K7Zeile& z : lines) {
            k.DBInsert();
            k.setBNr(z.BNr.str());
            k.setAns(z.Ans.str());
            k.setBAS(z.BAS.str());
            LVK7Zeilen().zeilen[std::size_t(k.Rec())].Erg = z.Erg;
        }
        lv.DBPut();
    }

    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const ShownDialog& d : dialogs_->messageBoxes()) out.push_back(d.text);
        return out;
    }

    std::map<std::string, TestResource> resources_;
    std::vector<int16_t> basSeen_;
    int ruleCalls_ = 0;
};

}  // namespace bau::test
