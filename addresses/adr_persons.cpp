// The contact persons of the current address (chain "A", one block per
// person) and their remarks (one chain "a" each).

#include "addresses/adr_engine.h"

#include "layouts/address_chain_layout.h"
#include "layouts/address_layout.h"
#include "addresses/engine_support.h"
#include "base/date_text.h"
#include "base/strings.h"

namespace bau {

namespace {

namespace A = layout::ADRV3Satz;
namespace P = layout::AnspPersSatz;

// A new entry: blanks over the texts, NUL over the numbers.
Record personTemplate() {
    // The NUL fills must come after the blanks: a number left as blanks would not read as 0, since
    // four bytes of 0x20 make the int32 538976288.
    Record r(std::size_t(P::kLength), ' ');
    r.fill(P::apGDat, '\0');
    r.fill(layout::range(P::apZuoAll.pos, P::kLength), '\0');
    return r;
}

// Both directions pass through here: GetAnspPers with a chunk just read, PutAnspPers with the
// bytes about to be written, so entries in memory and in the chain are built over the same
// template.
Record personFrom(const std::string& chunk) { return entryOver(personTemplate(), chunk, P::kFields); }

}  // namespace

// Persons count from 1, so person 1 is slot 0. The table is empty until GetAnspPers or DimAnspPers
// has sized it, and both give it the full kAnzAnspPers entries, which is why checking against the
// constant is enough. ADR_V3::item turns the subscript error raised here into a reported error and
// a fallback value.
Record& ADRV3Cls::person(int32_t i) {
    if (persons_.empty() || i < 1 || i > kAnzAnspPers) raiseSubscript("AnspPers");
    return persons_[std::size_t(i - 1)];
}

// Borrows the non-const overload to keep the bounds check in one place; that overload changes
// nothing itself.
const Record& ADRV3Cls::person(int32_t i) const { return const_cast<ADRV3Cls*>(this)->person(i); }

// Every slot gets a template before the chain is read, so entries beyond AnzAnsP are blank rather
// than left over from the previous address. The block numbers stay in blocksA_ for a later
// PutAnspPers.
void ADRV3Cls::GetAnspPers(int16_t& AnzAnsP) {
    persons_.assign(std::size_t(kAnzAnspPers), personTemplate());
    blocksA_.assign(std::size_t(kAnzAnspPers) + 2, 0);
    blocksA_[1] = head(A::contactPersonsHead);
    std::vector<std::string> chunks;
    AnzAnsP = readChain('A', ownerKey(), blocksA_, std::size_t(kAnzAnspPers), chunks);
    // Chunks count from 1 and slots from 0: chunk 1 becomes slot 0.
    for (int16_t i = 1; i <= AnzAnsP; ++i) persons_[std::size_t(i - 1)] = personFrom(chunks[std::size_t(i)]);
}

// Gives an empty table without reading the chain. The block list is zeroed too, slot 1 included,
// so a following PutAnspPers hands writeChain no blocks of an earlier address.
void ADRV3Cls::DimAnspPers() {
    persons_.assign(std::size_t(kAnzAnspPers), personTemplate());
    blocksA_.assign(std::size_t(kAnzAnspPers) + 2, 0);
}

// Writes persons 1 to n, where n is the last entry with text in apAnr, apNam1 or apNam2. With
// persons 1 and 3 named and 2 blank, n is 3 and the blank one keeps its place; a person 4 with
// only a telephone number is dropped. With no names at all n ends at 0, and the head is still set
// from writeChain's result.
void ADRV3Cls::PutAnspPers() {
    if (persons_.empty()) raiseSubscript("PutAnspPers");
    int16_t n = kAnzAnspPers;
    for (; n >= 1; --n) {
        Record& p = persons_[std::size_t(n - 1)];
        bool filled = false;
        for (Field f : {P::apAnr, P::apNam1, P::apNam2}) {
            p.setText(f, Trim(p.text(f)));
            filled = filled || !Trim(p.text(f)).empty();
        }
        if (filled) break;
    }
    std::vector<std::string> chunks(std::size_t(n) + 1);
    for (int16_t i = 1; i <= n; ++i) {
        Record& p = persons_[std::size_t(i - 1)];
        // Numbers are left out of the trimming because a byte of a binary value may happen to
        // equal a blank.
        for (const LayoutField& f : P::kFields)
            if (f.type == layout::kText) p.setText(f.field, Trim(p.text(f.field)));
        chunks[std::size_t(i)] = personFrom(p.bytes()).bytes();
    }
    // The head is known only once the chain is written. ADR_V3::DBPut therefore calls PutADR after
    // this method.
    setHead(A::contactPersonsHead, writeChain('A', ownerKey(), blocksA_, chunks, n));
}

// The text getters cut only the blanks on the right; leading ones stay visible until PutAnspPers
// trims both sides.
std::string ADRV3Cls::apAnr(int32_t i) const { return RTrim(person(i).text(P::apAnr)); }
void ADRV3Cls::setapAnr(int32_t i, const std::string& v) { person(i).setText(P::apAnr, v); }
std::string ADRV3Cls::apNam1(int32_t i) const { return RTrim(person(i).text(P::apNam1)); }
void ADRV3Cls::setapNam1(int32_t i, const std::string& v) { person(i).setText(P::apNam1, v); }
std::string ADRV3Cls::apNam2(int32_t i) const { return RTrim(person(i).text(P::apNam2)); }
void ADRV3Cls::setapNam2(int32_t i, const std::string& v) { person(i).setText(P::apNam2, v); }
std::string ADRV3Cls::apFkt(int32_t i) const { return RTrim(person(i).text(P::apFkt)); }
void ADRV3Cls::setapFkt(int32_t i, const std::string& v) { person(i).setText(P::apFkt, v); }
std::string ADRV3Cls::apAbt(int32_t i) const { return RTrim(person(i).text(P::apAbt)); }
void ADRV3Cls::setapAbt(int32_t i, const std::string& v) { person(i).setText(P::apAbt, v); }
std::string ADRV3Cls::apTel1(int32_t i) const { return RTrim(person(i).text(P::apTel1)); }
void ADRV3Cls::setapTel1(int32_t i, const std::string& v) { person(i).setText(P::apTel1, v); }
std::string ADRV3Cls::apTel2(int32_t i) const { return RTrim(person(i).text(P::apTel2)); }
void ADRV3Cls::setapTel2(int32_t i, const std::string& v) { person(i).setText(P::apTel2, v); }
std::string ADRV3Cls::apEmail(int32_t i) const { return RTrim(person(i).text(P::apEmail)); }
void ADRV3Cls::setapEmail(int32_t i, const std::string& v) { person(i).setText(P::apEmail, v); }
std::string ADRV3Cls::apFax(int32_t i) const { return RTrim(person(i).text(P::apFax)); }
void ADRV3Cls::setapFax(int32_t i, const std::string& v) { person(i).setText(P::apFax, v); }
std::string ADRV3Cls::apSex(int32_t i) const { return RTrim(person(i).text(P::apSex)); }
void ADRV3Cls::setapSex(int32_t i, const std::string& v) { person(i).setText(P::apSex, v); }
std::string ADRV3Cls::apHob(int32_t i) const { return RTrim(person(i).text(P::apHob)); }
void ADRV3Cls::setapHob(int32_t i, const std::string& v) { person(i).setText(P::apHob, v); }
std::string ADRV3Cls::apKenn(int32_t i) const { return RTrim(person(i).text(P::apKenn)); }
void ADRV3Cls::setapKenn(int32_t i, const std::string& v) { person(i).setText(P::apKenn, v); }

std::string ADRV3Cls::apGDat(int32_t i) const { return Dat_NumZuText(person(i).int32(P::apGDat.pos)); }
// The date is kept as a number, so the text is converted here and turned back in apGDat.
void ADRV3Cls::setapGDat(int32_t i, const std::string& v) {
    person(i).setInt32(P::apGDat.pos, Dat_TextZuNum(Variant(v)));
}

// A z of 0 or less answers 0 before the person index is looked at, while z = 11 raises. The setter
// accepts 1 to 10 only.
int16_t ADRV3Cls::apZuo(int32_t i, int16_t z) const {
    if (z <= 0) return 0;
    if (z > 10) raiseSubscript("apZuo");
    return person(i).int16(P::apZuo(z).pos);
}
void ADRV3Cls::setapZuo(int32_t i, int16_t z, int16_t v) {
    if (z < 1 || z > 10) raiseSubscript("apZuo");
    person(i).setInt16(P::apZuo(z).pos, v);
}

int32_t ADRV3Cls::apzAnm(int32_t i) const { return person(i).int32(P::apzAnm.pos); }
void ADRV3Cls::setapzAnm(int32_t i, int32_t v) { person(i).setInt32(P::apzAnm.pos, v); }

// Aktion 1 reads and 2 writes, as ADR_V3 uses them. All persons share blocksa_, so a remark must
// be read just before it is rewritten, and the caller has to store the returned head with
// setapzAnm.
void ADRV3Cls::apAnmTxt(int16_t Aktion, int32_t& apzAnm, std::string& Text) {
    longText('a', "apAnmTxt", Aktion, blocksa_, apzAnm, Text);
}

// Only lower-case "m" and "w" match; "M" or a blank gives an empty string.
std::string ADRV3Cls::AnspPersLogik(const std::string& sex) {
    if (sex == "m") return "geehrter Herr";
    if (sex == "w") return "geehrte Frau";
    return {};
}

std::string ADRV3Cls::AnspPersLogik_2(const std::string& sex) {
    if (sex == "m") return "Herrn";
    if (sex == "w") return "Frau";
    return {};
}

}  // namespace bau
