// The legend gallery program: prints one document per row of the gallery
// table (gallery_table.cpp) -- two pages, each with its legend and a few
// list lines -- and writes its pages as SVG into the folder given (default
// BAUSERVER_PRINT_DIR), named after legend and set. The project values
// (unit-price components, currency, number formats) come from a small
// project it creates in a temporary folder; the wording from data/texte.txt.
//
//     bauserver_legend_gallery [--check] [folder]
//
// With --check every page written is read back and must be well-formed SVG
// holding every text its legend drew, and every caption measured with the
// metrics of its font must keep clear of its neighbours on the line, of the
// paper's edges and of the page frame's left edge (caption_check.h); the
// exit code is 1 otherwise.
//
// The pages carry no label of the gallery: the legend name and the set are
// in the file names and in "index.html", which lists every document.
//
// CTest runs it as `legend_gallery` (labels `legends` and `gallery`) with
// --check into build/legend_gallery. The fonts are the metric twins
// Liberation Sans and Mono of fonts-liberation2, read with FreeType, which
// only the gallery and its test link. Sample values (partner and bidder
// names, the sheet's columns) are as long as a real page shows them;
// over-long values are cases of the legend tests, decided by the legend's
// own cut rule.
//
// By hand: `cmake --build build --target bauserver_legend_gallery &&
// ./build/bauserver_legend_gallery /tmp/legenden`; look at a page with
// `rsvg-convert -w 1600 page.svg -o /tmp/page.png` (librsvg2-bin).

#include "base/page_legend.h"
#include "base/qv4.h"
#include "base/settings.h"
#include "core/apartment.h"
#include "gallery/caption_check.h"
#include "gallery/gallery.h"
#include "legends/k7_sheet_print.h"
#include "platform/codepage/codepage.h"
#include "platform/printer/paginor.h"
#include "project/prj.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bau;
namespace fs = std::filesystem;

// Notes how many texts the current page holds when its legend begins and
// ends: one sink before the drawer, one after it.
struct Zaehler : PaginorEvents {
    Paginor_4* pp = nullptr;
    std::vector<std::size_t>* marken = nullptr;
    void NewPage(int32_t) override {}
    void EndPage(int32_t) override { marken->push_back(pp->surface().page(pp->surface().pageCount() - 1).texts().size()); }
};

struct Seite {
    fs::path datei;
    std::vector<std::string> texte;  // the legend's texts, Windows-1252
    std::vector<std::string> befunde;  // captions a reader finds run together, Windows-1252
};

// Sample lines, set off from the frame rule a legend draws at x 0.
void listenzeilen(Paginor_4& pp, int seite) {
    pp.SetFont(std::nullopt, 9.0);
    for (int i = 1; i <= 4; ++i)
        pp.PrintText(20, "Listenzeile " + std::to_string(seite) + "." + std::to_string(i), 1, true, -1, 0, "");
}

std::vector<Seite> drucken(const galerie::Eintrag& e, const fs::path& ordner, const galerie::Schriftmetrik* metrik) {
    auto pp = std::make_shared<Paginor_4>();
    std::vector<std::size_t> marken;
    Zaehler vor, nach;
    vor.pp = nach.pp = pp.get();
    vor.marken = nach.marken = &marken;
    pp->addEventSink(&vor);
    {
        PPLegendenCls legende(legendenZustand());
        legende.SetPPReferenz(pp);
        if (e.zeichner) e.zeichner(legende);
        pp->addEventSink(&nach);
        LegendenZustand& z = legendenZustand();
        z.LegendeAktuell = e.legende;
        for (std::size_t i = 1; i <= 10; ++i) z.LegendePar[i] = e.par[i];
        if (e.einrichten) e.einrichten(pp);
        pp->setLegendHeight(300);
        pp->StartDocument(-1, 1, "", e.ausrichtung, 0);
        for (int seite = 1; seite <= 2; ++seite) {
            if (seite > 1) pp->NewPage();
            if (e.zeilen)
                e.zeilen(*pp);
            else
                listenzeilen(*pp, seite);
        }
        pp->EndDocument();
        z.LegendeAktuell.clear();
        k7DruckZustand().K7DruckObjekt.reset();
    }
    pp->removeEventSink(&vor);
    pp->removeEventSink(&nach);
    for (const std::string& f : pp->eventFailures()) std::fprintf(stderr, "%s %s: %s\n", e.legende.c_str(), e.satz.c_str(), f.c_str());
    std::vector<fs::path> dateien;
    if (Status s = pp->surface().writeSvg(ordner, e.legende + "_" + e.satz, &dateien); !s.ok()) {
        std::fprintf(stderr, "%s: nicht geschrieben (%d)\n", ordner.string().c_str(), s.code);
        return {};
    }
    std::vector<Seite> seiten;
    for (std::size_t i = 0; i < dateien.size(); ++i) {
        Seite s{dateien[i], {}, {}};
        const std::vector<std::string> alle = pp->surface().page(i).texts();
        if (2 * i + 1 < marken.size())
            s.texte.assign(alle.begin() + long(marken[2 * i]), alle.begin() + long(marken[2 * i + 1]));
        if (metrik)
            s.befunde = galerie::beschriftungsFehler(pp->surface().page(i), pp->surface().unitsPerMm(), pp->left(),
                                                     pp->surface().width(), *metrik);
        seiten.push_back(std::move(s));
    }
    if (!pp->eventFailures().empty()) seiten.push_back(Seite{fs::path(), {"\x01"}, {}});  // a failure fails the check
    return seiten;
}

