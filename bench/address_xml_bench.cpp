// The address exchange on 5,000 addresses with three persons, three
// contacts and remarks each:
// - import into a master of 5,000 against its bound: pugixml parsing the
//   same file, DB_NewKey of the same codes and the engine writing the same
//   chains and records;
// - export of 5,000 marked addresses against reading the same records and
//   chains plus pugixml saving a document of the same size.
// Each round starts from the same master files.

#include "addresses/adr_engine.h"
#include "addresses/master_by_key.h"
#include "base/settings.h"
#include "bench/bench_folder.h"
#include "core/apartment.h"
#include "exchange/address_xml.h"
#include "layouts/address_layout.h"
#include "platform/dialog/grid_model.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_twin.h"
#include "records/channels.h"
#include "records/keyed_file.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace bau;
namespace fs = std::filesystem;

constexpr int kAddresses = 5000;

std::string code(char first, int i) {
    char c[16];
    std::snprintf(c, sizeof c, "%c%05d", first, i);
    return c;
}

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void putBytes(const fs::path& p, const std::string& b) { std::ofstream(p, std::ios::binary) << b; }

// Fills the current address of the engine with its remark, three persons
// and three contacts, each with a remark.
void fillAddress(ADRV3Cls& e, const std::string& c) {
    e.setNam1("Firma " + c);
    e.setOrt("Wien");
    e.DimAnmTxtPtr();
    e.setAnmTxt("Anmerkung zu " + c + "\r\nmit einer zweiten Zeile");
    e.DimAdrBraPtr();
    e.PutAdrBra({"", "12", "140"});
    e.DimAnspPers();
    e.DimKont();
    for (int k = 1; k <= 3; ++k) {
        e.setapNam1(k, "Person " + std::to_string(k));
        e.setapTel1(k, "01/234 56" + std::to_string(k));
        int32_t head = 0;
        std::string none, text = "Bemerkung zur Person " + std::to_string(k);
        e.apAnmTxt(1, head, none);
        e.apAnmTxt(2, head, text);
        e.setapzAnm(k, head);
        e.setkoThem(k, "Besprechung " + std::to_string(k));
        e.setkoArt(k, int16_t(k));
        head = 0;
        text = "Notiz zum Kontakt " + std::to_string(k);
        e.KoAnmTxt(1, head, none);
        e.KoAnmTxt(2, head, text);
        e.setKozAnm(k, head);
    }
    e.PutKont();
    e.PutAnspPers();
}

// The folder with the master of 5,000 ("A" codes), its saved files, the
// exchange file of 5,000 more ("B" codes) and the template.
struct Fixture {
    bench::BenchFolder folder;
    std::string master, follow, exchange;

    Fixture() {
        setUp();
        {
            ADRV3Cls e;
            e.OpenADR(101);
            e.PutBRA({{}, {"12", "Baumeister", ""}, {"140", "Elektro", ""}});
            for (int i = 0; i < kAddresses; ++i) {
                std::string c = code('A', i);
                int32_t nr = e.NewADR(c);
                e.GetADR(nr);
                fillAddress(e, c);
                e.PutADR();
            }
            e.CloseADR();
        }
        master = fileBytes(folder.path / "STAMM___.ADR");
        follow = fileBytes(folder.path / "STAMM___.ADF");
        // The exchange file: the export of the master, recoded to "B".
        putBytes(folder.path / "Tevo_Orbitex_V4_Adressen.xml",
                 "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<Adressen Version=\"4.00\"/>\n");
        exportAll((folder.path / "alle.xml").string());
        exchange = fileBytes(folder.path / "alle.xml");
        for (std::size_t at = 0; (at = exchange.find("<MATCH>A", at)) != std::string::npos;) exchange[at += 7] = 'B';
        putBytes(folder.path / "import.xml", exchange);
    }

    void setUp() {
        Apartment::reset();
        setRegistry(std::make_shared<reg::RegistryTwin>());
        einstellungen().glAdrPf = folder.path.string() + "/";
        einstellungen().glExePf = folder.path.string() + "/";
        einstellungen().glExpPf = folder.path.string() + "/";
    }

    void restore() {
        DB_CloseAll();
        putBytes(folder.path / "STAMM___.ADR", master);
        putBytes(folder.path / "STAMM___.ADF", follow);
    }

