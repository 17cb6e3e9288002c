// The project groups of the document field list: currency, VAT, price basis
// and the three project addresses; the header fields of groups 2 and 4 and
// the high group.

#include "base/format.h"
#include "documents/tx_fields.h"
#include "project/project_state.h"
#include "platform/utility/number_images.h"
#include "project/text_sets.h"

#include <array>

namespace bau {

namespace {

// A field read from a ".PLV" header record: a text of a length, or (len 0)
// an amount; `M` marks entries that take the combined mask as group.
struct TxKopfFeld {
    int16_t nr;
    int32_t bez, tag;
    int32_t satz;
    // `pos` counts from 1 within the record. With `len` 0 eight bytes are read from there.
    int16_t pos, len;
    bool M;
};

// Both ways go through the builder, so fields of the same record share one read.
std::string wertVon(TxFelderBau& b, const TxKopfFeld& k) {
    return k.len > 0 ? b.kopfText(k.satz, k.pos, k.len) : b.kopfBetrag(k.satz, k.pos);
}

// Entry 7 of each address is its country; captions end by row.
struct AdressZeile {
    const char* anfang;
    int32_t text;
    const char* ende;
    // Index 0 to 2 is the address, in the order of `kAdressArt`; `tag` below follows the same
    // order.
    std::array<int16_t, 3> nr;
    std::array<int32_t, 3> tag;
};
// The row order is the order of the texts in `TextSatz`, since row k is paired with text k. Field
// numbers are not consecutive: rows 6 and 7 continue at 538.
constexpr std::array<AdressZeile, 7> kAdressZeilen{{
    {" 1 (", 1005, " 1)", {503, 508, 528}, {24400, 24425, 24455}},
    {" 2 (", 1005, " 2)", {504, 509, 529}, {24405, 24430, 24460}},
    {" 3 (", 3535, ")", {505, 510, 530}, {24410, 24435, 24465}},
    {" 4 (", 3530, ")", {506, 511, 531}, {24415, 24440, 24470}},
    {" 5 (", 3540, ")", {507, 512, 532}, {24420, 24445, 24475}},
    {" 6 (", 1005, " 3)", {538, 539, 540}, {24421, 24446, 24476}},
    {" 7 (", 15165, ")", {541, 542, 543}, {24422, 24447, 24477}},
}};
// Captions of the three addresses, parallel to `kAdressArt`: a change of order in one needs the
// same change in the other and in the `nr` and `tag` columns.
constexpr std::array<int32_t, 3> kAdressBez{3710, 3715, 24450};
constexpr std::array<const char*, 3> kAdressArt{"A", "R", "B"};

// `LVKopfZaehler` supplies the two counters for the address kind, and these tell
// `PositionsFelderLesenSchreiben` which texts to fetch. Without a readable project neither is
// called.
TextSatz projektAdresse(const char* art) {
    TextSatz texte;
    if (!txProjektLesbar()) return texte;
    int32_t alt = 0, neu = 0;
    LVKopfZaehler(1, art, projektZustand().PLVKan, alt, neu);
    PositionsFelderLesenSchreiben(1, alt, neu, texte);
    return texte;
}

// Shared by group 4 and the high group. The `M` flag is not consulted for these rows; each caller
// passes its own group number.
constexpr std::array<TxKopfFeld, 5> kHoch{{
    {513, 11835, 24565, 8, 5, 20, false},
    {514, 11840, 24570, 8, 25, 20, false},
    {515, 16460, 24575, 8, 45, 50, false},
    {533, 24580, 24585, 9, 171, 12, false},
    {534, 24590, 24595, 9, 183, 12, false},
}};

}  // namespace

// Adds 25 entries: four general ones and three addresses of seven rows. They carry `M` as group,
// because this one block stands for whichever of the masks 2, 4 and high were requested.
void txGruppeProjekt(TxFelderBau& b, int32_t M) {
    std::array<TextSatz, 3> adressen;
    for (std::size_t a = 0; a < 3; ++a) adressen[a] = projektAdresse(kAdressArt[a]);
    const bool prj = txProjektLesbar();
    const ProjektWerte& w = projektZustand().werte;
    b.add(500, txText(16450), txText(24375), prj ? w.Waeh : "", M);
    b.add(527, txText(24380), txText(24385), "", M);
    b.add(518, txText(16475), txText(24390), prj ? Format(w.Mwst, "#,0.00") : "", M);
    b.add(502, txText(3445), txText(24395), prj ? w.PrBas : "", M);
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t k = 0; k < 7; ++k) {
            const AdressZeile& z = kAdressZeilen[k];
            // For the second address the first row gives field 508, with text 3715, then " 1 (",
            // text 1005 and " 1)" as its caption.
            const std::string bez = txText(kAdressBez[a]) + z.anfang + txText(z.text) + z.ende;
            const std::string& t = adressen[a][k];
            // The seventh text is a country code, shown as the country's name; the other six are
            // shown as stored.
            b.add(z.nr[a], bez, txText(z.tag[a]), k == 6 ? b.countryName(t) : t, M);
        }
}

