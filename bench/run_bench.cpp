// The calculation run over a generated bill of 10,000 positions with 20
// sheet lines each (2 formula lines, 15 resource lines of labour, material
// and equipment, 3 text lines; every 50th position also refers to another
// position), against the formula interpreter alone evaluating the same
// formulas as a recompute of every sheet would. And the parts of the run,
// to see where its time goes: reading the sheet blocks, evaluating the
// resource lines in memory, the end passes. Compare the times in one run.

#include "base/settings.h"
#include "bench/bench_folder.h"
#include "calc/calc_run.h"
#include "calc/formula_command.h"
#include "calc/k7_evaluator.h"
#include "calc/resource_lines.h"
#include "calc/resource_quantity_list.h"
#include "project/header_fields.h"
#include "layouts/k7_line.h"
#include "layouts/position_layout.h"
#include "project/prj.h"
#include "layouts/project_header_layout.h"
#include "project/project_state.h"
#include "records/chain_packers.h"
#include "records/file_kinds.h"
#include "records/keyed_file.h"
#include "records/record_clearing.h"
#include "resources/resource_files.h"
#include "layouts/resource_layout.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <iterator>
#include <fstream>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace bau;
using bench::folder;
namespace P = layout::LVSatz;

constexpr int kPositionen = 10000;
constexpr int kZeilen = 20;
constexpr int kLohn = 200, kMaterial = 500, kGeraete = 100;

std::string nummer(const char* vor, int i) {
    char b[16];
    std::snprintf(b, sizeof b, "%s%05d", vor, i);
    return b;
}

// The lines of the sheet of position i.
std::vector<K7Zeile> blatt(int i, std::mt19937& zufall) {
    std::vector<K7Zeile> t(kK7TableSize);
    auto zeile = [&](int z, const std::string& bnr, const std::string& ans, double erg) {
        t[std::size_t(z)].BNr.assign(bnr);
        t[std::size_t(z)].Ans.assign(ans);
        t[std::size_t(z)].Erg = erg;
        t[std::size_t(z)].BAS.assign(std::to_string(10 + z % 5));
    };
    zeile(1, "#", "H=3.5+" + std::to_string(i % 7), 0);
    zeile(2, "#", "F=H*1.2-0.25", 0);
    for (int z = 3; z <= 17; ++z) {
        const int art = z % 3;
        const std::string bnr = art == 0   ? "L" + nummer("L", int(zufall() % kLohn))
                                : art == 1 ? "M" + nummer("M", int(zufall() % kMaterial))
                                           : "G" + nummer("G", int(zufall() % kGeraete));
        zeile(z, bnr, z % 2 ? "H*2+F/3" : "(H+F)*0.5+1.25*" + std::to_string(z), 1.5 + z);
    }
    for (int z = 18; z <= kZeilen; ++z) zeile(z, "T", "", 0);
    if (i % 50 == 49) zeile(kZeilen, "R" + nummer("P", i - 1), "", 2);
    return t;
}

void ressourcen(char art, int anzahl, int16_t code) {
    BMDatei& d = art == 'L' ? bmDateien().BML : art == 'M' ? bmDateien().BMM : bmDateien().BMG;
    for (int i = 0; i < anzahl; ++i) {
        std::string nr = nummer(std::string(1, art).c_str(), i);
        Record r = newRecordOfKind(*dateiArtInfo(code), nr);
        r.setText(layout::BMSatz::Bez, "Ressource " + nr);
        if (art == 'L') r.setDbl(layout::BMLSatz::KoA1.pos, 38.5);
        if (art == 'L') r.setInt16(layout::BMLSatz::Prod.pos, 1);
        if (art == 'M') r.setDbl(layout::BMMSatz::LiPr.pos, 12.75);
        if (art == 'G') r.setDbl(layout::BMGSatz::AV.pos, 900);
        (void)writeRecord(d.kanal, 2 + i, r.bytes());
    }
    DB_PutAnz(1 + anzahl, d.kanal);
    d.Anz = 1 + anzahl;
}

// The name of the generated project of n positions.
std::string projektName(int n) { return n == kPositionen ? std::string("RUN") : "RUN" + std::to_string(n); }