    void exportAll(const std::string& target) {
        auto host = std::make_shared<ScriptedDialogHost>();
        host->fileAnswer(target);
        setDialogHost(host);
        GridModel g("SS");
        g.setMaxRows(kAddresses);
        for (int i = 1; i <= kAddresses; ++i) {
            g.setCellText(i, 1, "-1");
            g.setCellText(i, 8, std::to_string(i + 2));
        }
        ADRV3Cls e;
        e.OpenADR(101);
        XML_Export(e, g);
        e.CloseADR();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Each benchmark here runs on a registry twin that logs every call; the
// benchmarks after it get a fresh apartment (the file registry) instead.
struct LeavesFreshApartment {
    ~LeavesFreshApartment() {
        DB_CloseAll();
        Apartment::reset();
    }
};

void AddressXmlImport(benchmark::State& state) {
    const LeavesFreshApartment leaves;
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.setUp();
        f.restore();
        setDialogHost(std::make_shared<ScriptedDialogHost>());
        ADRV3Cls e;
        e.OpenADR(101);
        state.ResumeTiming();
        XML_Import(e, (f.folder.path / "import.xml").string(), -1, -1, 0);
        state.PauseTiming();
        if (e.Ind() != 2 * kAddresses + 2) state.SkipWithError("not every address imported");
        e.CloseADR();
        state.ResumeTiming();
    }
}

// The bound: the parse, the inserts and the writes the import cannot do
// without, with the values taken straight from the fixture.
void AddressXmlImportBound(benchmark::State& state) {
    const LeavesFreshApartment leaves;
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.setUp();
        f.restore();
        ADRV3Cls e;
        e.OpenADR(101);
        state.ResumeTiming();
        pugi::xml_document doc;
        doc.load_file((f.folder.path / "import.xml").string().c_str());
        benchmark::DoNotOptimize(doc.document_element());
        for (int i = 0; i < kAddresses; ++i) {
            std::string c = code('B', i);
            int32_t count = e.Ind(), record = 0;
            bool ok = false;
            DB_NewKey(e.masterPath(), c, 51, e.masterChannel(), count, record, ok);
            e.GetIndexADR();
            Record r(std::size_t(layout::ADRV3Satz::kLength), ' ');
            r.setText(layout::ADRV3Satz::Nr, c);
            e.setCurrentRecord(r);
            fillAddress(e, c);
            ADRV3Cls::FurtherRows none(51);
            e.DimwAdrPtr();
            e.PutwAdr(none);
            (void)writeAddressByKey(e.masterChannel(), e.currentRecord().text(layout::ADRV3Satz::Nr), record,
                                    e.currentRecord().bytes());
        }
        state.PauseTiming();
        e.CloseADR();
        state.ResumeTiming();
    }
}

void AddressXmlExport(benchmark::State& state) {
    const LeavesFreshApartment leaves;
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.setUp();
        f.restore();
        state.ResumeTiming();
        f.exportAll((f.folder.path / "export.xml").string());
    }
}

// The bound: every record and chain read as the export reads them, and
// pugixml saving a document of the exported size.
void AddressXmlExportBound(benchmark::State& state) {
    const LeavesFreshApartment leaves;
    Fixture& f = fixture();
    pugi::xml_document doc;
    doc.load_string(f.exchange.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        f.setUp();
        f.restore();
        ADRV3Cls e;
        e.OpenADR(101);
        state.ResumeTiming();
        e.BRAVerzInit();
        for (int32_t nr = 3; nr < kAddresses + 3; ++nr) {
            std::string bytes;
            (void)readRecord(e.masterChannel(), nr, bytes);
            e.setCurrentRecord(Record(std::move(bytes)));
            benchmark::DoNotOptimize(e.AnmTxt());
            ADRV3Cls::BranchRows b(11);
            int16_t n = 0;
            e.GetAdrBra(b, n);
            e.GetAnspPers(n);
            std::string text;
            for (int16_t k = 1; k <= n; ++k) {
                int32_t head = e.apzAnm(k);
                e.apAnmTxt(1, head, text);
            }
            e.GetKont(n);
            for (int16_t k = 1; k <= n; ++k) {
                int32_t head = e.KozAnm(k);
                e.KoAnmTxt(1, head, text);
            }
        }
        doc.save_file((f.folder.path / "bound.xml").string().c_str());
        state.PauseTiming();
        e.CloseADR();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(AddressXmlImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AddressXmlImportBound)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AddressXmlExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AddressXmlExportBound)->Unit(benchmark::kMillisecond)->Iterations(3);
