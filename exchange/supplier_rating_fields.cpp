// The fields of the project's rating table, and the object's life.

#include "exchange/supplier_rating.h"

#include "addresses/engine_support.h"
#include "base/date_text.h"
#include "base/numbers.h"
#include "base/strings.h"
#include "layouts/rating_layout.h"

namespace bau {

namespace {

namespace B = layout::LiefBeurtSatz;

// A rating as a fresh table holds it: texts blank, numbers 0.
Record emptyRating() {
    // Blanks go in first and the number fields are then overwritten with zero bytes. Left blank, a
    // two-byte mark would read as 0x2020, that is 8224 or a mark of 82.24.
    Record r(std::size_t(B::kLength), ' ');
    for (const LayoutField& f : B::kFields)
        if (f.type != layout::kText) r.fill(f.field, '\0');
    return r;
}

// A mark times 100, halves to the even neighbour; error 6 beyond an Integer.
int16_t scaled(float v) { return CInt(double(v) * 100.0); }

}  // namespace

SupplierRatings::SupplierRatings(ADRV3Cls& engine) : engine_(engine) {
    // Slot 0 is filled too, though entry() refuses it; the table has one slot more than there are
    // ratings so that the callers' numbers from 1 index it directly.
    for (Record& r : table_) r = emptyRating();
}

// An exception that left a destructor would end the program, hence the catch around both closes.
SupplierRatings::~SupplierRatings() {
    try {
        CloseLiefBeuAdr();
        CloseLiefBeuProj();
    } catch (...) {
        // A close that fails leaves the channel to the next close-all.
    }
}

// The index check for every access to a rating in this file. It relies on raiseSubscript not
// returning, since the line after it indexes the array unchecked; `member` tells the error which
// property was asked for.
Record& SupplierRatings::entry(int16_t i, const char* member) {
    if (i < 1 || i > kAnzBeurteilungen) raiseSubscript(member);
    return table_[std::size_t(i)];
}

const Record& SupplierRatings::entry(int16_t i, const char* member) const {
    if (i < 1 || i > kAnzBeurteilungen) raiseSubscript(member);
    return table_[std::size_t(i)];
}

// Hands out a reference into the table, not a copy: a later setter call shows through it.
const Record& SupplierRatings::rating(int16_t i) const { return entry(i, "rating"); }

std::string SupplierRatings::field(int16_t i, Field f, const char* member) const {
    return RTrim(entry(i, member).text(f));
}

// The value is brought to the field's width first, so a short text also overwrites the rest of a
// longer old one.
void SupplierRatings::setField(int16_t i, Field f, const std::string& v, const char* member) {
    entry(i, member).setText(f, fitted(v, std::size_t(f.width)));
}

// Dates are held as 32-bit numbers in the record and become text only here and in setDateField.
std::string SupplierRatings::dateField(int16_t i, Field f, const char* member) const {
    return Dat_NumZuText(entry(i, member).int32(f.pos));
}

// The index is checked before the text is converted, so a wrong index is reported whatever the
// date looks like.
void SupplierRatings::setDateField(int16_t i, Field f, const std::string& v, const char* member) {
    Record& r = entry(i, member);
    r.setInt32(f.pos, Dat_TextZuNum(Variant(v)));
}

// Each getter and its setter pass the same property name, without "set", so an index error reads
// alike from both.
std::string SupplierRatings::AdrMatch(int16_t i) const { return field(i, B::AdrMatch, "AdrMatch"); }
void SupplierRatings::setAdrMatch(int16_t i, const std::string& v) { setField(i, B::AdrMatch, v, "AdrMatch"); }
std::string SupplierRatings::Baust(int16_t i) const { return field(i, B::Baust, "Baust"); }
void SupplierRatings::setBaust(int16_t i, const std::string& v) { setField(i, B::Baust, v, "Baust"); }
std::string SupplierRatings::Gew(int16_t i) const { return field(i, B::Gew, "Gew"); }
void SupplierRatings::setGew(int16_t i, const std::string& v) { setField(i, B::Gew, v, "Gew"); }
std::string SupplierRatings::SubBL(int16_t i) const { return field(i, B::SubBL, "SubBL"); }
void SupplierRatings::setSubBL(int16_t i, const std::string& v) { setField(i, B::SubBL, v, "SubBL"); }
std::string SupplierRatings::SubPol(int16_t i) const { return field(i, B::SubPol, "SubPol"); }
void SupplierRatings::setSubPol(int16_t i, const std::string& v) { setField(i, B::SubPol, v, "SubPol"); }
std::string SupplierRatings::EigBL(int16_t i) const { return field(i, B::EigBL, "EigBL"); }
void SupplierRatings::setEigBL(int16_t i, const std::string& v) { setField(i, B::EigBL, v, "EigBL"); }
std::string SupplierRatings::EigOBL(int16_t i) const { return field(i, B::EigOBL, "EigOBL"); }
void SupplierRatings::setEigOBL(int16_t i, const std::string& v) { setField(i, B::EigOBL, v, "EigOBL"); }
std::string SupplierRatings::eUser(int16_t i) const { return field(i, B::eUser, "eUser"); }
void SupplierRatings::seteUser(int16_t i, const std::string& v) { setField(i, B::eUser, v, "eUser"); }
std::string SupplierRatings::uUser(int16_t i) const { return field(i, B::uUser, "uUser"); }
void SupplierRatings::setuUser(int16_t i, const std::string& v) { setField(i, B::uUser, v, "uUser"); }
std::string SupplierRatings::LstEdtUser(int16_t i) const { return field(i, B::LstEdtUser, "LstEdtUser"); }
void SupplierRatings::setLstEdtUser(int16_t i, const std::string& v) { setField(i, B::LstEdtUser, v, "LstEdtUser"); }
std::string SupplierRatings::Edat(int16_t i) const { return dateField(i, B::Edat, "Edat"); }
void SupplierRatings::setEdat(int16_t i, const std::string& v) { setDateField(i, B::Edat, v, "Edat"); }
std::string SupplierRatings::uDat(int16_t i) const { return dateField(i, B::uDat, "uDat"); }
void SupplierRatings::setuDat(int16_t i, const std::string& v) { setDateField(i, B::uDat, v, "uDat"); }
std::string SupplierRatings::LstEdtDat(int16_t i) const { return dateField(i, B::LstEdtDat, "LstEdtDat"); }
void SupplierRatings::setLstEdtDat(int16_t i, const std::string& v) { setDateField(i, B::LstEdtDat, v, "LstEdtDat"); }

// The rating index is checked before the mark index. A stored 250 comes back as 2.5.
float SupplierRatings::Note(int16_t i, int16_t n) const {
    const Record& r = entry(i, "Note");
    if (n < 1 || n > kAnzNoten) raiseSubscript("Note");
    return float(r.int16(B::Note(n).pos) / 100.0);
}

void SupplierRatings::setNote(int16_t i, int16_t n, float v) {
    Record& r = entry(i, "Note");
    if (n < 1 || n > kAnzNoten) raiseSubscript("Note");
    r.setInt16(B::Note(n).pos, scaled(v));
}

float SupplierRatings::GesNote(int16_t i) const { return float(entry(i, "GesNote").int16(B::GesNote.pos) / 100.0); }

// Same scale and limits as setNote; the total is stored as given and not derived from the single
// marks.
void SupplierRatings::setGesNote(int16_t i, float v) { entry(i, "GesNote").setInt16(B::GesNote.pos, scaled(v)); }

// The text lives beside the record in texts_, under the same index; entry() is called only for its
// range check.
std::string SupplierRatings::LiefBeurtText(int16_t i) const {
    (void)entry(i, "LiefBeurtText");
    return RTrim(texts_[std::size_t(i)]);
}

// Unlike the record's fields, the text is kept whole, with no cut or padding. Trailing blanks stay
// in texts_ and are dropped only when the getter reads it.
void SupplierRatings::setLiefBeurtText(int16_t i, const std::string& v) {
    (void)entry(i, "LiefBeurtText");
    texts_[std::size_t(i)] = v;
}

}  // namespace bau
