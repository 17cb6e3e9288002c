// The text-document controller against the plain reads it is made of.
// TxGetFelder: the whole field list (mask -1) of a project with three
// project addresses and 20 info variables, against TxPlainProjectRead,
// which opens ".PLT" once and reads the four chains and the header records
// once. TxAddressValues: 500 address-value requests on a master of 10,000
// addresses, against TxPlainAddressReads (SucheADR + GetADR + GetAnspPers
// for each). TxTableField/200 and /2000: a table field built from a chain
// of that many entries (the time should grow linearly).

#include "addresses/adr_engine.h"
#include "base/registry_layer.h"
#include "bench/bench_project.h"
#include "core/apartment.h"
#include "core/record.h"
#include "documents/tx_controller.h"
#include "platform/utility/number_images.h"
#include "project/info_table.h"
#include "project/text_sets.h"
#include "project/text_store.h"
#include "records/follow_chain.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bau;

constexpr int32_t kAdressen = 10000;

// Codes keep one length for numbers below 900000, so text order and number order agree: 0 gives
// "A100000" and 9999 gives "A109999".
std::string code(int32_t i) { return "A" + std::to_string(100000 + i); }

// Puts the address folder into the live settings and into the registry, so that code reading
// either place finds the same master. The benchmarks run it after bench::projekt, so that this
// folder is the one set when measuring starts.
void einstellen() {
    Einstellungen& e = einstellungen();
    std::filesystem::create_directories(bench::folder().at("adr"));
    e.glAdrPf = bench::folder().at("adr") + "/";
    Reg_SetValue(reg::HKEY_CURRENT_USER, e.glRegCommon, "glAdrPf", Variant(e.glAdrPf));
}

// The master of 10,000 addresses, each with one contact person; made once.
void adressen() {
    // The initialiser of a local static runs once per process, so a later benchmark finds the
    // master already filled. Its call then skips the einstellen() in here as well, so each address
    // benchmark has to call that itself.
    static const bool fertig = [] {
        std::filesystem::create_directories(bench::folder().at("adr"));
        einstellen();
        ADRV3Cls e;
        e.OpenADR(101);
        for (int32_t i = 0; i < kAdressen; ++i) {
            std::string c = code(i);
            // The setters below take no record number, so GetADR(nr) has to come before them.
            int32_t nr = e.NewADR(c);
            e.GetADR(nr);
            e.setNam1("Firma " + std::to_string(i));
            e.DimAnspPers();
            e.setapNam1(1, "Person");
            e.PutAnspPers();
            e.PutADR();
        }
        e.CloseADR();
        return true;
    }();
    (void)fertig;
}

// Makes a project with an info table and three addresses. With `tabellenZeilen` above 0 it also
// writes a chain of that many table lines and files its head in record 8.
std::unique_ptr<PRJ> projektMitDaten(const std::string& name, int tabellenZeilen) {
    auto prj = bench::projekt(name);
    einstellen();
    const Kanal plv = projektZustand().PLVKan;
    InfoTabelle info;
    for (std::size_t r = 0; r < info.size(); ++r) info[r] = {"Name " + std::to_string(r), "Wert " + std::to_string(r)};
    // Block numbers count from 1, so b[1] is the head of the written chain. It goes to position
    // 342 of record 2, also counted from 1; TxPlainProjectRead takes the same four bytes with
    // substr(341, 4).
    std::vector<int32_t> b(22, 0);
    PositionsInfoLesenSchreiben(2, b, info);
    (void)writeInRecord(plv, 2, 342, util::MKL(b[1]), 384);
    for (const char* art : {"A", "R", "B"}) {
        TextSatz t{"Firma", "Zeile", "Strasse 1", "1010", "Wien", "Zusatz", "DE"};
        int32_t alt = 0, neu = 0;
        PositionsFelderLesenSchreiben(2, alt, neu, t);
        LVKopfZaehler(2, art, plv, alt, neu);
    }
    if (tabellenZeilen > 0) {
        // Chunk 0 stays empty because the entries count from 1: 200 lines make 201 chunks, and
        // `bl` gets 202 places.
        std::vector<std::string> chunks(1);
        for (int i = 0; i < tabellenZeilen; ++i) {
            // An entry is 117 bytes long, 94 of blank-padded text and 23 zero bytes, which is the
            // entry length TxPlainProjectRead passes to DB_Folgedaten.
            std::string z = "Zeile " + std::to_string(i);
            z.resize(94, ' ');
            chunks.push_back(z + std::string(23, '\0'));
        }
        std::vector<int32_t> bl(chunks.size() + 1, 0);
        EigeneTextDatei plt;
        (void)plt.schreiben("s", chunks, bl);
        (void)writeInRecord(plv, 8, 235, util::MKL(bl[1]), 384);
    }
    return prj;
}

