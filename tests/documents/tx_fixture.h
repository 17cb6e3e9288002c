#pragma once
// The text-document controller on a small project: settings pointing into
// temporary folders, a country table, three addresses (one with a contact
// person), the project's header amounts, info variables, project addresses
// of the old and the new form and a table chain, a model text server.

#include "addresses/adr_engine.h"
#include "base/registry_layer.h"
#include "base/settings.h"
#include "core/record.h"
#include "documents/tx_controller.h"
#include "platform/registry/keys.h"
#include "platform/textserver/skriptor.h"
#include "platform/utility/number_images.h"
#include "project/info_table.h"
#include "project/project_state.h"
#include "project/text_sets.h"
#include "project/text_store.h"
#include "records/channels.h"
#include "tests/project/project_fixture.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bau::test {

// One entry of a table chain: four cells, the flags and the format code.
struct TabEintrag {
    std::string c1, c2 = {}, c3 = {}, c4 = {};
    int16_t f1 = 0, f2 = 0, f3 = 0;
    int32_t code = 0;
    int16_t f4 = 0;
};

class TxTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        prj_ = neuesPRJ();
        einstellen();
        std::ofstream(server_.path() / "ADR_L\xC3\xA4ndercodes.csv", std::ios::binary)
            << "x;Austria\nAT;\xD6sterreich\nDE;Deutschland\nCZ;Tschechien\n";
    }
    // The settings of the fixture (a new PRJ runs start-up, which reads them
    // from the registry again).
    void einstellen() {
        Einstellungen& e = einstellungen();
        Reg_SetValue(reg::HKEY_CURRENT_USER, e.glRegCommon, "glAdrPf", Variant(adr_.folder()));
        e.glAdrPf = adr_.folder();
        e.glExePf = server_.folder();
        e.glDocVorlPf = "/vorlagen/";
        e.Laenderkennung = "AT";
        e.AnwenderFirma = "Bau GmbH";
        e.glUsr = "TT";
        e.glInstallationsKennung = "K-0001";
    }
    void TearDown() override {
        tx_.reset();
        ProjectTest::TearDown();
    }

    void setUser(const std::string& name, const std::string& value) {
        Reg_SetValue(reg::HKEY_CURRENT_USER, einstellungen().glRegCommon, name, Variant(value));
    }

    // Three addresses; "MAIER" has a contact person and the country DE,
    // "HUBER" the home country and no contact person.
    void adressen() {
        ADRV3Cls e;
        ASSERT_TRUE(e.OpenADR(101));
        for (const std::string code : {"HUBER", "MAIER", "ZACH"}) {
            std::string neu = code;  // the engine pads it to the key's width
            int32_t nr = e.NewADR(neu);
            ASSERT_GT(nr, 0);
            e.GetADR(nr);
            e.setNam1("Name " + code);
            e.setLndKen(code == "MAIER" ? "DE" : code == "HUBER" ? "AT" : "");
            if (code != "MAIER") {
                e.PutADR();
                continue;
            }
            e.DimAnspPers();
            e.setapAnr(1, "");
            e.setapNam1(1, "Eva");
            e.setapNam2(1, "Berger");
            e.setapSex(1, "w");
            e.PutAnspPers();
            e.PutADR();
        }
        e.CloseADR();
    }

    // The project "TX" with header fields, info variables, addresses "A"
    // (new form) and "R" (old form), and table chain "s"; opened again so
    // that its values are read as at every open.
    void projekt(int16_t dezimalen = 2, const std::vector<TabEintrag>& tabelle = {}) {
        name_ = neuesProjektOeffnen("TX");
        einstellen();
        const Kanal plv = projektZustand().PLVKan;
        auto feld = [&](int32_t satz, int start, const std::string& b) {
            ASSERT_TRUE(writeInRecord(plv, satz, start, b, 384).ok());
        };
        auto text = [&](int32_t satz, int start, int len, std::string t) {
            t.resize(std::size_t(len), ' ');
            feld(satz, start, t);
        };
        feld(2, 160, util::MKI(dezimalen));
        feld(16, 208, util::MKD(1234.5));
        feld(16, 224, util::MKD(0));
        feld(16, 33, util::MKD(99.5));
        text(16, 41, 1, "N");
        text(2, 202, 10, "01.02.2026");
        text(6, 48, 30, "Wien");
        text(8, 5, 20, "Los 7");
        feld(8, 211, util::MKD(10));

        InfoTabelle info;
        for (auto& z : info) z = {"", ""};
        info[0] = {"Bauherr", "Stadt Wien"};
        info[2] = {"Frist", "31.03."};
        std::vector<int32_t> b(22, 0);
        PositionsInfoLesenSchreiben(2, b, info);
        feld(2, 342, util::MKL(b[1]));

        TextSatz a{"Bauherr GmbH", "Zeile 2", "Ring 1", "1010", "Wien", "Zusatz", "DE"};
        int32_t alt = 0, neu = 0;
        PositionsFelderLesenSchreiben(2, alt, neu, a);
        LVKopfZaehler(2, "A", plv, alt, neu);
        TextSatz r{"Alt GmbH", "", "Gasse 2", "4020", "Linz", "Zusatz", "CZ"};
        alt = neu = 0;
        PositionsFelderLesenSchreiben(2, alt, neu, r);
        int32_t keinNeuer = 0;
        LVKopfZaehler(2, "R", plv, alt, keinNeuer);

        if (!tabelle.empty()) feld(8, 235, util::MKL(tabellenKette("s", tabelle)));
        prj_->DBClose();
        prj_ = neuesPRJ();
        einstellen();
        std::string n = name_;
        ASSERT_EQ(prj_->DBOpen(n), Variant(int16_t(-1)));
    }

    // Writes the entries as chain `art` of ".PLT"; the head.
    int32_t tabellenKette(const std::string& art, const std::vector<TabEintrag>& tabelle) {
        std::vector<std::string> chunks(1);
        for (const TabEintrag& t : tabelle) chunks.push_back(tabellenZeile(t));
        std::vector<int32_t> b(chunks.size() + 1, 0);
        EigeneTextDatei plt;
        EXPECT_EQ(plt.schreiben(art, chunks, b), ChainResult::Complete);
        return b[1];
    }
    static std::string tabellenZeile(const TabEintrag& t) {
        auto pad = [](std::string s, std::size_t n) {
            s.resize(n, ' ');
            return s;
        };
        return pad(t.c1, 40) + pad(t.c2, 18) + pad(t.c3, 18) + pad(t.c4, 18) + util::MKI(t.f1) + util::MKI(t.f2) +
               util::MKI(t.f3) + util::MKL(t.code) + util::MKI(t.f4) + std::string(11, ' ');
    }

    // The controller with a model server attached, as `EditTxFile` Action 3
    // leaves it.
    void controller() {
        tx_ = std::make_unique<TXAllgCls>();
        doc_ = std::make_shared<SkriptorDokument>();
        std::shared_ptr<Skriptor_4> s = doc_;
        tx_->EditTxFile(3, "", 0, false, "", Variant(""), s, 0, false, "", 0, true, 0);
        doc_->log().clear();
    }

    std::set<std::string> dateienIm(const std::filesystem::path& dir) const {
        std::set<std::string> out;
        for (const auto& f : std::filesystem::directory_iterator(dir)) out.insert(f.path().filename().string());
        return out;
    }

    TempDir adr_;
    std::string name_;
    std::unique_ptr<TXAllgCls> tx_;
    std::shared_ptr<SkriptorDokument> doc_;
};

}  // namespace bau::test
