// The data of the example job, entered through the server's classes: the
// master resources through the resource classes (on a project opened in
// the master folder), the bill through LV and its sheets through KALK. The
// calculation settings that other programs of the suite maintain in the
// project header (master data, loading wage, cost columns, device factors)
// are written as those programs write them, field by field.

#include "examples/demo_data.h"

#include "base/numbers.h"
#include "calc/k7_store.h"
#include "calc/kalk.h"
#include "project/lv.h"
#include "records/channels.h"
#include "records/field_access.h"
#include "records/follow_chain.h"
#include "resources/bmg.h"
#include "resources/bml.h"
#include "resources/bmm.h"

#include <cstdlib>

namespace demo {

using namespace bau;

namespace {

struct Lohn {
    const char* nr;
    const char* bez;
    double koa1;
    int16_t prod;
};
struct Material {
    const char* nr;
    const char* bez;
    const char* eh;
    double liPr;
    int16_t rab, verl;
    double fra, laZ;
};
struct Geraet {
    const char* nr;
    const char* bez;
    double av, rep;
    int16_t art;
};

const Lohn kLohn[] = {
    {"FA", "Facharbeiter", 48.60, 1},
    {"HA", "Hilfsarbeiter", 39.20, 1},
    {"PO", "Polier", 58.40, 0},
    {"MF", "Maschinist", 51.30, 1},
};
const Material kMaterial[] = {
    {"BETON-C25", "Transportbeton C25/30", "m³", 118.00, 300, 300, 12.00, 0},
    {"BETON-C30", "Transportbeton C30/37", "m³", 127.50, 300, 300, 12.00, 0},
    {"BST-550", "Betonstahl B550", "t", 1150.00, 500, 200, 35.00, 1.2},
    {"SCHAL", "Schalungsplatten", "m²", 8.40, 0, 1000, 0, 0},
    {"ZIEGEL25", "Hochlochziegel 25 cm", "m²", 38.90, 800, 300, 2.10, 0.05},
    {"ZIEGEL38", "Hochlochziegel 38 cm", "m²", 52.30, 800, 300, 2.80, 0.06},
    {"MOERTEL", "Mauermörtel", "m³", 145.00, 0, 500, 18.00, 0},
    {"KIES", "Rollierschotter 16/32", "t", 22.50, 0, 0, 6.50, 0},
    {"VLIES", "Trennvlies", "m²", 1.85, 0, 1000, 0, 0},
    {"XPS", "Perimeterdämmung XPS 10 cm", "m²", 24.70, 500, 500, 1.20, 0},
};
const Geraet kGeraete[] = {
    {"BAGGER20", "Hydraulikbagger 20 t", 9800, 5400, 1},
    {"KRAN", "Turmdrehkran 40 m", 12000, 4100, 1},
    {"RUETTLER", "Innenrüttler", 180, 95, 2},
    {"WALZE", "Vibrationswalze 3 t", 2100, 1300, 2},
};

void pruefen(bool ok, const char* was) {
    if (ok) return;
    std::fprintf(stderr, "Beispiel abgebrochen: %s\n", was);
    std::exit(1);
}

// The device-factor table of the project, chain "G" of ".PK7": two kinds
// whose amounts refer to a provision period of 170 hours.
void geraeteFaktoren(const Kanal& plv, const std::string& pfad) {
    struct Eintrag {
        const char* bez;
        double auv, repLohn, repMat;
    } const eintraege[] = {
        {"Großgeräte", 100, 40, 60},
        {"Kleingeräte", 100, 50, 50},
    };
    std::vector<std::string> daten(1);
    for (const Eintrag& e : eintraege) {
        Record r(std::string(117, '\0'));
        r.setText(7, 40, e.bez);
        r.setText(47, 1, "L");
        r.setDbl(48, e.auv);
        r.setDbl(56, e.repLohn);
        r.setDbl(64, e.repMat);
        r.setDbl(72, 170);
        daten.push_back(r.bytes());
    }
    // Entry i is device kind i - 1: kind 0 stays without factors.
    daten.insert(daten.begin() + 1, std::string(117, '\0'));
    std::string name = pfad + ".PK7";
    Kanal pk7;
    int32_t anz = 0;
    bool offen = false;
    std::vector<int32_t> bloecke(daten.size() + 1, 0);
    int16_t n = 0;
    (void)DB_Folgedaten(folgemodus::kOeffnen, name, 117, "", "", pk7, anz, daten, bloecke, n, &offen);
    n = int16_t(daten.size() - 1);
    pruefen(DB_Folgedaten(folgemodus::kSchreiben, name, 117, "G", "", pk7, anz, daten, bloecke, n) ==
                ChainResult::Complete,
            "Gerätefaktoren");
    (void)DB_WriteByte(plv, 4, 384, 129, 4, Variant(int32_t(bloecke[1])));
    DB_Close(pk7, offen);
}

// Names the master data of the project at `pfad` in its header (record 4 of
// the bill) before the project is first opened, as the suite's project
// set-up does: the open then finds the master resource files instead of
// reporting that they are missing.
void stammdatenVorgeben(const std::string& pfad, const std::string& stamm) {
    Kanal plv;
    int32_t anz = 0;
    bool offen = false;
    std::string plvName = pfad + ".PLV";
    DB_Open(plvName, access::kRecordsShared, plv, anz, offen);
    pruefen(plv.nr > 0, "Projektkopf");
    (void)DB_WriteByte(plv, 4, 384, 44, 43, Variant(stamm));
    DB_Close(plv, offen);
}

}  // namespace

Anzahlen stammdatenAnlegen(const std::string& stammOrdner, const std::string& name) {
    PRJ stamm;
    std::string pfad = stammOrdner + name;
    // The master set is entered as a project in the master folder whose
    // master data are its own files.
    stammdatenVorgeben(pfad, name);
    pruefen(stamm.DBOpen(pfad) == Variant(int16_t(-1)), "Stammdaten");
    Anzahlen a;
    BML bml;
    for (const Lohn& l : kLohn) {
        std::string nr = l.nr;
        bml.DBInsertKey(nr);
        bml.setBez(l.bez);
        bml.setEH("h");
        bml.setKoA1(l.koa1);
        bml.setProd(l.prod);
        bml.setZu1(0);
        bml.setKoA(100);
        bml.DBPut();
        ++a.lohn;
    }
    BMM bmm;
    for (const Material& m : kMaterial) {
        std::string nr = m.nr;
        bmm.DBInsertKey(nr);
        bmm.setBez(m.bez);
        bmm.setEH(m.eh);
        bmm.setLiPr(m.liPr);
        bmm.setRab(m.rab);
        bmm.setVerl(m.verl);
        bmm.setFra(m.fra);
        bmm.setLaZ(m.laZ);
        bmm.setZu1(0);
        bmm.setKoA(200);
        bmm.DBPut();
        ++a.material;
    }
    BMG bmg;
    for (const Geraet& g : kGeraete) {
        std::string nr = g.nr;
        bmg.DBInsertKey(nr);
        bmg.setBez(g.bez);
        bmg.setEH("h");
        bmg.setAV(g.av);
        bmg.setRep(g.rep);
        bmg.setGerArt(Variant(g.art));
        bmg.setZu1(0);
        bmg.setKoA(300);
        bmg.DBPut();
        ++a.geraete;
    }
    stamm.DBClose();
    return a;
}

void projektAnlegen(PRJ& prj, std::string& pfad, const std::string& stamm) {
    stammdatenVorgeben(pfad, stamm);
    pruefen(prj.DBOpen(pfad) == Variant(int16_t(-1)), "Projekt");
    prj.setNr("2025-014");
    prj.setBez1("Wohnanlage Süd");
    prj.setBez2("Bauteil A, Rohbau");
    prj.setGew("Baumeister");
    std::string lohn = "Lohn", material = "Material", geraet = "Gerät", sonstiges = "Sonstiges";
    prj.SetEPText(lohn, material, geraet, sonstiges);
    prj.setWaeh("EUR");
    prj.setWaehRu(2);
    prj.setMwst(20);
    int16_t index = 0;
    std::string wagnis = "Wagnis und Gewinn";
    double satz = 8.5;
    prj.SetZS(index, wagnis, satz);
    prj.DBPut();

    // The settings of the calculation (record 4 of the bill's header).
    Kanal plv;
    int32_t anz = 0;
    bool offen = false;
    std::string plvName = pfad + ".PLV";
    DB_Open(plvName, access::kRecordsShared, plv, anz, offen);
    (void)DB_WriteByte(plv, 2, 384, 288, 2, Variant(int16_t(-1)));  // the bill is kept sorted
    (void)DB_WriteByte(plv, 4, 384, 87, 15, Variant(std::string("HA")));
    // Cost shares 0-3 (labour) in column 1, 4-6 (material) in 2, 7-9
    // (equipment) in 3.
    for (int k = 0; k < 10; ++k)
        (void)DB_WriteByte(plv, 4, 384, int16_t(105 + 2 * k), 2, Variant(int16_t(k < 4 ? 1 : k < 7 ? 2 : 3)));
    (void)DB_WriteByte(plv, 4, 384, 214, 2, Variant(int16_t(2)));
    geraeteFaktoren(plv, pfad);
    DB_Close(plv, offen);
    // Opened again: the project values are read from the header.
    pruefen(prj.DBOpen(pfad) == Variant(int16_t(-1)), "Projekt");
}

int leistungsverzeichnisAnlegen() {
    LV lv;
    KALK kalk;
    int zeilen = 0;
    for (const Position& p : leistungsverzeichnis()) {
        std::string nr = p.nr;
        lv.DBInsertKey(nr);
        lv.setKTx(p.text);
        if (p.gruppe) {
            lv.setSaA("LG");
        } else {
            lv.setEH(p.eh);
            lv.setLvM(p.menge);
            for (const Zeile& z : p.zeilen) {
                kalk.DBInsert();
                kalk.setBNr(z.BNr);
                kalk.setAns(z.Ans);
                kalk.setBAS(z.BAS);
                if (z.BNr.starts_with("R")) {
                    // A reference keeps the quantity it is stored with: the
                    // sheet editor stores the value of its formula (here 1 m²
                    // of the referenced position per m²), the recompute
                    // evaluates no formula for it.
                    K7Zeilen& blatt = LVK7Zeilen();
                    blatt.zeilen[std::size_t(blatt.aktuell)].Erg = Val(z.Ans);
                }
                ++zeilen;
            }
        }
        lv.DBPut();
    }
    return zeilen;
}

}  // namespace demo