void TxGetFelder(benchmark::State& state) {
    Apartment::reset();
    auto prj = projektMitDaten("TXF", 0);
    TXAllgCls tx;
    std::vector<DokFeld> f;
    const int32_t alle = -1;
    for (auto _ : state) benchmark::DoNotOptimize(tx.GetFelder(alle, f));
}
BENCHMARK(TxGetFelder)->Unit(benchmark::kMicrosecond);

void TxPlainProjectRead(benchmark::State& state) {
    Apartment::reset();
    auto prj = projektMitDaten("TXP", 0);
    const Kanal plv = projektZustand().PLVKan;
    for (auto _ : state) {
        std::string satz, satz2, satz4;
        (void)readRecord(plv, 2, satz2);
        (void)readRecord(plv, 4, satz4);
        // Read for the cost alone: each record overwrites the one before in `satz`, and none is
        // looked at.
        for (int32_t r : {6, 8, 9, 16}) (void)readRecord(plv, r, satz);
        // The info chain's head comes from record 2, the three address heads from record 4, at
        // positions 311, 315 and 319 counted from 1.
        const int32_t koepfe[] = {util::CVL(satz2.substr(341, 4)), util::CVL(satz4.substr(310, 4)),
                                  util::CVL(satz4.substr(314, 4)), util::CVL(satz4.substr(318, 4))};
        std::string pfad = AktPrjPfad() + ".PLT";
        Kanal k;
        int32_t anz = 0;
        bool offen = false;
        DB_Open(pfad, access::kBytesShared, k, anz, offen);
        std::string keinName;
        for (int i = 0; i < 4; ++i) {
            const char* art = i == 0 ? "i" : "A";
            std::vector<std::string> d(21);
            // The arrays are made anew for each chain, so no block number of the chain before is
            // left in them; b[1] tells the read where to start.
            std::vector<int32_t> b(22, 0);
            b[1] = koepfe[i];
            int16_t n = 0;
            benchmark::DoNotOptimize(DB_Folgedaten(folgemodus::kLesen, keinName, 117, art, "", k, anz, d, b, n));
        }
        DB_Close(k, offen);
    }
}
BENCHMARK(TxPlainProjectRead)->Unit(benchmark::kMicrosecond);

void TxAddressValues(benchmark::State& state) {
    Apartment::reset();
    adressen();
    bench::projekt("TXA");
    einstellen();
    TXAllgCls tx;
    auto doc = std::make_shared<SkriptorDokument>();
    // `s` and `doc` are one object: the controller takes it as a Skriptor_4, while the loop needs
    // the concrete type to set match values and ask for fields.
    std::shared_ptr<Skriptor_4> s = doc;
    tx.EditTxFile(3, "", 0, false, "", Variant(""), s, 0, false, "", 0, true, 0);
    for (auto _ : state)
        for (int32_t i = 0; i < 500; ++i) {
            // Steps of 19 spread the 500 requests over the master without a repeat: 0, 19, 38 and
            // so on up to 499 * 19 = 9481, still below 10,000.
            doc->setAdrMatchValue(code(i * 19 % kAdressen));
            benchmark::DoNotOptimize(doc->userAskValue(2019, 1));
        }
}
BENCHMARK(TxAddressValues)->Unit(benchmark::kMillisecond);

// Looks up the same 500 codes in the same order as TxAddressValues, so the two times can be set
// side by side. Both are times for 500 requests, not for one.
void TxPlainAddressReads(benchmark::State& state) {
    Apartment::reset();
    adressen();
    bench::projekt("TXB");
    einstellen();
    ADRV3Cls e;
    e.OpenADR(102);
    for (auto _ : state)
        for (int32_t i = 0; i < 500; ++i) {
            std::string c = code(i * 19 % kAdressen);
            int32_t nr = e.SucheADR(c, 0);
            e.GetADR(nr);
            int16_t n = 0;
            e.GetAnspPers(n);
            benchmark::DoNotOptimize(e.apNam1(1));
        }
}
BENCHMARK(TxPlainAddressReads)->Unit(benchmark::kMillisecond);

void TxTableField(benchmark::State& state) {
    Apartment::reset();
    // The size is part of the name, so the two runs use projects of their own, "TXT200" and
    // "TXT2000".
    auto prj = projektMitDaten("TXT" + std::to_string(state.range(0)), int(state.range(0)));
    TXAllgCls tx;
    auto doc = std::make_shared<SkriptorDokument>();
    std::shared_ptr<Skriptor_4> s = doc;
    tx.EditTxFile(3, "", 0, false, "", Variant(""), s, 0, false, "", 0, true, 0);
    doc->setField(5, 10, 20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc->userAskValue(524, 5, "x"));
        state.PauseTiming();
        // Emptied with the clock stopped, so that log entries do not pile up from round to round
        // and the clearing is not measured.
        doc->log().clear();
        state.ResumeTiming();
    }
}
// With linear growth the run of 2000 takes about ten times as long as that of 200; quadratic
// growth would show as about a hundred times.
BENCHMARK(TxTableField)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
