// The field properties of the address engine's current record and its
// remark: each field as the record holds it, with the trim rule of its
// property on the way out and the width of its field on the way in.

#include "addresses/adr_engine.h"

#include "layouts/address_layout.h"
#include "addresses/engine_support.h"
#include "base/date_text.h"
#include "base/strings.h"

namespace bau {

namespace {
namespace A = layout::ADRV3Satz;
}  // namespace

// Texts returned without trailing blanks.
std::string ADRV3Cls::KdNr() const { return RTrim(text(A::KdNr)); }
// Setters like this one change only the record in memory; the master gets the new value when the
// record is written.
void ADRV3Cls::setKdNr(const std::string& v) { setText(A::KdNr, v); }
// RTrim cuts the right end only. Leading blanks come back as stored, while trailing blanks given
// to the setter are lost on the way out.
std::string ADRV3Cls::Anr() const { return RTrim(text(A::Anr)); }
void ADRV3Cls::setAnr(const std::string& v) { setText(A::Anr, v); }
std::string ADRV3Cls::Nam1() const { return RTrim(text(A::Nam1)); }
void ADRV3Cls::setNam1(const std::string& v) { setText(A::Nam1, v); }
std::string ADRV3Cls::Nam2() const { return RTrim(text(A::Nam2)); }
void ADRV3Cls::setNam2(const std::string& v) { setText(A::Nam2, v); }
std::string ADRV3Cls::Nam3() const { return RTrim(text(A::Nam3)); }
void ADRV3Cls::setNam3(const std::string& v) { setText(A::Nam3, v); }
std::string ADRV3Cls::Str() const { return RTrim(text(A::Str)); }
void ADRV3Cls::setStr(const std::string& v) { setText(A::Str, v); }
std::string ADRV3Cls::pf() const { return RTrim(text(A::pf)); }
void ADRV3Cls::setpf(const std::string& v) { setText(A::pf, v); }
std::string ADRV3Cls::PLZ() const { return RTrim(text(A::PLZ)); }
void ADRV3Cls::setPLZ(const std::string& v) { setText(A::PLZ, v); }
std::string ADRV3Cls::Ort() const { return RTrim(text(A::Ort)); }
void ADRV3Cls::setOrt(const std::string& v) { setText(A::Ort, v); }
std::string ADRV3Cls::Tel1() const { return RTrim(text(A::Tel1)); }
void ADRV3Cls::setTel1(const std::string& v) { setText(A::Tel1, v); }
std::string ADRV3Cls::Tel2() const { return RTrim(text(A::Tel2)); }
void ADRV3Cls::setTel2(const std::string& v) { setText(A::Tel2, v); }
std::string ADRV3Cls::Fax() const { return RTrim(text(A::Fax)); }
void ADRV3Cls::setFax(const std::string& v) { setText(A::Fax, v); }
std::string ADRV3Cls::Email() const { return RTrim(text(A::Email)); }
void ADRV3Cls::setEmail(const std::string& v) { setText(A::Email, v); }
std::string ADRV3Cls::www() const { return RTrim(text(A::www)); }
void ADRV3Cls::setwww(const std::string& v) { setText(A::www, v); }
std::string ADRV3Cls::Herold() const { return RTrim(text(A::Herold)); }
void ADRV3Cls::setHerold(const std::string& v) { setText(A::Herold, v); }
std::string ADRV3Cls::KSV() const { return RTrim(text(A::KSV)); }
void ADRV3Cls::setKSV(const std::string& v) { setText(A::KSV, v); }
std::string ADRV3Cls::FBNr() const { return RTrim(text(A::FBNr)); }
void ADRV3Cls::setFBNr(const std::string& v) { setText(A::FBNr, v); }
std::string ADRV3Cls::LiefNr() const { return RTrim(text(A::LiefNr)); }
void ADRV3Cls::setLiefNr(const std::string& v) { setText(A::LiefNr, v); }
std::string ADRV3Cls::MtgNr() const { return RTrim(text(A::MtgNr)); }
void ADRV3Cls::setMtgNr(const std::string& v) { setText(A::MtgNr, v); }
std::string ADRV3Cls::KoStNr() const { return RTrim(text(A::KoStNr)); }
void ADRV3Cls::setKoStNr(const std::string& v) { setText(A::KoStNr, v); }
// Kenn_PLZ reads this same field for its prefix, so a change here shows there at once.
std::string ADRV3Cls::LndKen() const { return RTrim(text(A::LndKen)); }
void ADRV3Cls::setLndKen(const std::string& v) { setText(A::LndKen, v); }

// Texts returned at their full width, trailing blanks included.
std::string ADRV3Cls::ZA() const { return text(A::ZA); }
// A field of blanks comes back as blanks, not as an empty text; a caller that tests for empty
// trims first.
void ADRV3Cls::setZA(const std::string& v) { setText(A::ZA, v); }
std::string ADRV3Cls::KuKa() const { return text(A::KuKa); }
void ADRV3Cls::setKuKa(const std::string& v) { setText(A::KuKa, v); }
std::string ADRV3Cls::ReMatch() const { return text(A::ReMatch); }
void ADRV3Cls::setReMatch(const std::string& v) { setText(A::ReMatch, v); }
std::string ADRV3Cls::BaNa() const { return text(A::BaNa); }
void ADRV3Cls::setBaNa(const std::string& v) { setText(A::BaNa, v); }
std::string ADRV3Cls::Blz() const { return text(A::Blz); }
void ADRV3Cls::setBlz(const std::string& v) { setText(A::Blz, v); }
std::string ADRV3Cls::Ktn() const { return text(A::Ktn); }
void ADRV3Cls::setKtn(const std::string& v) { setText(A::Ktn, v); }

// Numbers as stored.
int16_t ADRV3Cls::Bon() const { return satz_.int16(A::Bon.pos); }
// Numbers are stored by position alone, and the accessor decides the size: 2 bytes for int16, 4
// for int32, 8 for dbl. Getter and setter must use the one that fits the layout, or they take in
// bytes of the neighbouring field. No range is checked.
void ADRV3Cls::setBon(int16_t v) { satz_.setInt16(A::Bon.pos, v); }
int16_t ADRV3Cls::QKen() const { return satz_.int16(A::QKen.pos); }
void ADRV3Cls::setQKen(int16_t v) { satz_.setInt16(A::QKen.pos, v); }
int16_t ADRV3Cls::PrFl() const { return satz_.int16(A::PrFl.pos); }
void ADRV3Cls::setPrFl(int16_t v) { satz_.setInt16(A::PrFl.pos, v); }
int16_t ADRV3Cls::s1t() const { return satz_.int16(A::s1t.pos); }
void ADRV3Cls::sets1t(int16_t v) { satz_.setInt16(A::s1t.pos, v); }
int16_t ADRV3Cls::s2t() const { return satz_.int16(A::s2t.pos); }
void ADRV3Cls::sets2t(int16_t v) { satz_.setInt16(A::s2t.pos, v); }
int16_t ADRV3Cls::s3t() const { return satz_.int16(A::s3t.pos); }
void ADRV3Cls::sets3t(int16_t v) { satz_.setInt16(A::s3t.pos, v); }
int16_t ADRV3Cls::AdrArt() const { return satz_.int16(A::AdrArt.pos); }
void ADRV3Cls::setAdrArt(int16_t v) { satz_.setInt16(A::AdrArt.pos, v); }
int16_t ADRV3Cls::ExpOutL() const { return satz_.int16(A::ExpOutL.pos); }
void ADRV3Cls::setExpOutL(int16_t v) { satz_.setInt16(A::ExpOutL.pos, v); }
int16_t ADRV3Cls::ImpOutL() const { return satz_.int16(A::ImpOutL.pos); }
void ADRV3Cls::setImpOutL(int16_t v) { satz_.setInt16(A::ImpOutL.pos, v); }
double ADRV3Cls::s1p() const { return satz_.dbl(A::s1p.pos); }
void ADRV3Cls::sets1p(double v) { satz_.setDbl(A::s1p.pos, v); }
double ADRV3Cls::s2p() const { return satz_.dbl(A::s2p.pos); }
void ADRV3Cls::sets2p(double v) { satz_.setDbl(A::s2p.pos, v); }
double ADRV3Cls::s3p() const { return satz_.dbl(A::s3p.pos); }
void ADRV3Cls::sets3p(double v) { satz_.setDbl(A::s3p.pos, v); }
int32_t ADRV3Cls::FGr() const { return satz_.int32(A::FGr.pos); }
void ADRV3Cls::setFGr(int32_t v) { satz_.setInt32(A::FGr.pos, v); }
// Block number that heads the remark's chain. It has no public setter, because it must change
// together with the chain; setAnmTxt does both.
int32_t ADRV3Cls::zAnm() const { return head(A::zAnm); }

// Trimmed, so a code shorter than its field is not the 10-character form that wAdrBez compares:
// "MEIER" from here has 5 characters and finds nothing there.
std::string ADRV3Cls::Nr() const { return RTrim(text(A::Nr)); }
// Stored as given: keeping the master's order is the caller's affair.
void ADRV3Cls::setNr(const std::string& v) { setText(A::Nr, v); }

// The UID number lies in two fields: characters 1-12 and 13-16.
std::string ADRV3Cls::UIDNr() const { return RTrim(text(A::UIDNr)) + RTrim(text(A::UIDNrTail)); }
// Both fields are set on each call, so the tail of an earlier, longer number does not stay behind
// a shorter one. "DE123456789012" is split into "DE1234567890" and "12".
void ADRV3Cls::setUIDNr(const std::string& v) {
    setText(A::UIDNr, Left(v, A::UIDNr.width));
    // Mid counts from 1, so width + 1 = 13 is the first character the first field did not take.
    setText(A::UIDNrTail, Mid(v, A::UIDNr.width + 1));
}

// Postal code with the country code in front: "A" and "1010" give "A-1010"; without a country code
// the result is "1010" alone.
std::string ADRV3Cls::Kenn_PLZ() const {
    const std::string land = RTrim(text(A::LndKen));
    if (Trim(land).empty()) return RTrim(text(A::PLZ));
    return land + "-" + RTrim(text(A::PLZ));
}

// The date lies in the record as a 4-byte number and is turned into text on each read.
std::string ADRV3Cls::KdSeit() const { return Dat_NumZuText(satz_.int32(A::KdSeit.pos)); }
void ADRV3Cls::setKdSeit(const std::string& v) { satz_.setInt32(A::KdSeit.pos, Dat_TextZuNum(Variant(v))); }
// Takes the number unconverted. It must be counted as Dat_TextZuNum counts, since KdSeit turns it
// back with Dat_NumZuText.
void ADRV3Cls::setKdSeitAsLong(int32_t v) { satz_.setInt32(A::KdSeit.pos, v); }

// Cut at both ends, unlike the texts above, so leading blanks in the flag do not count either.
std::string ADRV3Cls::LockFlg() const { return Trim(text(A::LockFlg)); }
void ADRV3Cls::setLockFlg(const std::string& v) { setText(A::LockFlg, v); }

int16_t ADRV3Cls::Zuo(int32_t i) const {
    // Slots run from 1 to 10. The position is worked out from i, so 0 or 11 would address bytes
    // outside the group; error 9 is raised instead.
    if (i < 1 || i > 10) raiseSubscript("Zuo");
    return satz_.int16(A::Zuo(i).pos);
}
void ADRV3Cls::setZuo(int32_t i, int16_t v) {
    // Checked before the write, so a wrong index leaves the record as it was.
    if (i < 1 || i > 10) raiseSubscript("Zuo");
    satz_.setInt16(A::Zuo(i).pos, v);
}

// All zeros means no known blocks: the next setAnmTxt then appends new ones instead of writing
// over the stored chain. Element 0 is unused; the head belongs in element 1.
void ADRV3Cls::DimAnmTxtPtr() { blocksT_.assign(1002, 0); }

// Not const, because reading also renews blocksT_, the list setAnmTxt writes over. Read the remark
// of the current address before replacing it, so that the list belongs to this chain.
std::string ADRV3Cls::AnmTxt() {
    // longText takes the head by reference. On a read this copy is dropped and the record stays
    // unchanged.
    int32_t h = head(A::zAnm);
    std::string text;
    longText('T', "AnmTxt", 1, blocksT_, h, text);
    return text;
}

void ADRV3Cls::setAnmTxt(const std::string& text) {
    int32_t h = head(A::zAnm);
    // longText needs a text it may change, and the caller's is const.
    std::string work = text;
    longText('T', "AnmTxt", 2, blocksT_, h, work);
    // Stored after the chain is written, so an error raised in longText leaves the old head in
    // place. The head may be a new block, so the record itself must still be written for the
    // master to point to it.
    setHead(A::zAnm, h);
}

}  // namespace bau
