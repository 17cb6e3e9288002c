// The contacts of the current address (chain "K", one block per contact),
// their remarks (one chain "k" each) and the fixed tables of contact kinds
// and states.

#include "addresses/adr_engine.h"

#include "layouts/address_chain_layout.h"
#include "layouts/address_layout.h"
#include "addresses/engine_support.h"
#include "base/date_text.h"
#include "base/strings.h"
#include "platform/utility/dates.h"

namespace bau {

namespace {

namespace A = layout::ADRV3Satz;
namespace K = layout::KontaktSatz;

// A new entry: NUL over the numbers, blanks over the texts.
Record contactTemplate() {
    // NUL first, then blanks over the text ranges: the order matters, since the second step
    // overwrites part of the first.
    Record r(std::size_t(K::kLength), '\0');
    r.fill(layout::range(K::koThem.pos, layout::lastPos(K::koWer)), ' ');
    r.fill(K::konxtAnsp, ' ');
    return r;
}

// Used for reading and for writing, so both give an entry the same layout.
Record contactFrom(const std::string& chunk) { return entryOver(contactTemplate(), chunk, K::kFields); }

// "hh:mm"; a time text that is none stores no time.
std::string timeText(int32_t seconds) { return Left(util::Num2Time(seconds), 5); }
// PutKont takes the 0 as "no time" when it looks for used entries.
int32_t timeNumber(const std::string& text) {
    const int32_t t = util::Time2Num(text);
    return t == util::kInvalidTime ? 0 : t;
}

}  // namespace

// Every field accessor below comes through here. Contacts count from 1, so contact 1 is
// contacts_[0]; before GetKont or DimKont the table is empty and any number raises the error.
Record& ADRV3Cls::contact(int32_t i) {
    if (contacts_.empty() || i < 1 || i > kAnzKont) raiseSubscript("Kont");
    return contacts_[std::size_t(i - 1)];
}

// The other overload only checks and returns the reference, so nothing is changed through the
// cast.
const Record& ADRV3Cls::contact(int32_t i) const { return const_cast<ADRV3Cls*>(this)->contact(i); }

// All places are first set to the template, so entries behind the last stored contact are blank
// and can be filled by the setters. AnzKont is the number of blocks read.
void ADRV3Cls::GetKont(int16_t& AnzKont) {
    contacts_.assign(std::size_t(kAnzKont), contactTemplate());
    blocksK_.assign(std::size_t(kAnzKont) + 2, 0);
    blocksK_[1] = head(A::contactsHead);
    std::vector<std::string> chunks;
    AnzKont = readChain('K', ownerKey(), blocksK_, std::size_t(kAnzKont), chunks);
    for (int16_t i = 1; i <= AnzKont; ++i) contacts_[std::size_t(i - 1)] = contactFrom(chunks[std::size_t(i)]);
}

// Starts an empty table with no blocks to reuse, for contacts written without a GetKont.
void ADRV3Cls::DimKont() {
    contacts_.assign(std::size_t(kAnzKont), contactTemplate());
    blocksK_.assign(std::size_t(kAnzKont) + 2, 0);
}

// Writes the table up to its last used entry. Trailing empty entries are dropped, while empty ones
// in between are kept, so the numbering holds: with contacts 1 and 3 used, three blocks are
// written.
void ADRV3Cls::PutKont() {
    if (contacts_.empty()) raiseSubscript("PutKont");
    int16_t n = kAnzKont;
    for (; n >= 1; --n) {
        Record& k = contacts_[std::size_t(n - 1)];
        k.setText(K::koThem, Trim(k.text(K::koThem)));
        // A subject, a date or a time makes an entry used. Names, kinds, the state or a remark
        // alone do not, and such an entry at the end is not stored.
        if (!Trim(k.text(K::koThem)).empty() || k.int32(K::koDat.pos) > 0 || k.int32(K::koZeit.pos) > 0 ||
            k.int32(K::konxtD.pos) > 0 || k.int32(K::konxtZ.pos) >= 1)
            break;
    }
    std::vector<std::string> chunks(std::size_t(n) + 1);
    for (int16_t i = 1; i <= n; ++i) chunks[std::size_t(i)] = contactFrom(contacts_[std::size_t(i - 1)].bytes()).bytes();
    setHead(A::contactsHead, writeChain('K', ownerKey(), blocksK_, chunks, n));
}

// Valid from 0 to 8 for the names and 9 for the closing empty one; beyond that the error is
// raised.
std::string ADRV3Cls::KontaktArten(int16_t index) const {
    if (index < 0 || index >= int16_t(kontaktArten_.size())) raiseSubscript("KontaktArten");
    return kontaktArten_[std::size_t(index)];
}

// Same scheme with the states at 0 to 4 and the empty name at 5.
std::string ADRV3Cls::KontaktStatus(int16_t index) const {
    if (index < 0 || index >= int16_t(kontaktStatus_.size())) raiseSubscript("KontaktStatus");
    return kontaktStatus_[std::size_t(index)];
}

// The getters drop the blanks that pad a text field. The setters change the table in memory only;
// PutKont stores it.
std::string ADRV3Cls::koThem(int32_t i) const { return RTrim(contact(i).text(K::koThem)); }
void ADRV3Cls::setkoThem(int32_t i, const std::string& v) { contact(i).setText(K::koThem, v); }
std::string ADRV3Cls::koAnsp(int32_t i) const { return RTrim(contact(i).text(K::koAnsp)); }
void ADRV3Cls::setkoAnsp(int32_t i, const std::string& v) { contact(i).setText(K::koAnsp, v); }
std::string ADRV3Cls::koWer(int32_t i) const { return RTrim(contact(i).text(K::koWer)); }
void ADRV3Cls::setkoWer(int32_t i, const std::string& v) { contact(i).setText(K::koWer, v); }
std::string ADRV3Cls::konxtAnsp(int32_t i) const { return RTrim(contact(i).text(K::konxtAnsp)); }
void ADRV3Cls::setkonxtAnsp(int32_t i, const std::string& v) { contact(i).setText(K::konxtAnsp, v); }
// Dates are held as numbers and converted at each access; PutKont counts only values above 0 as a
// date.
std::string ADRV3Cls::koDat(int32_t i) const { return Dat_NumZuText(contact(i).int32(K::koDat.pos)); }
void ADRV3Cls::setkoDat(int32_t i, const std::string& v) { contact(i).setInt32(K::koDat.pos, Dat_TextZuNum(Variant(v))); }
std::string ADRV3Cls::konxtD(int32_t i) const { return Dat_NumZuText(contact(i).int32(K::konxtD.pos)); }
void ADRV3Cls::setkonxtD(int32_t i, const std::string& v) { contact(i).setInt32(K::konxtD.pos, Dat_TextZuNum(Variant(v))); }
// Seconds are stored but only hours and minutes shown: 45030 reads as "12:30".
std::string ADRV3Cls::koZeit(int32_t i) const { return timeText(contact(i).int32(K::koZeit.pos)); }
void ADRV3Cls::setkoZeit(int32_t i, const std::string& v) { contact(i).setInt32(K::koZeit.pos, timeNumber(v)); }
std::string ADRV3Cls::konxtZ(int32_t i) const { return timeText(contact(i).int32(K::konxtZ.pos)); }
void ADRV3Cls::setkonxtZ(int32_t i, const std::string& v) { contact(i).setInt32(K::konxtZ.pos, timeNumber(v)); }
int16_t ADRV3Cls::koArt(int32_t i) const { return contact(i).int16(K::koArt.pos); }
void ADRV3Cls::setkoArt(int32_t i, int16_t v) { contact(i).setInt16(K::koArt.pos, v); }
int16_t ADRV3Cls::konxtArt(int32_t i) const { return contact(i).int16(K::konxtArt.pos); }
void ADRV3Cls::setkonxtArt(int32_t i, int16_t v) { contact(i).setInt16(K::konxtArt.pos, v); }
int16_t ADRV3Cls::koStat(int32_t i) const { return contact(i).int16(K::koStat.pos); }
void ADRV3Cls::setkoStat(int32_t i, int16_t v) { contact(i).setInt16(K::koStat.pos, v); }

// First block of the contact's remark chain, the value to hand to KoAnmTxt.
int32_t ADRV3Cls::KozAnm(int32_t i) const { return contact(i).int32(K::KozAnm.pos); }
void ADRV3Cls::setKozAnm(int32_t i, int32_t v) { contact(i).setInt32(K::KozAnm.pos, v); }

// All contacts share the one list blocksk_, so read a contact's remark (Aktion 1) right before
// writing it (Aktion 2); otherwise the write would reuse the blocks of the remark read last. After
// a write KozAnm may have changed: the caller puts it back with setKozAnm and stores the contact
// with PutKont, or the contact does not lead to its new chain.
void ADRV3Cls::KoAnmTxt(int16_t Aktion, int32_t& KozAnm, std::string& Text) {
    longText('k', "KoAnmTxt", Aktion, blocksk_, KozAnm, Text);
}

}  // namespace bau
