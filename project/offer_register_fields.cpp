// ABB: the fields of the current offer -- texts, codes with their tables,
// dates, times and prices. Lets change the buffer only, until DBPut.
//
// The code tables are the only non-ASCII texts of the class, and they live
// here, in one place (a fuzz build with clang drops the execution charset).

#include "project/offer_register.h"

#include "base/date_text.h"
#include "base/error_object.h"
#include "platform/utility/dates.h"
#include "layouts/offer_register_layout.h"

#include <array>
#include <span>

namespace bau {

namespace {

namespace L = layout::ABBSatz;

// The code tables, exactly as the offers store their codes; the order of
// "ARGE", "Firma" and "Nein" differs between Abg and Auftr on purpose.
constexpr std::array<const char*, 3> kAas{"Beschränkt", "Frei", "Öffentlich"};
// The index in the table is the code in the record: 1 stands for "Fixpreis". Inserting or
// reordering entries would change the meaning of offers already stored.
constexpr std::array<const char*, 3> kAPr{"Festpreis", "Fixpreis", "Veränderlich"};
constexpr std::array<const char*, 2> kBrNe{"Brutto", "Netto"};
constexpr std::array<const char*, 4> kAbg{"leer", "ARGE", "Firma", "Nein"};
// Code 3 is "ARGE" here but "Nein" in kAbg, while 2 is "Firma" in both, so a code must not be
// copied from one field to the other.
constexpr std::array<const char*, 5> kAuftr{"leer", "Nein", "Firma", "ARGE", "Hoffnung"};

// Ties a code field to its texts and to the error sources for reading a description and for
// setting a code. The span only points at its table, which is sound because the arrays are
// constants that live as long as the program.
struct CodeTabelle {
    Field feld;
    std::span<const char* const> texte;
    const char* quelleGet;
    const char* quelleLet;
};

const CodeTabelle kAasTab{L::Aas, kAas, "ABB:Aas_Beschreibung", "ABB:Aas"};
const CodeTabelle kAPrTab{L::APr, kAPr, "ABB:APr_Beschreibung", "ABB:APr"};
const CodeTabelle kBrNeTab{L::BrNe, kBrNe, "ABB:BrNe_Bezeichnung", "ABB:BrNe "};
const CodeTabelle kAbgTab{L::Abg, kAbg, "ABB:Abg_Bezeichnung", "ABB:Abg"};
const CodeTabelle kAuftrTab{L::Auftr, kAuftr, "ABB:Auftr", "ABB:Auftr"};

// Valid codes run from 0 to the table size less one: for kBrNe with two texts, 0 and 1 pass, while
// 2 and -1 fail. The sign is tested before the cast to an unsigned size.
bool imBereich(const CodeTabelle& t, Integer code) { return code >= 0 && std::size_t(code) < t.texte.size(); }

// Looks up the text for the index the caller gives, not for the code of the current offer. An
// index outside the table is reported through the error object and gives an empty string.
std::string beschreibung(const CodeTabelle& t, Integer index) {
    if (!imBereich(t, index)) {
        FehlerMelden(err::kSubscript, t.quelleGet);
        return {};
    }
    return t.texte[std::size_t(index)];
}

// A code outside the table is reported and the record keeps its old code, so the setters built on
// this cannot put an unknown code into the buffer.
void codeSetzen(Record& satz, const CodeTabelle& t, Integer code) {
    if (!imBereich(t, code)) {
        FehlerMelden(err::kSubscript, t.quelleLet);
        return;
    }
    satz.setInt16(t.feld.pos, code);
}

}  // namespace

// The text accessors from here on work on the record buffer alone and touch no file. A move
// replaces that buffer, so edits not yet written by DBPut are lost with it.
std::string ABB::Bez() const { return text(L::Bez); }
void ABB::setBez(const std::string& v) { setText(L::Bez, v); }
std::string ABB::Bauh() const { return text(L::Bauh); }
void ABB::setBauh(const std::string& v) { setText(L::Bauh, v); }
std::string ABB::Aus() const { return text(L::Aus); }
void ABB::setAus(const std::string& v) { setText(L::Aus, v); }
std::string ABB::Sach() const { return text(L::Sach); }
void ABB::setSach(const std::string& v) { setText(L::Sach, v); }
std::string ABB::AAr() const { return text(L::AAr); }
void ABB::setAAr(const std::string& v) { setText(L::AAr, v); }
std::string ABB::Spa() const { return text(L::Spa); }
void ABB::setSpa(const std::string& v) { setText(L::Spa, v); }
std::string ABB::AbO() const { return text(L::AbO); }
void ABB::setAbO(const std::string& v) { setText(L::AbO, v); }
std::string ABB::AbT() const { return text(L::AbT); }
void ABB::setAbT(const std::string& v) { setText(L::AbT, v); }
std::string ABB::KALK() const { return text(L::KALK); }
void ABB::setKALK(const std::string& v) { setText(L::KALK, v); }
std::string ABB::Kat() const { return text(L::Kat); }
void ABB::setKat(const std::string& v) { setText(L::Kat, v); }
std::string ABB::Zuo() const { return text(L::Zuo); }
void ABB::setZuo(const std::string& v) { setText(L::Zuo, v); }
std::string ABB::Abl() const { return text(L::Abl); }
void ABB::setAbl(const std::string& v) { setText(L::Abl, v); }

// Index is read and left unchanged, although it comes by reference. To describe the current offer,
// pass the value of Aas().
std::string ABB::Aas_Beschreibung(Integer& Index) const { return beschreibung(kAasTab, Index); }
// The stored code comes back unchecked, so a record read from the file can yield a value outside
// the table; asking for its description then reports the subscript error. The other code getters
// work the same way.
Integer ABB::Aas() const { return satz_.int16(L::Aas.pos); }
void ABB::setAas(Integer v) { codeSetzen(satz_, kAasTab, v); }
std::string ABB::APr_Beschreibung(Integer& Index) const { return beschreibung(kAPrTab, Index); }
Integer ABB::APr() const { return satz_.int16(L::APr.pos); }
void ABB::setAPr(Integer v) { codeSetzen(satz_, kAPrTab, v); }
std::string ABB::BrNe_Bezeichnung(Integer& Index) const { return beschreibung(kBrNeTab, Index); }
Integer ABB::BrNe() const { return satz_.int16(L::BrNe.pos); }
void ABB::setBrNe(Integer v) { codeSetzen(satz_, kBrNeTab, v); }
std::string ABB::Abg_Bezeichnung(Integer& Index) const { return beschreibung(kAbgTab, Index); }
Integer ABB::Abg() const { return satz_.int16(L::Abg.pos); }
void ABB::setAbg(Integer v) { codeSetzen(satz_, kAbgTab, v); }
std::string ABB::Auftr_Beschreibung(Integer& Index) const { return beschreibung(kAuftrTab, Index); }
Integer ABB::Auftr() const { return satz_.int16(L::Auftr.pos); }
void ABB::setAuftr(Integer v) { codeSetzen(satz_, kAuftrTab, v); }

// Dates lie in the record as 32-bit numbers and become text only here; setTag converts the other
// way. The three date fields share this pair, so a change of format reaches all of them.
std::string ABB::tag(Field f) const { return Dat_NumZuText(satz_.int32(f.pos)); }
void ABB::setTag(Field f, const std::string& v) { satz_.setInt32(f.pos, util::EDate2Num(v)); }
// Keeps the first five characters, so a text like "08:30:00" would become "08:30". A shorter text
// is returned whole, since substr from position 0 cannot throw for its start.
std::string ABB::zeit(Field f) const { return util::Num2Time(satz_.int32(f.pos)).substr(0, 5); }
// The text goes to the conversion uncut, and whatever number results is stored without a further
// check.
void ABB::setZeit(Field f, const std::string& v) { satz_.setInt32(f.pos, util::Time2Num(v)); }

std::string ABB::AbTag() const { return tag(L::AbTag); }
void ABB::setAbTag(const std::string& v) { setTag(L::AbTag, v); }
std::string ABB::ErTag() const { return tag(L::ErTag); }
void ABB::setErTag(const std::string& v) { setTag(L::ErTag, v); }
std::string ABB::Edat() const { return tag(L::Edat); }
void ABB::setEdat(const std::string& v) { setTag(L::Edat, v); }
std::string ABB::AbZ() const { return zeit(L::AbZ); }
void ABB::setAbZ(const std::string& v) { setZeit(L::AbZ, v); }
std::string ABB::ErZ() const { return zeit(L::ErZ); }
void ABB::setErZ(const std::string& v) { setZeit(L::ErZ, v); }

// Both prices are doubles that go in and out of the buffer without rounding or a range check.
double ABB::EigPr() const { return satz_.dbl(L::EigPr.pos); }
void ABB::setEigPr(double v) { satz_.setDbl(L::EigPr.pos, v); }
double ABB::AufPr() const { return satz_.dbl(L::AufPr.pos); }
// Setting this price leaves the Auftr code untouched, and setAuftr leaves the price untouched; a
// caller who wants them to agree has to set both.
void ABB::setAufPr(double v) { satz_.setDbl(L::AufPr.pos, v); }

}  // namespace bau