// The generated project of n positions, built once and open for the
// benchmark that asks for it (one project is open at a time). The object is
// never ended: at the program's end the apartment's state is gone before
// static objects would be destroyed.
PRJ& projekt(int n = kPositionen) {
    static std::map<int, PRJ*> gebaut;
    static int offen = 0;
    std::filesystem::create_directories(folder().at("home"));
    std::filesystem::create_directories(folder().at("stamm"));
    ::setenv("BAUSERVER_HOME", folder().at("home").c_str(), 0);
    std::string pfad = folder().at(projektName(n));
    if (auto it = gebaut.find(n); it != gebaut.end()) {
        if (offen != n) {
            std::string nochmal = pfad;
            if (it->second->DBOpen(nochmal) != Variant(int16_t(-1))) std::abort();
            offen = n;
        }
        return *it->second;
    }
    auto* p = new PRJ();
    einstellungen().glStmPf = folder().at("stamm") + "/";
    if (p->DBOpen(pfad) != Variant(int16_t(-1))) std::abort();
    ProjektZustand& z = projektZustand();
    (void)feldSchreiben(z.PLVKan, 2, 384, layout::LVKopfProjekt::sortedFlag, Variant(int16_t(-1)));
    ressourcen('L', kLohn, 1);
    ressourcen('M', kMaterial, 2);
    ressourcen('G', kGeraete, 3);
    std::mt19937 zufall(7);
    std::vector<int32_t> bloecke(kK7BlockListLast + 1, 0);
    for (int i = 0; i < n; ++i) {
        std::vector<K7Zeile> t = blatt(i, zufall);
        std::fill(bloecke.begin(), bloecke.end(), 0);
        int16_t zeilen = kZeilen;
        (void)DB_FolgeK7Zeilen(folgemodus::kSchreiben, "K", std::string(15, ' '), z.PK7Kan, z.PK7Ind, t, bloecke,
                               zeilen);
        Record pos(std::string(P::kLength, ' '));
        LVSatzLeeren(pos);
        pos.setText(P::PNr, nummer("P", i));
        pos.setDbl(P::LvM.pos, 1 + i % 13);
        pos.setInt32(P::sheetHead.pos, bloecke[1]);
        (void)writeRecord(z.PLVKan, P::kFirstDataRecord + i, pos.bytes());
    }
    DB_PutAnz(P::kFirstDataRecord + n - 1, z.PLVKan);
    z.PLVInd = P::kFirstDataRecord + n - 1;
    // Opened again, so the counts of every channel are the files' own.
    std::string nochmal = pfad;
    if (p->DBOpen(nochmal) != Variant(int16_t(-1))) std::abort();
    gebaut[n] = p;
    offen = n;
    return *p;
}

