// The address import: the run over the exchange file's addresses, each read
// whole into memory first and then written by its match code.

#include "exchange/address_xml.h"

#include "addresses/master_by_key.h"
#include "base/error_object.h"
#include "base/host_form.h"
#include "base/strings.h"
#include "base/xml_document.h"
#include "base/xml_load.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "exchange/address_xml_read.h"
#include "exchange/address_xml_values.h"
#include "layouts/address_layout.h"
#include "platform/dialog/dialog_host.h"
#include "platform/dialog/form_model.h"
#include "records/channels.h"
#include "records/keyed_file.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>

namespace bau {

namespace {

namespace A = layout::ADRV3Satz;
using adrxml::kTrenner;

constexpr int16_t kKind = 51;

// The root carries exactly one attribute, "Version", valued "3.00" or "4.00".
bool versionOf(pugi::xml_node root, bool& version4) {
    pugi::xml_attribute a = root.first_attribute();
    if (!a || a.next_attribute() || std::strcmp(a.name(), "Version") != 0) return false;
    if (std::strcmp(a.value(), "4.00") == 0) version4 = true;
    else if (std::strcmp(a.value(), "3.00") == 0) version4 = false;
    else return false;
    return true;
}

// The master can take the run's writes: open and writable. Otherwise the
// run is reported as a refused save is, before anything is written.
bool masterWritable(ADRV3Cls& engine) {
    if (channelFile(engine.masterChannel()) == nullptr) {
        FehlerMelden(err::kBadFileNumber, adrxml::kQuelleImport);
        return false;
    }
    if (engine.FileReadOnly()) {
        FehlerMelden(err::kPermissionDenied, adrxml::kQuelleImport);
        return false;
    }
    return true;
}

// What becomes of an address: passed over, written over the record that
// holds its code, or inserted as a new record.
enum class Placement { skip, update, insert };

// Runs `step` again while another user's insert or delete holds the master
// (70), for at most 2 s: such a lock lasts only while its records move.
template <class Step>
auto waitingForMaster(Step step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        try {
            return step();
        } catch (const AutomationError& e) {
            if (e.number() != err::kPermissionDenied || std::chrono::steady_clock::now() > deadline) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Where the address goes: the record holding its code, looked for under the
// master's lock (a search made while another user's records move can miss
// an address that is there), or a new record.
Placement placeAddress(ADRV3Cls& engine, const std::string& nr, int16_t flag1, int16_t flag2,
                       AdressImportListen& lists, int32_t& record) {
    record = 0;
    std::string bytes;
    if (readAddressByKey(engine.masterChannel(), nr, record, bytes) == ByKeyOutcome::Done) {
        if (flag1 == 0) return Placement::skip;
        lists.aktualisiert += nr + kTrenner;
        return Placement::update;
    }
    return flag2 != 0 ? Placement::insert : Placement::skip;
}

// The new address goes in whole: its record, chain heads included, in one
// change with the shift that makes room for it, so that a process killed at
// any moment leaves the address whole or absent. False when another user
// entered the code meanwhile.
bool insertAddress(ADRV3Cls& engine, const std::string& nr, int32_t& record) {
    return waitingForMaster([&] {
        int32_t count = engine.Ind();
        bool ok = false;
        std::string key = nr;
        insertWholeRecord(key, engine.currentRecord().bytes(), kKind, engine.masterChannel(), count, record, ok);
        engine.GetIndexADR();
        return ok;
    });
}

// Writes the chains of the address over fresh block lists, so that they go
// into new blocks, then the record: by its code, or inserted whole.
void writeAddress(ADRV3Cls& engine, adrxml::ImportAddress& a, int16_t flag1, int16_t flag2, Placement placement,
                  AdressImportListen& lists, int32_t record) {
    engine.setCurrentRecord(a.satz);
    engine.DimAnmTxtPtr();
    engine.setAnmTxt(a.remark);
    engine.DimAdrBraPtr();
    engine.PutAdrBra(a.slots);
    for (int16_t p = 1; p <= a.persons; ++p) {
        int32_t head = 0;
        std::string none;
        engine.apAnmTxt(1, head, none);
        engine.apAnmTxt(2, head, a.personRemarks[std::size_t(p)]);
        engine.setapzAnm(p, head);
    }
    engine.DimwAdrPtr();
    engine.PutwAdr(a.further);
    for (int16_t c = 1; c <= a.contacts; ++c) {
        int32_t head = 0;
        std::string none;
        engine.KoAnmTxt(1, head, none);
        engine.KoAnmTxt(2, head, a.contactRemarks[std::size_t(c)]);
        engine.setKozAnm(c, head);
    }
    engine.PutKont();
    engine.PutAnspPers();
    const std::string nr = engine.currentRecord().text(A::Nr);
    if (placement == Placement::insert) {
        if (insertAddress(engine, nr, record)) {
            lists.neu += nr + kTrenner;
            return;
        }
        // Another user entered the code meanwhile: it is replaced like any
        // address the master holds.
        if (flag1 == 0) return;
        lists.aktualisiert += nr + kTrenner;
    }
    if (writeAddressByKey(engine.masterChannel(), nr, record, engine.currentRecord().bytes()) ==
        ByKeyOutcome::Done)
        return;
    // Another user removed the address while its chains were written: with
    // inserts allowed it comes back under its code, whole.
    if (flag2 != 0) (void)insertAddress(engine, nr, record);
}

// The catalogue in number order (by character code, so 10 before 9), the
// texts of existing entries kept.
void updateCatalogue(ADRV3Cls& engine, adrxml::CatalogueWork& catalogue) {
    ADRV3Cls::CatalogueRows rows(catalogue.rows.begin() + 1, catalogue.rows.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
        return std::lexicographical_compare(x[0].begin(), x[0].end(), y[0].begin(), y[0].end(),
                                            [](char a, char b) { return static_cast<unsigned char>(a) <
                                                                        static_cast<unsigned char>(b); });
    });
    rows.insert(rows.begin(), std::array<std::string, 3>{});
    engine.PutBRA(rows);
}

void runAddresses(ADRV3Cls& engine, pugi::xml_node root, bool version4, int16_t flag1, int16_t flag2,
                  int16_t flag3, AdressImportListen& lists) {
    adrxml::CatalogueWork catalogue;
    engine.GetBRA(catalogue.rows);
    for (std::size_t i = 1; i < catalogue.rows.size(); ++i) catalogue.known.insert(catalogue.rows[i][0]);
    if (catalogue.rows.empty()) catalogue.rows.resize(1);

    adrxml::ImportAddress a;
    int32_t i = 0;
    for (pugi::xml_node child : root.children()) {
        if (i % 10 == 0) {
            MDIMain().StatusBar_Handler(2, i, 0, "");
            FormModel::doEvents();
        }
        ++i;
        adrxml::readAddress(child, version4, flag3 != 0, engine, a, lists.ungueltig, catalogue);
        const std::string nr = a.satz.text(A::Nr);
        if (Trim(nr).empty()) continue;
        int32_t record = 0;
        const Placement placement =
            waitingForMaster([&] { return placeAddress(engine, nr, flag1, flag2, lists, record); });
        if (placement == Placement::skip) continue;
        writeAddress(engine, a, flag1, flag2, placement, lists, record);
    }
    if (flag3 != 0) {
        updateCatalogue(engine, catalogue);
        lists.branchen = catalogue.newBranches;
    }
}

}  // namespace

void XML_Import(ADRV3Cls& engine, const std::string& strQuelldatei, int16_t intFlag1, int16_t intFlag2,
                int16_t intFlag3) {
    // The hourglass for the whole run, the default again however it ends.
    BusyPointer busy;
    XmlDocument doc;
    if (!XML_Laden(doc, strQuelldatei).toBool()) return;
    const pugi::xml_node root = doc.dom().document_element();
    bool version4 = false;
    // Progress ends however the run ends.
    struct ProgressEnd {
        bool started = false;
        ~ProgressEnd() {
            if (started) MDIMain().StatusBar_Handler(3, 0, 0, "");
        }
    } progress;
    if (!versionOf(root, version4)) {
        dialogHost().messageBox("Üngültige XML-Datei - der Import kann nicht durchgeführt werden!",
                                vbOKOnly | vbExclamation, adrxml::kTitelImport);
        MDIMain().StatusBar_Handler(3, 0, 0, "");
        return;
    }
    if (!masterWritable(engine)) {
        MDIMain().StatusBar_Handler(3, 0, 0, "");
        return;
    }
    const int32_t n = int32_t(std::distance(root.children().begin(), root.children().end()));
    MDIMain().StatusBar_Handler(1, 0, n - 1, "Adressen werden importiert");
    progress.started = true;
    AdressImportListen lists;
    runAddresses(engine, root, version4, intFlag1, intFlag2, intFlag3, lists);
    ImportProtokoll(adrxml::kTitelImport, lists);
}

}  // namespace bau