// Adds 17 entries: seven from the table and ten singly. The amounts come from record 16.
void txGruppe2(TxFelderBau& b, int32_t M) {
    static const std::array<TxKopfFeld, 7> kVorne{{
        {1005, 3450, 24480, 2, 202, 10, false},
        {1003, 16515, 24485, 2, 182, 10, false},
        {516, 16465, 24490, 16, 208, 0, true},
        {517, 16470, 24495, 16, 224, 0, true},
        {501, 16455, 24500, 16, 232, 0, true},
        {1002, 16510, 24505, 16, 216, 0, false},
        {519, 11730, 24510, 16, 240, 0, true},
    }};
    // Entries flagged `M` carry the combined mask, the others plain 2.
    for (const TxKopfFeld& k : kVorne) b.add(k.nr, txText(k.bez), txText(k.tag), wertVon(b, k), k.M ? M : 2);
    b.add(525, txText(11735), txText(24515), b.kopfBetrag(16, 324), M);
    // The amount at 33 belongs to the kind at 41: kind "B" has none to show.
    std::string v1001;
    // The readability test is needed besides the kind: with no project `kopfText` gives an empty
    // text, which also differs from "B", and a number would be formatted out of nothing.
    if (txProjektLesbar() && b.kopfText(16, 41, 1) != "B")
        v1001 = Format(util::CVD(b.kopfText(16, 33, 8)), "#,0.00;;\\ \\");
    b.add(1001, txText(16505), txText(24520), v1001, 2);
    b.add(1004, txText(16520), "{PRJSTAND}", b.kopfText(2, 192, 10), 2);
    b.add(1006, txText(6520), "{DRUCKTITEL}", "", 2);
    b.add(1007, txText(26355), "{ABGABEDATUM}", b.kopfText(6, 33, 10), 2);
    b.add(1008, txText(26360), "{ABGABEZEIT}", b.kopfText(6, 43, 5), 2);
    b.add(1009, txText(18365), "{ABGABEORT}", b.kopfText(6, 48, 30), 2);
    b.add(1010, txText(26365), "{ERÖFFNUNGSDATUM}", b.kopfText(6, 78, 10), 2);
    b.add(1011, txText(26370), "{ERÖFFNUNGSZEIT}", b.kopfText(6, 88, 5), 2);
    b.add(1012, txText(18367), "{ERÖFFNUNGSORT}", b.kopfText(6, 93, 30), 2);
}

// Adds 19 entries: twelve amounts, the five of `kHoch` and two table fields. Field numbers 501,
// 516, 517, 519 and 525 also occur in group 2, but there they are read from record 16, here from
// record 8. A mask with both 2 and 4 therefore lists them twice, so a field number alone does not
// identify an entry.
void txGruppe4(TxFelderBau& b, int32_t M) {
    static const std::array<TxKopfFeld, 12> kBetraege{{
        {516, 16465, 24490, 8, 179, 0, true},
        {535, 16467, 24530, 9, 195, 0, true},
        {501, 16455, 24500, 8, 171, 0, true},
        {517, 16470, 24495, 8, 187, 0, true},
        {519, 11730, 24510, 8, 195, 0, true},
        {525, 11735, 24515, 8, 257, 0, true},
        {520, 16480, 24535, 8, 211, 0, false},
        {536, 16482, 24540, 9, 203, 0, false},
        {523, 16495, 24545, 8, 227, 0, false},
        {526, 11736, 24550, 8, 265, 0, false},
        {521, 16485, 24555, 8, 219, 0, false},
        {522, 16490, 24560, 8, 203, 0, false},
    }};
    for (const TxKopfFeld& k : kBetraege) b.add(k.nr, txText(k.bez), txText(k.tag), wertVon(b, k), k.M ? M : 4);
    // These entries take group 4 itself, not the combined mask.
    for (const TxKopfFeld& k : kHoch) b.add(k.nr, txText(k.bez), txText(k.tag), wertVon(b, k), 4);
    // The two table fields: their value is a table the controller builds
    // when the server asks for it.
    b.add(524, txText(16500), txText(24600), "", 4, 1);
    // The last argument sets `Aktualisierbar` to 1; the other entries of this group keep the
    // default 0.
    b.add(537, txText(16502), txText(24605), "", 4, 1);
}

// The same five fields as in group 4 under group -32768, the value of `kMaskeHoch`; a mask with 4
// and the high bits lists them under both.
void txGruppeHoch(TxFelderBau& b) {
    for (const TxKopfFeld& k : kHoch) b.add(k.nr, txText(k.bez), txText(k.tag), wertVon(b, k), -32768);
}

}  // namespace bau