// The run again and again on one project: from the second iteration on it
// books the quantities the resource records already hold, so its end pass
// reads each resource file once and writes nothing.
void BM_Rechenlauf(benchmark::State& state) {
    const int n = int(state.range(0));
    projekt(n);
    for (auto _ : state) {
        Variant ergebnis;
        std::string von, bis;
        K7Rechenlauf(100, Variant::missing(), Variant::missing(), ergebnis, von, bis);
        if (!ergebnis.isEmpty()) state.SkipWithError("run refused");
    }
    state.counters["positions/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Rechenlauf)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The floor of the run: the project's ".PLV" and ".PK7" read whole from the
// page cache once, every position's sheet walked in memory block by block,
// and each line's number looked up in a hash table of prices with the cost
// arithmetic a resource line needs. The run within 10x of this is the goal.
void BM_RechenlaufBoden(benchmark::State& state) {
    const int n = int(state.range(0));
    projekt(n);
    auto ganz = [](const std::string& pfad) {
        std::ifstream in(pfad, std::ios::binary | std::ios::ate);
        std::string bytes(std::size_t(in.tellg()), '\0');
        in.seekg(0);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        return bytes;
    };
    namespace C = layout::K7Chunk;
    constexpr std::size_t kBlock = 128, kKopf = kBlock - C::kLength;
    std::unordered_map<std::string, double> preise;
    for (const char* art : {"L", "M", "G"})
        for (int i = 0; i < 200; ++i) preise.emplace(std::string(art) + nummer(art, i), 1.5 + i);
    double summe = 0;
    for (auto _ : state) {
        const std::string plv = ganz(folder().at(projektName(n) + ".PLV"));
        const std::string pk7 = ganz(folder().at(projektName(n) + ".PK7"));
        for (std::size_t r = std::size_t(P::kFirstDataRecord - 1); (r + 1) * P::kLength <= plv.size(); ++r) {
            int32_t b = Record(plv.substr(r * P::kLength, P::kLength)).int32(P::sheetHead.pos);
            for (int hops = 0; b > 1 && std::size_t(b) * kBlock <= pk7.size() && hops < 500; ++hops) {
                const std::string_view block(pk7.data() + std::size_t(b - 1) * kBlock, kBlock);
                const std::string_view zeile = block.substr(kKopf);
                std::string bnr(zeile.substr(0, 15));
                while (!bnr.empty() && bnr.back() == ' ') bnr.pop_back();
                double erg = 0;
                std::memcpy(&erg, zeile.data() + C::Erg.pos - 1, sizeof erg);
                if (const auto it = preise.find(bnr); it != preise.end()) summe += erg * it->second * 1.2;
                int32_t naechster = 0;
                std::memcpy(&naechster, block.data() + 4, sizeof naechster);
                b = naechster;
            }
        }
        benchmark::DoNotOptimize(summe);
    }
    if (summe <= 0) state.SkipWithError("no line priced: the walk found no sheet");
    state.counters["positions/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RechenlaufBoden)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same formulas through the interpreter, as a recompute of every sheet
// evaluates them: variables emptied per sheet, "#" lines assigned, the
// resource lines' quantities computed.
void BM_FormelnAllein(benchmark::State& state) {
    std::mt19937 zufall(7);
    std::vector<std::vector<K7Zeile>> blaetter;
    for (int i = 0; i < kPositionen; ++i) blaetter.push_back(blatt(i, zufall));
    for (auto _ : state) {
        for (const std::vector<K7Zeile>& t : blaetter) {
            std::string leer;
            double wert = 0;
            int16_t status = 0;
            FormelBefehl(formel::kLeeren, leer, wert, 4, status);
            for (int z = 1; z <= kZeilen; ++z) {
                const char art = t[std::size_t(z)].BNr.str()[0];
                if (art != '#' && art != 'L' && art != 'M' && art != 'G') continue;
                std::string ans = t[std::size_t(z)].Ans.str();
                FormelBefehl(art == '#' ? formel::kZuweisen : formel::kRechnen, ans, wert, 4, status);
                benchmark::DoNotOptimize(wert);
            }
        }
    }
    state.counters["positions/s"] = benchmark::Counter(double(kPositionen), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FormelnAllein)->Unit(benchmark::kMillisecond);

// Part of the run: only reading the positions and their sheet blocks, as
// the run reads them (consecutive blocks in runs of up to 32), and, for
// comparison, block by block.
void BM_BloeckeLesen(benchmark::State& state) {
    projekt();
    const ProjektZustand& z = projektZustand();
    const bool fenster = state.range(0) != 0;
    int32_t anz = 0;
    DB_GetAnz(anz, z.PK7SatzKan);
    std::string satz, bloecke, block;
    for (auto _ : state) {
        for (int32_t r = P::kFirstDataRecord; r < P::kFirstDataRecord + kPositionen; ++r) {
            (void)readRecord(z.PLVKan, r, satz, P::kLength);
            int32_t von = 0, bis = -1;
            for (int32_t b = Record(satz).int32(P::sheetHead.pos); b > 0;) {
                if (!fenster) {
                    (void)readRecord(z.PK7SatzKan, b, block, 128);
                } else {
                    if (b < von || b > bis) {
                        von = b;
                        bis = std::min(b + 31, anz);
                        (void)readBytes(z.PK7SatzKan, int64_t(b - 1) * 128 + 1, std::size_t(bis - b + 1) * 128, bloecke);
                    }
                    block.assign(bloecke, std::size_t(b - von) * 128, 128);
                }
                b = Record(block).int32(5);
            }
        }
    }
    state.counters["positions/s"] = benchmark::Counter(double(kPositionen), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BloeckeLesen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Part of the run: the evaluation of the lines, held in memory.
void BM_ZeilenAuswerten(benchmark::State& state) {
    projekt();
    std::mt19937 zufall(7);
    std::vector<std::vector<K7Zeile>> blaetter;
    for (int i = 0; i < kPositionen; ++i) blaetter.push_back(blatt(i, zufall));
    bmRechenZustand().PosMengenFaktor = 1;
    for (auto _ : state) {
        for (std::vector<K7Zeile>& t : blaetter)
            for (int z = 1; z <= kZeilen; ++z) {
                const char art = t[std::size_t(z)].BNr.str()[0];
                if (art != 'L' && art != 'M' && art != 'G' && art != 'R') continue;
                std::string meldung;
                K7ZeileAuswerten(1, true, t, z, 1.0, meldung);
            }
    }
    state.counters["positions/s"] = benchmark::Counter(double(kPositionen), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ZeilenAuswerten)->Unit(benchmark::kMillisecond);

}  // namespace
