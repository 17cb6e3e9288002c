// The element side: PEL.DBOpen over a template of 10,000 positions (the
// position directory, of a sorted and of an unsorted template; a template
// of 100 positions shows the fixed cost of the open) against one plain read
// of the template's bytes;
// PEL.DBPut of an element of 200 lines, 20 of them "E" lines nested three
// deep, against one of 200 "P" lines and against the move that reads and
// derives the same sheet; and the size of ".PEF" after 100 saves of an
// unchanged element, as the element list saves (its chains rewritten in
// their own blocks) and with every text and all but the first line block
// written anew (counters "pefAppendedNew" and "pefAppendedInPlace").
// Compare PelDBOpen with TemplatePlainRead, and the DBPut times, in one run.

#include "bench/bench_folder.h"
#include "layouts/element_layout.h"
#include "layouts/position_layout.h"
#include "platform/utility/number_images.h"
#include "quantities/element_lines.h"
#include "quantities/element_list.h"
#include "records/chain_packers.h"
#include "records/keyed_file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bau;
using bench::folder;
namespace LV = layout::LVSatz;
namespace P = layout::PELSatz;

void home() {
    static const bool gesetzt = [] {
        std::filesystem::create_directories(folder().at("home"));
        ::setenv("BAUSERVER_HOME", folder().at("home").c_str(), 0);
        return true;
    }();
    (void)gesetzt;
}

// The number of position i in a sorted template, as a "P" line names it.
std::string pos(int i) {
    const std::string nr = std::to_string(i);
    return "PP" + std::string(6 - std::min<std::size_t>(6, nr.size()), '0') + nr;
}

// Template `name`.PLV with positions "1" .. n, written in one piece: in
// ascending order as a sorted bill keeps them ("P000001" ...), or unsorted
// ("1", "2", ... "10" before "2" in byte order).
void vorlage(const std::string& name, int32_t n, bool sortiert = true) {
    std::string pfad = folder().at(name + ".PLV");
    std::filesystem::remove(pfad);
    Kanal k;
    int32_t anz = 0;
    bool offen = false;
    DB_Open(pfad, access::kRecordsShared, k, anz, offen);
    std::string alle;
    alle.reserve(std::size_t(n) * LV::kLength);
    for (int32_t i = 1; i <= n; ++i) {
        Record s(std::size_t(LV::kLength), ' ');
        std::string nr = std::to_string(i);
        if (sortiert) nr = pos(i).substr(1);
        s.setText(LV::PNr, nr);
        s.setText(LV::KTx, "Position " + std::to_string(i));
        s.setDbl(LV::EP1.pos, 1.25 * (i % 100));
        alle += s.bytes();
    }
    (void)writeBytes(k, int64_t(LV::kFirstDataRecord - 1) * LV::kLength + 1, alle);
    DB_PutAnz(LV::kFirstDataRecord - 1 + n, k);
    DB_Close(k, offen);
}

struct Element {
    std::string nr;
    std::vector<Elementzeile> zeilen;
};

Elementzeile zeile(const std::string& nr, const std::string& ans) {
    Elementzeile z;
    z.Nr = nr;
    z.Nr.resize(15, ' ');
    z.Ans = ans;
    z.Ans.resize(52, ' ');
    return z;
}

