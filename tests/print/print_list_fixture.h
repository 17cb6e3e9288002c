#pragma once
// A fresh apartment whose temp folder is a temporary one, with short ways to
// run the operations of the temporary print list.

#include "base/project_basics.h"
#include "base/settings.h"
#include "platform/printer/print_output.h"
#include "records/channels.h"
#include "records/print_list.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bau::test {

struct ListenAufruf {
    std::string schluessel;
    Variant wert = Variant::missing();
    Variant beschreibung = Variant::missing();
    Variant sortieren = Variant::missing();
    Variant sortLaenge = Variant::missing();
    std::shared_ptr<Paginor_4> druck;
    int16_t vorschau = 0;
};

class PrintListTest : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        Einstellungen& e = einstellungen();
        e.glTmpPf = tmp_.folder();
        e.glPPFont = "Arial";
        e.glExePf = "/prog/";
        e.glPPDruckKopfFile = "Kopf";
        e.glAppTitel = "Tevo Orbitex";
        setPrintOutputFolder(std::nullopt);
    }
    void TearDown() override {
        DB_CloseAll();
        ApartmentTest::TearDown();
    }

    void liste(int16_t aktion, ListenAufruf& a) {
        TmpListe(aktion, a.schluessel, a.wert, a.beschreibung, Variant::missing(), a.sortieren, a.sortLaenge, a.druck,
                 a.vorschau);
    }
    void liste(int16_t aktion) {
        ListenAufruf a;
        liste(aktion, a);
    }
    void zeile(const std::string& schluessel, const std::string& text) {
        ListenAufruf a;
        a.schluessel = schluessel;
        a.wert = Variant(text);
        liste(2, a);
    }
    // Sorts and prints the list as a document of its own; the print object.
    std::shared_ptr<Paginor_4> drucken(int16_t vorschau = 0, Variant sortLaenge = Variant::missing()) {
        ListenAufruf a;
        a.wert = Variant("Fehlende Betriebsmittel");
        a.sortieren = Variant(true);
        a.sortLaenge = sortLaenge;
        a.vorschau = vorschau;
        liste(3, a);
        EXPECT_EQ(a.druck, nullptr);  // released at the end
        auto made = createdPaginors();
        return made.empty() ? nullptr : made.back();
    }
    // The list files in the temp folder: "<project file name>.~<tag>.TMP".
    std::vector<std::string> listFiles() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(tmp_.path()))
            if (e.path().extension() == ".TMP") out.push_back(e.path().filename().string());
        return out;
    }
    // The one list file, checked against the project's file name; "" when none.
    std::string listFile(const std::string& prjDateiName = "") const {
        const std::vector<std::string> files = listFiles();
        if (files.empty()) return "";
        EXPECT_EQ(files.size(), 1u);
        const std::string& f = files.front();
        EXPECT_EQ(f.size(), prjDateiName.size() + 2 + 12 + 4) << f;
        EXPECT_EQ(f.substr(0, prjDateiName.size() + 2), prjDateiName + ".~") << f;
        return f;
    }

    TempDir tmp_;
};

}  // namespace bau::test
