/*
 * Turns one address element into a filled ImportAddress. readAddress resets the target, looks up
 * each group by name among the element's direct children and hands it to a reader of its own, so
 * the groups may stand in any order. A reader walks its group's children in document order: plain
 * fields go through tables that pair an element name with a record field, the others through
 * single name tests, and unknown names are passed over silently. The target starts afresh for each
 * address, while the list of invalid codes and the CatalogueWork belong to the caller and grow
 * over the run.
 */
#include "exchange/address_xml_read.h"

#include "base/date_text.h"
#include "base/strings.h"
#include "base/variant.h"
#include "base/xml_document.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "exchange/address_xml_values.h"
#include "layouts/address_chain_layout.h"
#include "layouts/address_layout.h"
#include "platform/codepage/codepage.h"
#include "records/record_clearing.h"

#include <cstring>

namespace bau::adrxml {

namespace {

namespace A = layout::ADRV3Satz;
namespace P = layout::AnspPersSatz;
namespace K = layout::KontaktSatz;

struct TextField {
    const char* name;
    Field field;
};

// The names are compared exactly, case included, so they follow the spelling of the file and not
// that of the layout: "STr" fills A::Str, and an element "Str" would be passed over.
constexpr TextField kAddressTexts[] = {
    {"KdNr", A::KdNr}, {"Anr", A::Anr},   {"UIDNr", A::UIDNr}, {"Nam1", A::Nam1}, {"Nam2", A::Nam2},
    {"Nam3", A::Nam3}, {"STr", A::Str},   {"pf", A::pf},       {"PLZ", A::PLZ},   {"Ort", A::Ort},
    {"Tel1", A::Tel1}, {"Tel2", A::Tel2}, {"Fax", A::Fax},     {"Email", A::Email}, {"www", A::www},
};
constexpr TextField kBankTexts[] = {{"BaNa", A::BaNa}, {"Blz", A::Blz}, {"Ktn", A::Ktn}};
constexpr TextField kPaymentTexts[] = {{"ZA", A::ZA}, {"KuKa", A::KuKa}, {"ReMatch", A::ReMatch}};
// Tried for version 4.00 only; in a 3.00 file these names count as unknown.
constexpr TextField kPaymentTexts4[] = {{"MitgliedsNr", A::MtgNr}, {"KostenstellenNr", A::KoStNr}};
constexpr TextField kQualityTexts[] = {{"Herold", A::Herold}, {"KSV", A::KSV}, {"FBNr", A::FBNr},
                                       {"LiefNr", A::LiefNr}};
constexpr TextField kPersonTexts[] = {
    {"AnPe_Anr", P::apAnr},   {"AnPe_Nam1", P::apNam1}, {"AnPe_Nam2", P::apNam2},   {"AnPe_Fkt", P::apFkt},
    {"AnPe_AbT", P::apAbt},   {"AnPe_Tel1", P::apTel1}, {"AnPe_Tel2", P::apTel2},   {"AnPe_Email", P::apEmail},
    {"AnPe_Fax", P::apFax},   {"AnPe_Sex", P::apSex},   {"AnPe_Hob", P::apHob},     {"AnPe_Kenn", P::apKenn},
};
constexpr TextField kContactTexts[] = {
    {"Them", K::koThem}, {"Ansp", K::koAnsp}, {"Wer", K::koWer}, {"nxtAnsp", K::konxtAnsp}};
// Read with readLong and written as 32-bit values, the integers below as 16-bit ones. A field must
// stand in the table that fits its width.
constexpr TextField kContactLongs[] = {
    {"Dat", K::koDat}, {"Zeit", K::koZeit}, {"nxtD", K::konxtD}, {"nxtZ", K::konxtZ}};
constexpr TextField kContactIntegers[] = {{"Art", K::koArt}, {"nxtArt", K::konxtArt}, {"Stat", K::koStat}};

// The type is tested as well as the name, because a processing instruction has a name too and must
// not pass for a field.
bool is(pugi::xml_node n, const char* name) { return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0; }

// Gives true once a name matched, so that callers can end their chain of tests there. An element
// that occurs twice overwrites its field, so the last one counts.
template <std::size_t N>
bool setTextField(pugi::xml_node n, const TextField (&table)[N], Record& r) {
    for (const TextField& t : table) {
        if (!is(n, t.name)) continue;
        r.setText(t.field, elementText(n));
        return true;
    }
    return false;
}

// The record gets only the field's position, not its length, so `wide` has to agree with the
// table: true for 32-bit fields, false for 16-bit ones. An element that is present but empty
// raises the type mismatch of readNumber; a missing one leaves the field as it was cleared.
template <std::size_t N>
bool setNumberField(pugi::xml_node n, const TextField (&table)[N], Record& r, bool wide) {
    for (const TextField& t : table) {
        if (!is(n, t.name)) continue;
        if (wide) r.setInt32(t.field.pos, readLong(elementText(n), kQuelleImport));
        else r.setInt16(t.field.pos, readInteger(elementText(n), kQuelleImport));
        return true;
    }
    return false;
}

void readAddressData(pugi::xml_node group, bool version4, const ADRV3Cls& engine, Record& satz, std::string& nr,
                     std::string& invalid) {
    for (pugi::xml_node n : group.children()) {
        if (is(n, "MATCH")) {
            const std::string raw = elementText(n);
            applyMatch(raw, nr);
            // Blank here means that no MATCH so far gave a code. A text of 11 characters leaves
            // `nr` at its initial blanks and so lands in the list; an empty one adds just the
            // separator. The text is listed as it stands in the file.
            if (Trim(nr).empty()) invalid += raw + kTrenner;
        } else if (setTextField(n, kAddressTexts, satz)) {
        } else if (!version4) {
        } else if (is(n, "LandID")) {
            const std::string code = upperCp1252(Trim(elementText(n)));
            // Only a code for which the engine finds a name is taken; otherwise the field keeps
            // its cleared value and the import goes on.
            if (!engine.GetLänderCodeName(1, code).empty()) satz.setText(A::LndKen, code);
        } else if (is(n, "OutlookExp")) {
            satz.setInt16(A::ExpOutL.pos, readFlag(elementText(n)));
        } else if (is(n, "OutlookSync")) {
            satz.setInt16(A::ImpOutL.pos, readFlag(elementText(n)));
        } else if (is(n, "AdressArt")) {
            satz.setInt16(A::AdrArt.pos, readAdressArt(elementText(n)));
        }
    }
}

// The days are rounded to a whole number, the percentage keeps its fraction: "14" and "2,5" give
// 14 and 2.5.
void readDiscount(pugi::xml_node group, Field days, Field percent, Record& satz) {
    for (pugi::xml_node n : group.children()) {
        if (is(n, "t")) satz.setInt16(days.pos, readInteger(elementText(n), kQuelleImport));
        else if (is(n, "p")) satz.setDbl(percent.pos, readNumber(elementText(n), kQuelleImport));
    }
}

// The bank and payment fields lie one level deeper than the remark, and the discounts s1 to s3 one
// level deeper again, but all of them end in the same flat record.
void readRemarks(pugi::xml_node group, bool version4, ImportAddress& a) {
    for (pugi::xml_node n : group.children()) {
        if (is(n, "Text")) {
            a.remark = elementText(n);
        } else if (is(n, "Bankverbindung")) {
            for (pugi::xml_node b : n.children()) setTextField(b, kBankTexts, a.satz);
        } else if (is(n, "Zahlungsbedingungen")) {
            for (pugi::xml_node z : n.children()) {
                if (is(z, "s1")) readDiscount(z, A::s1t, A::s1p, a.satz);
                else if (is(z, "s2")) readDiscount(z, A::s2t, A::s2p, a.satz);
                else if (is(z, "s3")) readDiscount(z, A::s3t, A::s3p, a.satz);
                else if (setTextField(z, kPaymentTexts, a.satz)) {}
                else if (version4) setTextField(z, kPaymentTexts4, a.satz);
            }
        }
    }
}

// One "Branche": row, number and designation start empty for each element,
// so a missing one never takes the value of the element before.
void readBranch(pugi::xml_node branch, bool addBranches, ImportAddress& a, CatalogueWork& catalogue) {
    int16_t row = 0;
    std::string number, designation;
    for (pugi::xml_node n : branch.children()) {
        if (is(n, "ZeilenNr")) row = readInteger(elementText(n), kQuelleImport);
        else if (is(n, "Nummer")) number = elementText(n);
        else if (is(n, "Bezeichnung")) designation = elementText(n);
    }
    // The insert both tests and marks the number, so one that occurs in many addresses is added
    // once, with the designation of its first occurrence.
    if (addBranches && !number.empty() && catalogue.known.insert(number).second) {
        // Element 0 is unused, so 32768 rows mean 32767 entries, the highest index an int16_t
        // holds; the next new number raises the overflow.
        if (catalogue.rows.size() > std::size_t(INT16_MAX))
            throw AutomationError(err::kOverflow, kQuelleImport, errorText(err::kOverflow));
        catalogue.rows.push_back({number, designation, std::string()});
        catalogue.newBranches += number + kTrenner;
    }
    // A row outside 1 to 10, or the 0 of a missing "ZeilenNr", fills no slot, yet its number has
    // already gone into the catalogue above.
    if (row >= 1 && row <= 10) a.slots[std::size_t(row)] = number;
}

void readQuality(pugi::xml_node group, bool version4, Record& satz) {
    for (pugi::xml_node n : group.children()) {
        if (setTextField(n, kQualityTexts, satz)) continue;
        if (is(n, "Bon")) satz.setInt16(A::Bon.pos, readInteger(elementText(n), kQuelleImport));
        else if (is(n, "FGr")) satz.setInt32(A::FGr.pos, readLong(elementText(n), kQuelleImport));
        else if (is(n, "QKen")) satz.setInt16(A::QKen.pos, readInteger(elementText(n), kQuelleImport));
        else if (version4 && is(n, "KundeSeit")) satz.setInt32(A::KdSeit.pos, Dat_TextZuNum(Variant(elementText(n))));
    }
}

void readPersons(pugi::xml_node group, ADRV3Cls& engine, ImportAddress& a) {
    for (pugi::xml_node person : group.children("Ansprechperson")) {
        // Entry 101 raises the subscript error before anything is kept.
        Record& entry = engine.personEntry(a.persons + 1);
        ++a.persons;
        // Keeps the remark's index equal to the person's number: the third person makes the vector
        // four long and uses element 3. The writer reads one remark per person, so the element
        // must exist even without "AnPe_Text".
        a.personRemarks.resize(std::size_t(a.persons) + 1);
        for (pugi::xml_node n : person.children()) {
            if (setTextField(n, kPersonTexts, entry)) continue;
            if (is(n, "AnPe_GDat")) entry.setInt32(P::apGDat.pos, readLong(elementText(n), kQuelleImport));
            else if (is(n, "AnPe_Text")) a.personRemarks[std::size_t(a.persons)] = elementText(n);
        }
    }
}

// One "weiterenAdresse": the row starts unset for each element, so an
// element without "ZeilenNr" fills no row.
void readFurther(pugi::xml_node group, ImportAddress& a) {
    for (pugi::xml_node further : group.children("weiterenAdresse")) {
        int32_t row = -1;
        for (pugi::xml_node n : further.children()) {
            const bool match = is(n, "MATCH"), note = is(n, "Anmerkung");
            if (is(n, "ZeilenNr")) row = readInteger(elementText(n), kQuelleImport);
            if (!match && !note) continue;
            // The row counts from the point where it is read, so "ZeilenNr" has to come before the
            // texts it places; a text ahead of it is passed over.
            if (row == -1) continue;
            // Checked only when a text is to be stored, so a row of 51 raises the error at its
            // first "MATCH" or "Anmerkung".
            if (row < 0 || row > ADRV3Cls::kAnzWAdr)
                throw AutomationError(err::kSubscript, kQuelleImport, errorText(err::kSubscript));
            a.further[std::size_t(row)][match ? 0 : 1] = elementText(n);
        }
    }
}

void readContacts(pugi::xml_node group, ADRV3Cls& engine, ImportAddress& a) {
    for (pugi::xml_node contact : group.children("Kontakt")) {
        // Counted as for the persons: the entry is fetched first, so a failing fetch leaves the
        // count and the remarks unchanged.
        Record& entry = engine.contactEntry(a.contacts + 1);
        ++a.contacts;
        a.contactRemarks.resize(std::size_t(a.contacts) + 1);
        for (pugi::xml_node n : contact.children()) {
            if (setTextField(n, kContactTexts, entry)) continue;
            if (setNumberField(n, kContactLongs, entry, true)) continue;
            if (setNumberField(n, kContactIntegers, entry, false)) continue;
            if (is(n, "Anmerkung")) a.contactRemarks[std::size_t(a.contacts)] = elementText(n);
        }
    }
}

}  // namespace

// The empty node tests false, which is how readAddress leaves out a missing group.
pugi::xml_node XMLKnotenSuchen(pugi::xml_node parent, const char* name) {
    for (pugi::xml_node n : parent.children())
        if (is(n, name)) return n;
    return {};
}

std::string elementText(pugi::xml_node node) { return XmlNode(node).text(); }

void readAddress(pugi::xml_node element, bool version4, bool addBranches, ADRV3Cls& engine, ImportAddress& a,
                 std::string& invalid, CatalogueWork& catalogue) {
    // The caller reuses `a` for the whole run and the readers touch only what the element
    // contains, so anything not reset here would pass into the next address.
    a.satz = Record(std::size_t(A::kLength));
    ADRV3SatzLeeren(a.satz);
    a.remark.clear();
    a.slots.assign(11, std::string());
    a.further.assign(std::size_t(ADRV3Cls::kAnzWAdr) + 1, {});
    a.personRemarks.assign(1, std::string());
    a.contactRemarks.assign(1, std::string());
    a.persons = a.contacts = 0;
    engine.DimAnspPers();
    engine.DimKont();

    std::string nr(10, ' ');
    if (pugi::xml_node g = XMLKnotenSuchen(element, "Adressdaten")) readAddressData(g, version4, engine, a.satz, nr, invalid);
    // Set even without "Adressdaten": ten blanks then tell the run to pass the address over. The
    // other groups are read all the same, so their new branches still reach the catalogue and a
    // bad number still raises.
    a.satz.setText(A::Nr, nr);
    if (pugi::xml_node g = XMLKnotenSuchen(element, "Anmerkungen")) readRemarks(g, version4, a);
    if (pugi::xml_node g = XMLKnotenSuchen(element, "Branchen")) {
        for (pugi::xml_node n : g.children()) {
            if (is(n, "Branche")) readBranch(n, addBranches, a, catalogue);
            else if (is(n, "Qualitaetsmerkmale")) readQuality(n, version4, a.satz);
        }
    }
    if (pugi::xml_node g = XMLKnotenSuchen(element, "Ansprechpersonen")) readPersons(g, engine, a);
    if (pugi::xml_node g = XMLKnotenSuchen(element, "weiterenAdressen")) readFurther(g, a);
    if (pugi::xml_node g = XMLKnotenSuchen(element, "Kontakte")) readContacts(g, engine, a);
}

}  // namespace bau::adrxml
