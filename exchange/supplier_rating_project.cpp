// The ratings of the open project: chain "l" of ".PLT", three 117-character
// entries per rating, each rating's text a chain " " of ".PLT", the head of
// chain "l" at bytes 123-126 of ".PLV" record 6.

#include "exchange/supplier_rating.h"

#include "addresses/engine_support.h"
#include "base/variant.h"
#include "core/automation_error.h"
#include "layouts/rating_layout.h"
#include "project/project_state.h"
#include "records/chain_packers.h"
#include "records/field_access.h"
#include "records/follow_chain.h"

#include <cmath>

namespace bau {

namespace {

namespace B = layout::LiefBeurtSatz;
namespace E = layout::LiefBeurtEintrag;

constexpr int16_t kChunk = E::kLength;
constexpr int16_t kTextFill = 32;
constexpr int16_t kPLVLength = 384;
// Chain "l": three entries for each of 50 ratings; the list holds the 0
// after the last block too.
constexpr std::size_t kEntries = std::size_t(E::kEntriesPerRating) * E::kRatings;
// A rating's text: at most 999 pieces.
constexpr std::size_t kTextListSize = 1001;

// The three entries' templates: blanks over the texts, NULs elsewhere.
std::string firstTemplate() { return std::string(98, ' ') + std::string(19, '\0'); }
std::string secondTemplate() {
    return std::string(96, ' ') + std::string(4, '\0') + std::string(6, ' ') + std::string(11, '\0');
}
std::string thirdTemplate() { return std::string(6, ' ') + std::string(111, '\0'); }

// A stored entry, NUL-padded when the chain gave a short or no chunk.
Record entryBytes(const std::vector<std::string>& chunks, int16_t n, int k) {
    std::string c = k <= n && std::size_t(k) < chunks.size() ? chunks[std::size_t(k)] : std::string();
    c.resize(kChunk, '\0');
    return Record(std::move(c));
}

void copyField(const Record& from, Field f, Record& to, Field g) { to.setText(g, from.text(f)); }

}  // namespace

void SupplierRatings::OpenLiefBeuProj() {
    std::string plv = AktPrjPfad() + ".PLV", plt = AktPrjPfad() + ".PLT";
    DB_Open(plv, access::kRecordsShared, plv_, plvAnz_, plvWasOpen_);
    DB_Open(plt, access::kBytesShared, plt_, pltAnz_, pltWasOpen_);
}

void SupplierRatings::CloseLiefBeuProj() {
    DB_Close(plv_, plvWasOpen_);
    DB_Close(plt_, pltWasOpen_);
    plv_ = plt_ = Kanal{};
    plvWasOpen_ = pltWasOpen_ = false;
}

void SupplierRatings::loadRating(int16_t i, const std::vector<std::string>& chunks, int16_t n) {
    const Record a = entryBytes(chunks, n, 3 * i - 2), b = entryBytes(chunks, n, 3 * i - 1),
                 c = entryBytes(chunks, n, 3 * i);
    Record& r = table_[std::size_t(i)];
    r = Record(std::size_t(B::kLength), '\0');
    copyField(a, E::Erster::AdrMatch, r, B::AdrMatch);
    copyField(a, E::Erster::Baust, r, B::Baust);
    copyField(a, E::Erster::Gew, r, B::Gew);
    copyField(a, E::Erster::SubBL, r, B::SubBL);
    copyField(b, E::Zweiter::SubPol, r, B::SubPol);
    copyField(b, E::Zweiter::EigBL, r, B::EigBL);
    copyField(b, E::Zweiter::EigOBL, r, B::EigOBL);
    copyField(b, E::Zweiter::eUser, r, B::eUser);
    r.setInt32(B::Edat.pos, b.int32(E::Zweiter::Edat.pos));
    copyField(b, E::Zweiter::uUser, r, B::uUser);
    r.setInt32(B::uDat.pos, b.int32(E::Zweiter::uDat.pos));
    copyField(c, E::Dritter::LstEdtUser, r, B::LstEdtUser);
    r.setInt32(B::LstEdtDat.pos, c.int32(E::Dritter::LstEdtDat.pos));
    for (int k = 1; k <= kAnzNoten; ++k) r.setInt16(B::Note(k).pos, c.int16(E::Dritter::Note(k).pos));
    r.setInt16(B::GesNote.pos, c.int16(E::Dritter::GesNote.pos));
    const int32_t head = c.int32(E::Dritter::textHead.pos);
    r.setInt32(B::textHead.pos, head);

    std::vector<int32_t>& blocks = textBlocks_[std::size_t(i)];
    blocks.assign(kTextListSize, 0);
    blocks[1] = head;
    std::string text;
    if (head > 1)
        (void)DB_FolgeText(folgemodus::kLesen, kChunk, " ", "", plt_, pltAnz_, blocks, text, kTextFill);
    texts_[std::size_t(i)] = std::move(text);
}

void SupplierRatings::GetLiefBeuProj() {
    for (std::vector<int32_t>& b : textBlocks_) b.clear();
    blocksL_.assign(kEntries + 2, 0);
    const Variant kopf = DB_GetFeldBinaer(plv_, E::kPLVSatz, kPLVLength, int16_t(E::kopf.pos), int16_t(E::kopf.width));
    std::string bytes = kopf.isEmpty() ? std::string() : kopf.toString();
    bytes.resize(4, '\0');
    blocksL_[1] = Record(bytes).int32(1);

    // A chain announcing more than 150 entries is damage like any other:
    // the reader stops at the table's capacity and reports it.
    std::vector<std::string> chunks(kEntries + 1);
    int16_t n = 0;
    if (blocksL_[1] > 1) {
        std::string unused;
        (void)DB_Folgedaten(folgemodus::kLesen, unused, kChunk, "l", "", plt_, pltAnz_, chunks, blocksL_, n);
    }
    n = std::min<int16_t>(n, int16_t(kEntries));
    anz_ = int16_t(std::lround(double(n) / E::kEntriesPerRating));
    for (int16_t i = 1; i <= anz_; ++i) loadRating(i, chunks, n);
    loaded_ = true;
    loadedPlv_ = plv_;
    loadedPlt_ = plt_;
}

std::array<std::string, 3> SupplierRatings::ratingEntries(int16_t i) const {
    const Record& r = table_[std::size_t(i)];
    Record a(firstTemplate()), b(secondTemplate()), c(thirdTemplate());
    copyField(r, B::AdrMatch, a, E::Erster::AdrMatch);
    copyField(r, B::Baust, a, E::Erster::Baust);
    copyField(r, B::Gew, a, E::Erster::Gew);
    copyField(r, B::SubBL, a, E::Erster::SubBL);
    copyField(r, B::SubPol, b, E::Zweiter::SubPol);
    copyField(r, B::EigBL, b, E::Zweiter::EigBL);
    copyField(r, B::EigOBL, b, E::Zweiter::EigOBL);
    copyField(r, B::eUser, b, E::Zweiter::eUser);
    b.setInt32(E::Zweiter::Edat.pos, r.int32(B::Edat.pos));
    copyField(r, B::uUser, b, E::Zweiter::uUser);
    b.setInt32(E::Zweiter::uDat.pos, r.int32(B::uDat.pos));
    for (int k = 1; k <= kAnzNoten; ++k) c.setInt16(E::Dritter::Note(k).pos, r.int16(B::Note(k).pos));
    c.setInt16(E::Dritter::GesNote.pos, r.int16(B::GesNote.pos));
    c.setInt32(E::Dritter::textHead.pos, r.int32(B::textHead.pos));
    copyField(r, B::LstEdtUser, c, E::Dritter::LstEdtUser);
    c.setInt32(E::Dritter::LstEdtDat.pos, r.int32(B::LstEdtDat.pos));
    return {a.bytes(), b.bytes(), c.bytes()};
}

void SupplierRatings::PutLiefBeuProj() {
    // Everything that refuses the write is checked before the first byte.
    if (!loaded_ || anz_ < 0 || anz_ > kAnzBeurteilungen) raiseSubscript("PutLiefBeuProj");
    if (loadedPlv_ != plv_ || loadedPlt_ != plt_ || plv_.nr < 1 || plt_.nr < 1 || !channelFile(plv_) ||
        !channelFile(plt_))
        throw AutomationError(err::kSubscript, "ADRV3Cls:PutLiefBeuProj",
                              "Die Beurteilungen wurden nicht aus den offenen Projektdateien gelesen.");

    std::vector<std::string> chunks(std::size_t(3 * anz_) + 1);
    for (int16_t i = 1; i <= anz_; ++i) {
        std::vector<int32_t>& blocks = textBlocks_[std::size_t(i)];
        if (blocks.empty()) blocks.assign(kTextListSize, 0);
        std::string text = texts_[std::size_t(i)];
        // A text too long for its chain is not written and keeps the old
        // head, so the stored text stays reachable.
        (void)DB_FolgeText(folgemodus::kSchreiben, kChunk, " ", "", plt_, pltAnz_, blocks, text, kTextFill);
        table_[std::size_t(i)].setInt32(B::textHead.pos, blocks[1]);
        const std::array<std::string, 3> e = ratingEntries(i);
        for (int k = 0; k < 3; ++k) chunks[std::size_t(3 * i - 2 + k)] = e[std::size_t(k)];
    }

    int32_t head = 0;
    if (anz_ > 0) {
        int16_t n = int16_t(3 * anz_);
        if (blocksL_.size() < std::size_t(n) + 2) blocksL_.resize(std::size_t(n) + 2, 0);
        std::string unused;
        const ChainResult written =
            DB_Folgedaten(folgemodus::kSchreiben, unused, kChunk, "l", "", plt_, pltAnz_, chunks, blocksL_, n);
        // A chain written only in part keeps the old head.
        if (written == ChainResult::Abandoned) return;
        head = blocksL_[1];
    }
    (void)DB_WriteByte(plv_, E::kPLVSatz, kPLVLength, int16_t(E::kopf.pos), int16_t(E::kopf.width),
                       Variant(Long(head)));
}

}  // namespace bau