// The page is well-formed SVG and holds every text of its legend.
bool pruefen(const Seite& s) {
    if (s.datei.empty()) return false;
    pugi::xml_document doc;
    if (!doc.load_file(s.datei.c_str()) || std::string(doc.document_element().name()) != "svg") {
        std::fprintf(stderr, "%s: kein SVG\n", s.datei.string().c_str());
        return false;
    }
    std::vector<std::string> gefunden;
    for (const pugi::xpath_node& n : doc.select_nodes("//*[local-name()='text']")) {
        std::string t;
        for (const pugi::xpath_node& teil : n.node().select_nodes(".//text()")) t += teil.node().value();
        gefunden.push_back(t);
    }
    bool ok = !s.texte.empty();
    for (std::string text : s.texte) {
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        // A blank caption leaves nothing a reader of the page could find.
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        const std::string utf8 = cp1252ToUtf8(text);
        bool da = false;
        for (const std::string& g : gefunden) da = da || g == utf8;
        if (!da) {
            std::fprintf(stderr, "%s: fehlt \"%s\"\n", s.datei.string().c_str(), utf8.c_str());
            ok = false;
        }
    }
    if (s.texte.empty()) std::fprintf(stderr, "%s: Legende ohne Text\n", s.datei.string().c_str());
    for (const std::string& b : s.befunde) std::fprintf(stderr, "%s: %s\n", s.datei.string().c_str(), cp1252ToUtf8(b).c_str());
    return ok && s.befunde.empty();
}

struct Verzeichniszeile {
    std::string name;  // legend and set, Windows-1252
    std::vector<std::string> dateien;
};

// The index page: one line per document, its label and its pages.
bool verzeichnisSchreiben(const fs::path& ordner, const std::vector<Verzeichniszeile>& zeilen) {
    std::ofstream out(ordner / "index.html", std::ios::binary | std::ios::trunc);
    out << "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>"
        << cp1252ToUtf8("Legenden") << "</title></head><body>\n<ul>\n";
    for (const Verzeichniszeile& z : zeilen) {
        out << "<li>" << cp1252ToUtf8(z.name);
        for (std::size_t i = 0; i < z.dateien.size(); ++i)
            out << " <a href=\"" << z.dateien[i] << "\">" << cp1252ToUtf8("Seite ") << i + 1 << "</a>";
        out << "</li>\n";
    }
    out << "</ul>\n</body></html>\n";
    out.close();
    if (!out) std::fprintf(stderr, "%s: index.html nicht geschrieben\n", ordner.string().c_str());
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::string ziel;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--check")
            check = true;
        else
            ziel = argv[i];
    }
    if (ziel.empty() && std::getenv("BAUSERVER_PRINT_DIR")) ziel = std::getenv("BAUSERVER_PRINT_DIR");
    if (ziel.empty()) {
        std::fprintf(stderr, "Aufruf: bauserver_legend_gallery [--check] [Ordner]  (oder BAUSERVER_PRINT_DIR)\n");
        return 2;
    }
    std::string vorlage = (fs::temp_directory_path() / "bauserver-galerie-XXXXXX").string();
    if (!mkdtemp(vorlage.data())) return 2;
    const fs::path tmp = vorlage;
    fs::create_directories(tmp / "home");
    ::setenv("BAUSERVER_HOME", (tmp / "home").c_str(), 1);
    int fehler = 0;
    std::size_t anzahl = 0;
    {
        Apartment::reset();
        QV4 qv4;
        PRJ prj;
        std::string pfad = (tmp / "GALERIE").string();
        if (prj.DBOpen(pfad) != Variant(int16_t(-1))) {
            std::fprintf(stderr, "Projekt nicht angelegt\n");
            fehler = 1;
        } else {
            std::string lohn = "Lohn", material = "Material", geraet = "Gerät", sonstiges = "Sonstiges";
            prj.SetEPText(lohn, material, geraet, sonstiges);
            prj.setWaeh("EUR");
            prj.setWaehRu(2);
            prj.DBPut();
            // Opened again: the number formats are built at the open.
            prj.DBClose();
            (void)prj.DBOpen(pfad);
            std::unique_ptr<galerie::Schriftmetrik> metrik;
            if (check) {
                metrik = std::make_unique<galerie::Schriftmetrik>();
                if (!metrik->ok()) {
                    std::fprintf(stderr, "%s\n", metrik->fehler().c_str());
                    fehler = 1;
                }
            }
            std::vector<Verzeichniszeile> verzeichnis;
            for (const galerie::Eintrag& e : galerie::eintraege()) {
                verzeichnis.push_back({e.legende + " " + e.satz, {}});
                for (const Seite& s : drucken(e, ziel, metrik && metrik->ok() ? metrik.get() : nullptr)) {
                    ++anzahl;
                    if (!s.datei.empty()) verzeichnis.back().dateien.push_back(s.datei.filename().string());
                    if (check && !pruefen(s)) fehler = 1;
                }
            }
            if (!verzeichnisSchreiben(ziel, verzeichnis)) fehler = 1;
            prj.DBClose();
        }
    }
    Apartment::reset();
    std::error_code ec;
    fs::remove_all(tmp, ec);
    const std::string ergebnis = !check ? "" : fehler ? ", Prüfung fehlgeschlagen" : ", geprüft";
    std::printf("%zu Seiten in %s%s\n", anzahl, ziel.c_str(), cp1252ToUtf8(ergebnis).c_str());
    return fehler;
}
