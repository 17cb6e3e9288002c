// The address export: the marked rows of the caller's grid written as
// "Adresse" elements into a copy of the exchange template.

#include "exchange/address_xml.h"

#include "base/date_text.h"
#include "base/host_form.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/xml_document.h"
#include "base/xml_load.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "exchange/address_xml_values.h"
#include "layouts/address_chain_layout.h"
#include "layouts/address_layout.h"
#include "platform/dialog/dialog_host.h"
#include "platform/dialog/file_dialog.h"
#include "platform/dialog/form_model.h"
#include "platform/dialog/grid_model.h"
#include "records/channels.h"
#include "records/file_copy.h"
#include "records/record_shift.h"

namespace bau {

namespace {

namespace A = layout::ADRV3Satz;
namespace P = layout::AnspPersSatz;
namespace K = layout::KontaktSatz;
using adrxml::kQuelleExport;
using adrxml::valueText;

// Exports addresses in two passes, so that a failed read cannot leave a half-written file.
// XML_Export asks for the target, copies the template there and loads the copy; readRow then
// collects each marked row with its chains into an ExportAddress. Only when all rows are read does
// writeAddress turn them, one at a time, into elements that are printed behind the template's
// content. Reading goes through the engine's current record, so each row must be finished before
// the next is loaded. The group writers find their element as the last child of the root they are
// given.
std::string number(int32_t v) { return std::to_string(v); }

// A cell of the grid as a whole number; an empty cell is 0.
int32_t cellNumber(const GridModel& SS, int32_t col, int32_t row, bool wide) {
    // The grid takes row before column, while this function takes column before row; swapped
    // arguments would compile and read the wrong cell.
    const std::string text = SS.cellText(row, col);
    if (Trim(text).empty()) return 0;
    // The record number in column 8 is read with readLong, the mark in column 1 with readInteger.
    return wide ? adrxml::readLong(text, kQuelleExport) : adrxml::readInteger(text, kQuelleExport);
}

// One address as read from the files: the document is built only after
// every marked address has been read, so that reading the chains does not
// meet a growing document in memory (which doubled its cost).
struct ExportAddress {
    Record r;
    std::string land, remark;
    ADRV3Cls::BranchRows branches;
    // Persons and their remarks are filled in step, as are contacts and theirs: entry k of one
    // list belongs to entry k of the other. A remark is stored even when it is empty, otherwise
    // the later ones would move to the wrong person.
    std::vector<Record> persons, contacts;
    std::vector<std::string> personRemarks, contactRemarks;
    ADRV3Cls::FurtherRows further;
    bool hasPersons = false, hasFurther = false, hasContacts = false;
};

// The marked row's record (3 to the count only: the header and the
// catalogue head are no addresses) with its chains.
ExportAddress readRow(ADRV3Cls& engine, const GridModel& SS, int32_t row) {
    const int32_t nr = cellNumber(SS, 8, row, true);
    // The count is read again only when the number lies beyond it.
    if (nr > engine.Ind()) engine.GetIndexADR();
    // An empty cell in column 8 arrives here as 0, lies below the first address record and raises
    // the subscript error, which ends the whole export and not just this row.
    if (nr < ADRV3Cls::kFirstSatz || nr > engine.Ind())
        throw AutomationError(err::kSubscript, kQuelleExport, errorText(err::kSubscript));
    std::string bytes;
    raiseIfFailed(readRecord(engine.masterChannel(), nr, bytes), "XML_Export");
    // The engine calls below take no record, so this one has to be made current first. Moved
    // further down, the remark and the chains would be those of the row read before.
    engine.setCurrentRecord(Record(std::move(bytes)));
    ExportAddress a;
    a.r = engine.currentRecord();
    a.land = engine.GetLänderCodeName(1, a.r.text(A::LndKen));
    a.remark = engine.AnmTxt();
    // The branch rows are used from 1 to 10, hence eleven entries with entry 0 left unused.
    a.branches.resize(11);
    int16_t count = 0;
    engine.GetAdrBra(a.branches, count);
    std::string text;
    // A head number of 0 means that the address has no such chain. The flag is kept apart from the
    // list because it alone decides whether the group element is written: a chain that yields no
    // entries still gives an empty group.
    if ((a.hasPersons = a.r.int32(A::contactPersonsHead.pos) != 0)) {
        engine.GetAnspPers(count);
        for (int16_t k = 1; k <= count; ++k) {
            a.persons.push_back(engine.personEntry(k));
            int32_t head = a.persons.back().int32(P::apzAnm.pos);
            engine.apAnmTxt(1, head, text);
            a.personRemarks.push_back(text);
        }
    }
    if ((a.hasFurther = a.r.int32(A::furtherAddressesHead.pos) != 0)) {
        // Rows count from 1 here too, so the list is one longer than kAnzWAdr.
        a.further.resize(std::size_t(ADRV3Cls::kAnzWAdr) + 1);
        engine.GetwAdr(a.further);
    }
    if ((a.hasContacts = a.r.int32(A::contactsHead.pos) != 0)) {
        engine.GetKont(count);
        for (int16_t m = 1; m <= count; ++m) {
            a.contacts.push_back(engine.contactEntry(m));
            int32_t head = a.contacts.back().int32(K::KozAnm.pos);
            engine.KoAnmTxt(1, head, text);
            a.contactRemarks.push_back(text);
        }
    }
    return a;
}

void addressData(const ExportAddress& a, pugi::xml_node root) {
    const Record& r = a.r;
    // The helper returns the "Adresse" element, not the new one, so last_child() is needed to
    // reach "Adressdaten". This works because "Adresse" is the last child of root at this moment.
    pugi::xml_node n = XMLElementAnhaengen(root, "Adressdaten").last_child();
    auto text = [&](const char* name, Field f) { XMLWertAnhaengen(n, name, r.text(f)); };
    text("MATCH", A::Nr);
    text("KdNr", A::KdNr);
    text("Anr", A::Anr);
    text("UIDNr", A::UIDNr);
    text("Nam1", A::Nam1);
    text("Nam2", A::Nam2);
    text("Nam3", A::Nam3);
    text("STr", A::Str);
    text("pf", A::pf);
    text("PLZ", A::PLZ);
    text("Ort", A::Ort);
    // The country code is trimmed at both ends; the other texts lose just their trailing blanks,
    // in XMLWertAnhaengen.
    XMLWertAnhaengen(n, "LandID", Trim(r.text(A::LndKen)));
    XMLWertAnhaengen(n, "Land", a.land);
    text("Tel1", A::Tel1);
    text("Tel2", A::Tel2);
    text("Fax", A::Fax);
    text("Email", A::Email);
    text("www", A::www);
    XMLWertAnhaengen(n, "OutlookExp", number(r.int16(A::ExpOutL.pos)));
    XMLWertAnhaengen(n, "OutlookSync", number(r.int16(A::ImpOutL.pos)));
    XMLWertAnhaengen(n, "AdressArt", number(r.int16(A::AdrArt.pos)));
}

void remarks(const ExportAddress& a, pugi::xml_node root, pugi::xml_node adresse) {
    const Record& r = a.r;
    pugi::xml_node anm = XMLElementAnhaengen(root, "Anmerkungen").last_child();
    XMLWertAnhaengen(anm, "Text", a.remark);
    pugi::xml_node bank = XMLElementAnhaengen(adresse, "Bankverbindung").last_child();
    XMLWertAnhaengen(bank, "BaNa", r.text(A::BaNa));
    XMLWertAnhaengen(bank, "Blz", r.text(A::Blz));
    XMLWertAnhaengen(bank, "Ktn", r.text(A::Ktn));
    pugi::xml_node pay = XMLElementAnhaengen(adresse, "Zahlungsbedingungen").last_child();
    const std::pair<Field, Field> discounts[] = {{A::s1t, A::s1p}, {A::s2t, A::s2p}, {A::s3t, A::s3p}};
    const char* names[] = {"s1", "s2", "s3"};
    for (int k = 0; k < 3; ++k) {
        pugi::xml_node s = XMLElementAnhaengen(anm, names[k]).last_child();
        XMLWertAnhaengen(s, "t", number(r.int16(discounts[k].first.pos)));
        XMLWertAnhaengen(s, "p", adrxml::doubleText(r.dbl(discounts[k].second.pos)));
    }
    XMLWertAnhaengen(pay, "ZA", r.text(A::ZA));
    XMLWertAnhaengen(pay, "KuKa", r.text(A::KuKa));
    XMLWertAnhaengen(pay, "ReMatch", r.text(A::ReMatch));
    XMLWertAnhaengen(pay, "MitgliedsNr", r.text(A::MtgNr));
    XMLWertAnhaengen(pay, "KostenstellenNr", r.text(A::KoStNr));
}

void branches(const ExportAddress& a, pugi::xml_node root) {
    const Record& r = a.r;
    pugi::xml_node group = XMLElementAnhaengen(root, "Branchen").last_child();
    for (int j = 1; j <= 10; ++j) {
        if (RTrim(a.branches[std::size_t(j)][0]).empty()) continue;
        pugi::xml_node b = group.append_child("Branche");
        // The row number is written because empty rows are skipped: with rows 1 and 4 filled, the
        // file holds two elements numbered 1 and 4, and the gap can still be seen.
        XMLWertAnhaengen(b, "ZeilenNr", number(j));
        XMLWertAnhaengen(b, "Nummer", a.branches[std::size_t(j)][0]);
        XMLWertAnhaengen(b, "Bezeichnung", a.branches[std::size_t(j)][1]);
    }
    // Written even when all ten branch rows are empty, so the group always has this one child.
    pugi::xml_node q = group.append_child("Qualitaetsmerkmale");
    XMLWertAnhaengen(q, "Herold", r.text(A::Herold));
    XMLWertAnhaengen(q, "KSV", r.text(A::KSV));
    XMLWertAnhaengen(q, "FBNr", r.text(A::FBNr));
    XMLWertAnhaengen(q, "LiefNr", r.text(A::LiefNr));
    XMLWertAnhaengen(q, "Bon", number(r.int16(A::Bon.pos)));
    XMLWertAnhaengen(q, "FGr", number(r.int32(A::FGr.pos)));
    XMLWertAnhaengen(q, "QKen", number(r.int16(A::QKen.pos)));
    // This date goes out as text, whereas AnPe_GDat, Dat and nxtD are written as the stored
    // numbers.
    XMLWertAnhaengen(q, "KundeSeit", Dat_NumZuText(r.int32(A::KdSeit.pos)));
}

void persons(const ExportAddress& a, pugi::xml_node root) {
    pugi::xml_node group = XMLElementAnhaengen(root, "Ansprechpersonen").last_child();
    // The texts are split into two tables so that AnPe_GDat, which is a number, can be written
    // between them. Joining the tables would change the order of the elements in the file.
    constexpr std::pair<const char*, Field> texts1[] = {
        {"AnPe_Anr", P::apAnr}, {"AnPe_Nam1", P::apNam1}, {"AnPe_Nam2", P::apNam2}, {"AnPe_Fkt", P::apFkt},
        {"AnPe_AbT", P::apAbt}};
    constexpr std::pair<const char*, Field> texts2[] = {
        {"AnPe_Tel1", P::apTel1}, {"AnPe_Tel2", P::apTel2}, {"AnPe_Email", P::apEmail}, {"AnPe_Fax", P::apFax},
        {"AnPe_Sex", P::apSex},   {"AnPe_Hob", P::apHob},   {"AnPe_Kenn", P::apKenn}};
    for (std::size_t k = 0; k < a.persons.size(); ++k) {
        const Record& p = a.persons[k];
        pugi::xml_node n = group.append_child("Ansprechperson");
        for (auto [name, f] : texts1) XMLWertAnhaengen(n, name, p.text(f));
        XMLWertAnhaengen(n, "AnPe_GDat", number(p.int32(P::apGDat.pos)));
        for (auto [name, f] : texts2) XMLWertAnhaengen(n, name, p.text(f));
        XMLWertAnhaengen(n, "AnPe_Text", a.personRemarks[k]);
    }
}

void further(const ExportAddress& a, pugi::xml_node root) {
    pugi::xml_node group = XMLElementAnhaengen(root, "weiterenAdressen").last_child();
    for (int r = 1; r <= ADRV3Cls::kAnzWAdr; ++r) {
        // A row inside the chain but without a code is stored as blanks.
        if (Trim(a.further[std::size_t(r)][0]).empty()) continue;
        pugi::xml_node n = group.append_child("weiterenAdresse");
        // As with the branches, the number is the row's place in the chain, so skipped rows leave
        // gaps.
        XMLWertAnhaengen(n, "ZeilenNr", number(r));
        XMLWertAnhaengen(n, "MATCH", a.further[std::size_t(r)][0]);
        XMLWertAnhaengen(n, "Anmerkung", a.further[std::size_t(r)][1]);
    }
}

void contacts(const ExportAddress& a, pugi::xml_node root) {
    pugi::xml_node group = XMLElementAnhaengen(root, "Kontakte").last_child();
    // Contacts are written without a filter and without a row number; their order in the file is
    // that of the chain.
    for (std::size_t m = 0; m < a.contacts.size(); ++m) {
        const Record& k = a.contacts[m];
        pugi::xml_node n = group.append_child("Kontakt");
        XMLWertAnhaengen(n, "Dat", number(k.int32(K::koDat.pos)));
        XMLWertAnhaengen(n, "Zeit", number(k.int32(K::koZeit.pos)));
        XMLWertAnhaengen(n, "Art", number(k.int16(K::koArt.pos)));
        XMLWertAnhaengen(n, "Them", k.text(K::koThem));
        XMLWertAnhaengen(n, "Ansp", k.text(K::koAnsp));
        XMLWertAnhaengen(n, "Wer", k.text(K::koWer));
        XMLWertAnhaengen(n, "nxtD", number(k.int32(K::konxtD.pos)));
        XMLWertAnhaengen(n, "nxtZ", number(k.int32(K::konxtZ.pos)));
        XMLWertAnhaengen(n, "nxtArt", number(k.int16(K::konxtArt.pos)));
        XMLWertAnhaengen(n, "nxtAnsp", k.text(K::konxtAnsp));
        XMLWertAnhaengen(n, "Stat", number(k.int16(K::koStat.pos)));
        XMLWertAnhaengen(n, "Anmerkung", a.contactRemarks[m]);
    }
}

// One "Adresse" element with its groups in their order.
void writeAddress(const ExportAddress& a, pugi::xml_node root) {
    // Must come first: the group writers reach this element through root's last child, so nothing
    // else may be appended to root until they are done.
    pugi::xml_node adresse = root.append_child("Adresse");
    addressData(a, root);
    remarks(a, root, adresse);
    branches(a, root);
    if (a.hasPersons) persons(a, root);
    if (a.hasFurther) further(a, root);
    if (a.hasContacts) contacts(a, root);
}

}  // namespace

void XMLWertAnhaengen(pugi::xml_node Node, const std::string& Name, const std::string& Value,
                      const std::string& AttrName, const std::string& AttrValue) {
    if (Name.empty()) return;
    pugi::xml_node e = Node.append_child(xmlFromServer(Name).c_str());
    // An empty value still gives an element, just without content. Characters such as & and < need
    // no handling here, since pugixml escapes them when it prints.
    e.text().set(xmlFromServer(valueText(Value)).c_str());
    if (!AttrName.empty()) e.append_attribute(xmlFromServer(AttrName).c_str()) = xmlFromServer(AttrValue).c_str();
}

// For a root whose last child is "Adresse", the name "Kontakte" creates Adresse/Kontakte and
// returns "Adresse". If Node has no child, pugixml's empty node swallows the append and is
// returned, so nothing is created and no error is raised.
pugi::xml_node XMLElementAnhaengen(pugi::xml_node Node, const std::string& Name) {
    if (Name.empty()) return {};
    pugi::xml_node last = Node.last_child();
    last.append_child(xmlFromServer(Name).c_str());
    return last;
}

void XML_Export(ADRV3Cls& engine, GridModel& SS) {
    const Einstellungen& e = einstellungen();
    const std::string vorlage = e.glAdrPf + adrxml::kVorlage;
    CommonDialog dialog;
    dialog.Flags = cdlOFNOverwritePrompt | cdlOFNHideReadOnly;
    dialog.InitDir = e.glExpPf;
    dialog.DialogTitle = adrxml::kTitelExport;
    dialog.FileName = "Adressen";
    dialog.Filter = "XML|*.XML";
    dialog.FilterIndex = 1;
    // Makes the dialog raise cdlCancel when the user cancels, which the handler below turns into a
    // quiet return before any file is touched.
    dialog.CancelError = true;
    try {
        dialog.ShowSave();
    } catch (const AutomationError& err) {
        if (err.number() == cdlCancel) return;
    }
    const std::string ziel = dialog.FileName;
    // The copy is made before loading, so the document is read from the target and the template
    // itself is never written.
    if (!D_FileCopy(vorlage, ziel)) {
        dialogHost().messageBox("Die Datei " + vorlage + " konnte nicht kopiert werden!", vbExclamation,
                                adrxml::kTitelExport);
        return;
    }
    XmlDocument doc;
    if (!XML_Laden(doc, ziel).toBool()) return;
    const pugi::xml_node root = doc.dom().document_element();
    {
        // The hourglass from the catalogue's loading until the file is
        // saved, on every way out; the closing message shows the default.
        BusyPointer busy;
        engine.BRAVerzInit();
        // Fetches the record count that readRow checks against; without it the first rows would be
        // measured by whatever count the engine held before.
        engine.GetIndexADR();
        const int32_t rows = SS.MaxRows();
        MDIMain().StatusBar_Handler(1, 1, rows, "Adressen werden exportiert");
        // Progress ends however the run ends; a failed run leaves the
        // target holding the template's copy.
        struct ProgressEnd {
            ~ProgressEnd() { MDIMain().StatusBar_Handler(3, 0, 0, ""); }
        } progressEnd;
        std::vector<ExportAddress> marked;
        for (int32_t i = 1; i <= rows; ++i) {
            // Only -1 counts as a mark; an empty cell reads as 0 and is skipped.
            if (cellNumber(SS, 1, i, false) != -1) continue;
            if (i % 10 == 0) {
                MDIMain().StatusBar_Handler(2, i, 0, "");
                FormModel::doEvents();
            }
            marked.push_back(readRow(engine, SS, i));
        }
        if (marked.empty()) {
            // With no row marked, the loaded template is still saved to the target, and the
            // closing message appears as usual.
            raiseIfFailed(doc.save(ziel), "XML_Export");
        } else {
            // Each "Adresse" is built under a root of its own, printed after
            // the template's children and dropped: the file is the same as
            // with every address in one tree, without holding that tree.
            raiseIfFailed(doc.saveAppending(ziel, [&](pugi::xml_writer& w) {
                pugi::xml_document one;
                // The temporary root takes the real root's name and holds one "Adresse" at a time,
                // which is what the group writers rely on.
                pugi::xml_node own = one.append_child(root.name());
                for (const ExportAddress& a : marked) {
                    writeAddress(a, own);
                    // Depth 1 indents the element by one tab, as a child of the root in the
                    // finished file.
                    own.last_child().print(w, "\t", pugi::format_indent, pugi::encoding_utf8, 1);
                    // Dropping the element after printing keeps the tree at the size of one
                    // address, however many are marked.
                    own.remove_child(own.last_child());
                }
            }), "XML_Export");
        }
    }
    dialogHost().messageBox("Export abgeschlossen", vbInformation, adrxml::kTitelExport);
}

}  // namespace bau