// Element list `name` naming the template `vorlageName`.
void liste(const std::string& name, const std::string& vorlageName, const std::vector<Element>& elemente) {
    for (const char* ext : {".PEL", ".PEF"}) std::filesystem::remove(folder().at(name + ext));
    std::string pel = folder().at(name + ".PEL"), pef = folder().at(name + ".PEF");
    Kanal k, f;
    int32_t anz = 0, fAnz = 0;
    bool offen = false, fOffen = false;
    DB_Open(pel, access::kRecordsShared, k, anz, offen);
    std::vector<std::string> keine;
    std::vector<int32_t> keineBloecke;
    int16_t n = 0;
    (void)DB_Folgedaten(folgemodus::kOeffnen, pef, 0, "", "", f, fAnz, keine, keineBloecke, n, &fOffen);
    std::vector<int32_t> b(1002, 0);
    std::string text = folder().at(vorlageName);
    (void)DB_FolgeText(folgemodus::kSchreiben, 117, " ", "", f, fAnz, b, text, 32);
    (void)writeInRecord(k, 2, 1, util::MKL(b[1]));
    for (const Element& e : elemente) {
        std::string key = e.nr;
        int32_t pos = 0;
        bool ok = false;
        DB_NewKey(pel, key, 70, k, anz, pos, ok);
        std::string data;
        (void)readRecord(k, pos, data);
        Record s(data);
        s.setText(P::Bez, e.nr);
        s.setDbl(P::Laenge.pos, 2.5);
        std::vector<std::string> daten{""};
        for (const Elementzeile& z : e.zeilen) daten.push_back(elementEintrag(z));
        std::vector<int32_t> bl(daten.size() + 1, 0);
        int16_t m = int16_t(e.zeilen.size());
        std::string keinName;
        key.resize(14, ' ');
        (void)DB_Folgedaten(folgemodus::kSchreiben, keinName, 103, "E", key, f, fAnz, daten, bl, m);
        s.setInt32(P::linesHead.pos, e.zeilen.empty() ? 0 : bl[1]);
        (void)writeRecord(k, pos, s.bytes());
    }
    DB_Close(f, fOffen);
    DB_Close(k, offen);
}

void PelDBOpen(benchmark::State& state) {
    home();
    vorlage("VORLAGE", int32_t(state.range(0)));
    liste("OFFEN", "VORLAGE", {{"A", {zeile(pos(1), "1")}}});
    for (auto _ : state) {
        // The object's start-up and end are not the open's.
        state.PauseTiming();
        auto pel = std::make_unique<PEL>();
        state.ResumeTiming();
        pel->DBOpen(folder().at("OFFEN"));
        benchmark::DoNotOptimize(pel->LVVorlProj());
        state.PauseTiming();
        pel.reset();
        state.ResumeTiming();
    }
}

