// Second-language texts, HKZ bits and the project's text sets.

#include "project/project_state.h"
#include "project/text_sets.h"

#include "base/strings.h"
#include "base/variant.h"
#include "core/record.h"
#include "platform/utility/bits.h"
#include "project/header_fields.h"
#include "layouts/position_layout.h"
#include "layouts/project_header_layout.h"
#include "project/text_store.h"
#include "records/chain_packers.h"

namespace bau {

namespace {

constexpr int16_t kFuellcode = 32;
constexpr char kTrenner = '|';

// The text-set heads: record 2 at 260/264/268, record 4 at those + 51.
int16_t kopfStelle(const std::string& satz) {
    // Positions are those of the old form in record 2; 0 means an unknown text set.
    if (satz == "A") return 260;
    if (satz == "R") return 264;
    if (satz == "B") return 268;
    return 0;
}
constexpr int16_t kNeueFormVersatz = 51;
constexpr int32_t kAlteFormSatz = layout::LVKopf::kProjektSatz;
constexpr int32_t kNeueFormSatz = layout::LVKopf::kKalkulationSatz;

// Old form: texts 1 to 3 in chunk 1, texts 4 and 5 in chunk 2, 30 each.
constexpr int kAlteBreite = 30;
constexpr int16_t kAlteChunks = 2;
// New form: text i in chunk i; the form version in chunk 1 at 115-116.
constexpr std::array<int, 7> kNeueBreiten{40, 40, 40, 40, 40, 48, 2};
constexpr int16_t kNeueChunks = 7;
constexpr Field kVersion{115, 2};
constexpr int16_t kFormVersion = 400;

// `text` counts from 0 and starts over with each chunk: index 4, the fifth text, lands at 31 in
// chunk 2.
Field alteStelle(std::size_t text) {
    return Field{int(text % 3) * kAlteBreite + 1, kAlteBreite};
}

// Element 0 stays empty because chunks count from 1. The sixth and seventh text have no place in
// this form and are left out.
std::vector<std::string> alteForm(const TextSatz& t) {
    std::vector<std::string> chunks(1);
    for (std::size_t c = 0; c < std::size_t(kAlteChunks); ++c) {
        Record chunk(std::size_t(kTextSatzChunk), ' ');
        for (std::size_t i = c * 3; i < c * 3 + 3 && i < 5; ++i) chunk.setText(alteStelle(i), t[i]);
        chunks.push_back(chunk.bytes());
    }
    return chunks;
}

std::vector<std::string> neueForm(const TextSatz& t) {
    std::vector<std::string> chunks(1);
    for (std::size_t i = 0; i < t.size(); ++i) {
        Record chunk(std::size_t(kTextSatzChunk), ' ');
        chunk.setText(Field{1, kNeueBreiten[i]}, t[i]);
        // The version sits behind the 40 characters of the first text, so the two do not overlap.
        // `formLesen` recognises the new form by it.
        if (i == 0) chunk.setInt16(kVersion.pos, kFormVersion);
        chunks.push_back(chunk.bytes());
    }
    return chunks;
}

// Reading the old chain first fills `bloecke` with its block numbers for the write that follows.
// `kopf` changes only when the write reports a valid head; otherwise the caller keeps the old one.
void formSchreiben(EigeneTextDatei& plt, int32_t& kopf, int16_t kapazitaet, std::vector<std::string> chunks) {
    std::vector<int32_t> bloecke(std::size_t(kapazitaet) + 2, 0);
    bloecke[1] = kopf;
    (void)plt.lesen("A", bloecke, kapazitaet);  // its blocks are used again
    if (kopfGilt(plt.schreiben("A", chunks, bloecke))) kopf = bloecke[1];
}

void formLesen(const std::vector<std::string>& chunks, TextSatz& t) {
    const std::string leer(std::size_t(kTextSatzChunk), ' ');
    auto chunk = [&](std::size_t i) { return Record(i < chunks.size() ? chunks[i] : leer); };
    const Record erster = chunk(1);
    // An old chunk is blank here, as its three texts end at 90. Two blanks read as a number would
    // give 8224 and pass for a new form, hence the explicit 0.
    const int16_t version = erster.text(kVersion) == "  " ? 0 : erster.int16(kVersion.pos);
    // The version in the data decides how the chunks are split, not the head they were reached
    // through. Missing chunks read as blanks and give empty texts.
    if (version > 399) {
        t[0] = RTrim(erster.text(Field{1, kNeueBreiten[0]}));
        for (std::size_t i = 1; i < t.size(); ++i) t[i] = RTrim(chunk(i + 1).text(Field{1, kNeueBreiten[i]}));
        return;
    }
    for (std::size_t i = 0; i < 5; ++i) t[i] = RTrim(chunk(i / 3 + 1).text(alteStelle(i)));
    t[5].clear();
    t[6].clear();
}

}  // namespace

// Mode 1 reads and splits the chain, mode 2 joins and writes it; other modes do nothing. The three
// texts are stored as one, parted by "|".
ChainResult ZTextFelder(int32_t modus, const std::string& Schluessel, const Kanal& kanal, int32_t& Anz,
                        std::vector<int32_t>& Bloecke, std::string& KurzText, std::string& Einheit,
                        std::string& LangText) {
    if (Bloecke.size() < 2) Bloecke.resize(2, 0);
    if (modus == 1) {
        std::string text;
        const ChainResult r =
            DB_FolgeText(1, kPLTTextChunk, "Z", Schluessel, kanal, Anz, Bloecke, text, kFuellcode);
        const std::size_t erster = text.find(kTrenner);
        // Without a separator the three output texts keep what the caller had in them; with only
        // one, just `KurzText` is set.
        if (Trim(text).empty() || erster == std::string::npos) return r;
        KurzText = text.substr(0, erster);
        const std::size_t zweiter = text.find(kTrenner, erster + 1);
        if (zweiter == std::string::npos) return r;
        Einheit = text.substr(erster + 1, zweiter - erster - 1);
        // Everything after the second separator belongs to `LangText`, which may therefore contain
        // "|" itself. In `KurzText` or `Einheit` it would shift the split on the next read.
        LangText = text.substr(zweiter + 1);
        return r;
    }
    if (modus != 2) return ChainResult::Complete;
    if (Trim(KurzText).empty() && Trim(Einheit).empty() && Trim(LangText).empty()) {
        // Three blank texts are not stored: the head becomes 0 and the text store is not called.
        Bloecke[1] = 0;
        return ChainResult::Complete;
    }
    std::string text = KurzText + kTrenner + Einheit + kTrenner + LangText;
    return DB_FolgeText(2, kPLTTextChunk, "Z", Schluessel, kanal, Anz, Bloecke, text, kFuellcode);
}

void HKZBits(int32_t modus, std::string& Bits, int16_t& Code) {
    using layout::LVSatz::kBitHKZHigh;
    using layout::LVSatz::kBitHKZLow;
    if (modus == 1) {
        const bool hoch = util::GetBit(Bits, kBitHKZHigh) != 0;
        const bool tief = util::GetBit(Bits, kBitHKZLow) != 0;
        // The code is not the plain binary value of the two bits: high alone is 1, both are 2, low
        // alone is 3.
        Code = hoch ? (tief ? 2 : 1) : (tief ? 3 : 0);
        return;
    }
    // A code outside 0 to 3 leaves the bits as they were.
    if (Code < 0 || Code > 3) return;
    util::SetBit(Bits, kBitHKZHigh, Code == 1 || Code == 2);
    util::SetBit(Bits, kBitHKZLow, Code == 2 || Code == 3);
}

// Mode 1 reads the heads of both forms and mode 2 writes them. An unknown text set returns early
// and leaves heads and file alone.
void LVKopfZaehler(int32_t modus, const std::string& Satz, const Kanal& kanal, int32_t& AlterKopf,
                   int32_t& NeuerKopf) {
    const int16_t stelle = kopfStelle(Satz);
    if (stelle == 0) return;
    const int16_t laenge = layout::LVKopf::kLength;
    const Field alt{stelle, 4};
    const Field neu{stelle + kNeueFormVersatz, 4};
    if (modus == 1) {
        AlterKopf = feldLong(kanal, kAlteFormSatz, laenge, alt);
        NeuerKopf = feldLong(kanal, kNeueFormSatz, laenge, neu);
    } else if (modus == 2) {
        (void)feldSchreiben(kanal, kAlteFormSatz, laenge, alt, Variant(AlterKopf));
        (void)feldSchreiben(kanal, kNeueFormSatz, laenge, neu, Variant(NeuerKopf));
    }
}

void PositionsFelderLesenSchreiben(int32_t modus, int32_t& AlterKopf, int32_t& NeuerKopf, TextSatz& Texte) {
    EigeneTextDatei plt;
    if (modus == 1) {
        // The old form is read only when it alone exists: heads 12 and 0 take the old chain, 12
        // and 30 the new one. With neither, the new form is read from head 0.
        const bool neu = NeuerKopf != 0 || AlterKopf < 1;
        std::vector<int32_t> bloecke{0, neu ? NeuerKopf : AlterKopf};
        formLesen(plt.lesen("A", bloecke, neu ? kNeueChunks : kAlteChunks), Texte);
        return;
    }
    if (modus != 2) return;
    // Both forms are written so that they hold the same texts. Either head may change, and the
    // caller has to store them, for instance through `LVKopfZaehler` in mode 2.
    formSchreiben(plt, AlterKopf, kAlteChunks, alteForm(Texte));
    formSchreiben(plt, NeuerKopf, kNeueChunks, neueForm(Texte));
}

}  // namespace bau