// The position directory alone: the open of the template and its build,
// of a sorted template (range 1) and an unsorted one (0).
void DirectoryBuild(benchmark::State& state) {
    home();
    vorlage("VORLAGE", int32_t(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        ElementListe l;
        benchmark::DoNotOptimize(PositionsVerzeichnisAufbauen(l, folder().at("VORLAGE")));
    }
}

// The template's bytes read once, in 1 MiB pieces.
void TemplatePlainRead(benchmark::State& state) {
    home();
    vorlage("VORLAGE", int32_t(state.range(0)));
    std::unique_ptr<File> file;
    if (!fileSystem().open(folder().at("VORLAGE.PLV"), OpenMode{Access::read, false, Share::denyNone}, file).ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    int64_t bytes = 0;
    (void)file->size(bytes);
    std::vector<char> buf(std::size_t(1) << 20);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int64_t done = 0; done < bytes;) {
            std::size_t got = 0;
            const std::size_t piece = std::size_t(std::min<int64_t>(int64_t(buf.size()), bytes - done));
            (void)file->readAt(done, std::span<char>(buf.data(), piece), got);
            sum += buf[0];
            done += int64_t(piece);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// "TOP": 200 lines, of which `eZeilen` "E" lines each reach three nested
// elements of 10 lines; the rest "P" lines.
std::vector<Element> verschachtelt(int eZeilen) {
    std::vector<Element> e;
    Element top{"TOP", {}};
    for (int i = 0; i < 200; ++i) {
        if (i % 10 == 0 && i / 10 < eZeilen) {
            const std::string n = std::to_string(i / 10 + 10);
            top.zeilen.push_back(zeile("EL1_" + n, "2"));
            for (int tiefe = 1; tiefe <= 3; ++tiefe) {
                Element t{"L" + std::to_string(tiefe) + "_" + n, {}};
                for (int j = 0; j < 9; ++j) t.zeilen.push_back(zeile(pos(j * 37 + tiefe), "L*2"));
                t.zeilen.push_back(tiefe < 3 ? zeile("EL" + std::to_string(tiefe + 1) + "_" + n, "1")
                                             : zeile(pos(5), "1"));
                e.push_back(t);
            }
        } else {
            top.zeilen.push_back(zeile(pos(i * 13 + 1), "L*B+" + std::to_string(i)));
        }
    }
    e.push_back(top);
    return e;
}

void put(benchmark::State& state, int eZeilen) {
    home();
    vorlage("VORLAGE", 10000);
    liste("PUT", "VORLAGE", verschachtelt(eZeilen));
    PEL pel;
    pel.DBOpen(folder().at("PUT"));
    pel.setKey("TOP");
    for (auto _ : state) pel.DBPut();
    state.counters["line"] = benchmark::Counter(double(state.iterations()) * 200,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void PelDBPutNested(benchmark::State& state) { put(state, 20); }
void PelDBPutPositionsOnly(benchmark::State& state) { put(state, 0); }

// The move to the same element: the read and derivation of the lines with
// their nested elements, no formula evaluated.
void PelMoveNested(benchmark::State& state) {
    home();
    vorlage("VORLAGE", 10000);
    liste("PUT", "VORLAGE", verschachtelt(20));
    PEL pel;
    pel.DBOpen(folder().at("PUT"));
    for (auto _ : state) pel.setKey("TOP");
}

// 100 saves of an unchanged element with both texts and 50 lines: the bytes
// ".PEF" grows by as the list saves, and when the texts and all but the
// first line block are written as new chains at every save.
void PefGrowthOver100Saves(benchmark::State& state) {
    home();
    vorlage("VORLAGE", 100);
    std::vector<Elementzeile> zeilen;
    for (int i = 0; i < 50; ++i) zeilen.push_back(zeile(pos(i + 1), "1"));
    const std::string pef = folder().at("WACHS.PEF");
    double inPlace = 0, neu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        liste("WACHS", "VORLAGE", {{"A", zeilen}});
        state.ResumeTiming();
        {
            PEL pel;
            pel.DBOpen(folder().at("WACHS"));
            pel.setKey("A");
            pel.setAnm(std::string(500, 'a'));
            pel.setBauBe(std::string(500, 'b'));
            pel.DBPut();
            const auto vorher = std::filesystem::file_size(pef);
            for (int i = 0; i < 100; ++i) {
                pel.setKey("A");
                pel.DBPut();
            }
            inPlace = double(std::filesystem::file_size(pef) - vorher);
            // The same saves with new chains for the texts and new blocks
            // for every line block but the first.
            ElementListe l;
            (void)ElementFormelDateiOeffnen(l, folder().at("WACHS"));
            auto blatt = std::make_unique<ElementBlatt>();
            for (int i = 0; i < 50; ++i) (*blatt)[std::size_t(i) + 1] = zeilen[std::size_t(i)];
            const auto start = std::filesystem::file_size(pef);
            int32_t kopf = pel.satz().int32(P::linesHead.pos);
            for (int i = 0; i < 100; ++i) {
                for (const char* art : {"A", "B"}) {
                    std::vector<int32_t> leer;
                    std::string text(500, *art == 'A' ? 'a' : 'b');
                    (void)ElementKetteLesenSchreiben(folgemodus::kSchreiben, art, "A", leer, text, l.pef, l.pefAnz);
                }
                std::vector<int32_t> bl(202, 0);
                bl[1] = kopf;
                ChainResult r = ChainResult::Complete;
                kopf = ElementZeilenSchreiben(l, "A", bl, *blatt, 50, r);
            }
            neu = double(std::filesystem::file_size(pef) - start);
        }
    }
    state.counters["pefAppendedInPlace"] = inPlace;
    state.counters["pefAppendedNew"] = neu;
}

}  // namespace

BENCHMARK(PelDBOpen)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectoryBuild)->Args({10000, 1})->Args({10000, 0})->Args({100, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(TemplatePlainRead)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PelDBPutNested)->Unit(benchmark::kMillisecond);
BENCHMARK(PelDBPutPositionsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(PelMoveNested)->Unit(benchmark::kMillisecond);
BENCHMARK(PefGrowthOver100Saves)->Iterations(1)->Unit(benchmark::kMillisecond);
