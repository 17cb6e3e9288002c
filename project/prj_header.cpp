// The header members of PRJ: properties over the project values, the five
// project texts, SetEPText, SetZS and DBPut.

#include "project/prj.h"

#include "base/error_object.h"
#include "base/text_helpers.h"
#include "core/status.h"
#include "project/header_fields.h"
#include "layouts/project_header_layout.h"
#include "project/project_state.h"
#include "project/second_currency.h"
#include "records/chain_packers.h"

namespace bau {

namespace {

namespace P = layout::LVKopfProjekt;
namespace K = layout::LVKopfKalkulation;
namespace Z = layout::ZuschlagEintrag;
// Reads and writes of header fields below pass this length together with a record number,
// whichever of the two header records is meant.
constexpr int16_t kLaenge = layout::LVKopf::kLength;
// Two header records are used here: this one holds the project's own fields and the heads of the
// five texts, the next one the head of the surcharge chain.
constexpr int32_t kProjekt = layout::LVKopf::kProjektSatz;
constexpr int32_t kKalkulation = layout::LVKopf::kKalkulationSatz;
constexpr int16_t kTextKapazitaet = 1000;
constexpr int16_t kFuellcode = 32;

// Ties a chain's kind letter to the header field that stores its first block number.
struct TextKette {
    const char* art;
    Field kopf;
};
// The order must follow ProjektText, whose value is the index here and in texte_ and textGesetzt_.
// ProjektText::Bieter is 2 and so finds "B" with TxtBieterHead; a swapped row would store one text
// under another's head.
constexpr std::array<TextKette, 5> kTexte{{{"P", P::TxtPlanerHead},
                                           {"H", P::TxtBauherrHead},
                                           {"B", P::TxtBieterHead},
                                           {"J", P::TxtProjektHead},
                                           {"1", P::TxtK1Head}}};

// Reading and writing pass this same key for all five texts, so the kind letter and the head field
// are what tell them apart.
const std::string kTextSchluessel(14, ' ');

// Returns a reference, so the setters change the shared values in place.
ProjektWerte& werte() { return projektZustand().werte; }

// Both bounds are valid values. On false the error is already reported, so a caller just returns
// its default and changes nothing.
bool indexGueltig(int16_t index, int16_t von, int16_t bis, const char* quelle) {
    if (index >= von && index <= bis) return true;
    FehlerMelden(err::kSubscript, quelle, "");
    return false;
}

// A block list with room for the text chain's capacity; element 1 the head.
std::vector<int32_t> textBloecke(int32_t kopf) {
    // With a capacity of 1000 the list has 1002 elements, 0 to 1001, all 0 but the head. A head of
    // 0 makes a list that names no stored block, which is how texteSchreiben starts.
    std::vector<int32_t> bloecke(std::size_t(kTextKapazitaet) + 2, 0);
    bloecke[1] = kopf;
    return bloecke;
}

// The second currency as the header holds it now.
struct ZweitWaehrung {
    std::string formel;
    double faktor = 1;
    std::string code;
};
// Nothing is cached: each of the three second-currency getters asks again, so a changed header
// shows at the next get.
ZweitWaehrung zweitWaehrung() {
    ZweitWaehrung z;
    G_ZweitWaehrungFaktor(z.formel, z.faktor, z.code);
    return z;
}

// A field of the surcharge or equipment-factor table by index 0 to 99.
template <class T, class Table, class Get>
T tabellenFeld(int16_t index, const char* quelle, const Table& tabelle, Get get) {
    // The check has to come before the element access. A refused index gives T{}: 0 for a number,
    // an empty string for a text.
    if (!indexGueltig(index, 0, 99, quelle)) return T{};
    return get(tabelle[std::size_t(index)]);
}

}  // namespace

std::string PRJ::Nr() const { return werte().Nr; }
// The setters come in two steps, the value and then its mark. DBPut skips a field without a mark,
// so a setter that forgot aendern would change memory but never reach the file.
void PRJ::setNr(const std::string& v) {
    werte().Nr = v;
    werte().aendern(KopfFeld::Nr);
}
std::string PRJ::Bez1() const { return werte().Bez1; }
void PRJ::setBez1(const std::string& v) {
    werte().Bez1 = v;
    werte().aendern(KopfFeld::Bez1);
}
std::string PRJ::Bez2() const { return werte().Bez2; }
void PRJ::setBez2(const std::string& v) {
    werte().Bez2 = v;
    werte().aendern(KopfFeld::Bez2);
}
std::string PRJ::Gew() const { return werte().Gew; }
void PRJ::setGew(const std::string& v) {
    werte().Gew = v;
    werte().aendern(KopfFeld::Gew);
}
std::string PRJ::Waeh() const { return werte().Waeh; }
void PRJ::setWaeh(const std::string& v) {
    werte().Waeh = v;
    werte().aendern(KopfFeld::Waeh);
}
std::string PRJ::PrBas() const { return werte().PrBas; }
void PRJ::setPrBas(const std::string& v) {
    werte().PrBas = v;
    werte().aendern(KopfFeld::PrBas);
}
double PRJ::Mwst() const { return werte().Mwst; }
void PRJ::setMwst(double v) {
    werte().Mwst = v;
    werte().aendern(KopfFeld::Mwst);
}
int16_t PRJ::PaCounter() const { return werte().PaCounter; }
std::string PRJ::Ladelohn() const { return werte().Ladelohn; }

// Index 1 to 4 is used as the element number unshifted; SetEPText and DBPut count the same way,
// and element 0 stays out of use here.
std::string PRJ::EPText(int16_t Index) const {
    if (!indexGueltig(Index, 1, 4, "PRJ:EPText")) return {};
    return werte().EPText[std::size_t(Index)];
}

std::string PRJ::Preislisten(int16_t Index) const {
    if (!indexGueltig(Index, 1, 2, "PRJ:Preislisten")) return {};
    return werte().Preislisten[std::size_t(Index)];
}

// The bau:: prefix is needed here and in the setter: inside the class the bare name means the
// member itself, which would call itself without end.
int16_t PRJ::WaehRu() const { return bau::WaehRu(); }

void PRJ::setWaehRu(int16_t v) {
    // A stored 3 loads, but a client sets 0 to 2 only.
    if (!indexGueltig(v, 0, 2, "PRJ:WaehRu")) return;
    bau::setWaehRu(v);
    werte().aendern(KopfFeld::WaehRu);
}

int16_t PRJ::LvMgRu() const { return werte().LvMgRu; }

void PRJ::setLvMgRu(int16_t v) {
    // Only 2 and 3 pass; for any other number the value and its mark stay as they were.
    if (!indexGueltig(v, 2, 3, "PRJ:LvMgRu")) return;
    werte().LvMgRu = v;
    werte().aendern(KopfFeld::LvMgRu);
}

// Turns the stored digit into a display name, and anything but "0" to "3" into an empty string.
// The setter takes the number, not this name.
std::string PRJ::LVKenn() const {
    const std::string& k = werte().LVKenn;
    if (k == "0") return "Leistungsbuch";
    if (k == "1") return "Standardform";
    if (k == "2") return "Frei Form";
    if (k == "3") return "Umnummerierte Standardform";
    return {};
}

void PRJ::setLVKenn(const Variant& v) {
    const int16_t n = v.toInteger();
    // An unknown number is no error but becomes "2": 7 or -1 is stored as "2" and reads back as
    // "Frei Form".
    werte().LVKenn = (n == 0 || n == 1 || n == 3) ? std::to_string(n) : "2";
    werte().aendern(KopfFeld::LVKenn);
}

std::string PRJ::ZweitWaehrungUmr_Formel() const { return zweitWaehrung().formel; }

double PRJ::ZWaehrungUmr_Faktor() const { return zweitWaehrung().faktor; }

std::string PRJ::ZWaehrungUmr_Weahr() const { return zweitWaehrung().code; }

double PRJ::ZS_Wert(int16_t Index) const {
    return tabellenFeld<double>(Index, "PRJ:ZS_Wert", werte().ZuschlagTabelle, [](const Zuschlag& z) { return z.ZS_Wert; });
}
std::string PRJ::ZS_Bez(int16_t Index) const {
    return tabellenFeld<std::string>(Index, "PRJ:ZS_Bez", werte().ZuschlagTabelle,
                                     [](const Zuschlag& z) { return z.ZS_Bez; });
}
std::string PRJ::GF_Art(int16_t Index) const {
    return tabellenFeld<std::string>(Index, "PRJ:GF_Art", werte().GeraeteFaktorTabelle,
                                     [](const GeraeteFaktor& g) { return g.GF_Art; });
}
std::string PRJ::GF_Bez(int16_t Index) const {
    return tabellenFeld<std::string>(Index, "PRJ:GF_Bez", werte().GeraeteFaktorTabelle,
                                     [](const GeraeteFaktor& g) { return g.GF_Bez; });
}
double PRJ::GF_AuV(int16_t Index) const {
    return tabellenFeld<double>(Index, "PRJ:GF_AuV", werte().GeraeteFaktorTabelle,
                                [](const GeraeteFaktor& g) { return g.GF_AuV; });
}
double PRJ::GF_RepLohn(int16_t Index) const {
    return tabellenFeld<double>(Index, "PRJ:GF_RepLohn", werte().GeraeteFaktorTabelle,
                                [](const GeraeteFaktor& g) { return g.GF_RepLohn; });
}
double PRJ::GF_RepMat(int16_t Index) const {
    return tabellenFeld<double>(Index, "PRJ:GF_RepMat", werte().GeraeteFaktorTabelle,
                                [](const GeraeteFaktor& g) { return g.GF_RepMat; });
}
double PRJ::GF_VorHr(int16_t Index) const {
    return tabellenFeld<double>(Index, "PRJ:GF_VorHr", werte().GeraeteFaktorTabelle,
                                [](const GeraeteFaktor& g) { return g.GF_VorHr; });
}

// Takes the texts up to the first empty one and returns how many that were, or -1 when the first
// is empty already. With "A", "B", "", "D" elements 1 and 2 are set, the result is 2, "D" is
// ignored and elements 3 and 4 keep their old texts.
int16_t PRJ::SetEPText(std::string& EPText1, std::string& EPText2, std::string& EPText3, std::string& EPText4) {
    ProjektWerte& w = werte();
    w.PaCounter = -1;
    const std::array<const std::string*, 4> texte{&EPText1, &EPText2, &EPText3, &EPText4};
    for (int16_t k = 1; k <= 4; ++k) {
        if (texte[std::size_t(k - 1)]->empty()) break;
        w.EPText[std::size_t(k)] = *texte[std::size_t(k - 1)];
        // Relies on EPText1 to EPText4 being consecutive values of KopfFeld; DBPut does the same
        // sum.
        w.aendern(KopfFeld(int(KopfFeld::EPText1) + k - 1));
        w.PaCounter = k;
    }
    return w.PaCounter;
}

void PRJ::SetZS(int16_t& ZSIndex, std::string& ZS_Bez, double& ZS_Wert) {
    if (!indexGueltig(ZSIndex, 0, 99, "PRJ:SetZS")) return;
    Zuschlag& z = werte().ZuschlagTabelle[std::size_t(ZSIndex)];
    z.ZS_Wert = ZS_Wert;
    // Brought to width 40 at once, so ZS_Bez returns the aligned name even before DBPut.
    z.ZS_Bez = S_LinksBuendig(Variant(ZS_Bez), 40);
    // One mark stands for the whole table: changing a single entry makes DBPut write all of them
    // again.
    werte().aendern(KopfFeld::Zuschlaege);
}

std::string PRJ::txt(ProjektText t) const {
    ProjektZustand& z = projektZustand();
    const TextKette& kette = kTexte[std::size_t(t)];
    const int32_t kopf = feldLong(z.PLVKan, kProjekt, kLaenge, kette.kopf);
    // A head below 1 means no chain is stored, so the text is empty and the chain file is not
    // asked.
    if (kopf < 1) return {};
    std::vector<int32_t> bloecke = textBloecke(kopf);
    std::string text;
    (void)DB_FolgeText(folgemodus::kLesen, kPLTTextChunk, kette.art, kTextSchluessel, z.PLTKan, z.PLTInd, bloecke,
                       text, kFuellcode);
    return text;
}

// Only remembers the text in this object. A get goes to the file and therefore shows the old text
// until DBPut has run.
void PRJ::setTxt(ProjektText t, const std::string& v) {
    texte_[std::size_t(t)] = v;
    textGesetzt_[std::size_t(t)] = true;
}

void PRJ::texteSchreiben() {
    ProjektZustand& z = projektZustand();
    for (std::size_t i = 0; i < kTexte.size(); ++i) {
        if (!textGesetzt_[i]) continue;  // never assigned: the stored text stays
        // Starts without the stored head; the head of the chain just written is then taken from
        // element 1.
        std::vector<int32_t> bloecke = textBloecke(0);
        // The chain call works on a copy, so texte_ stays as assigned for the next DBPut.
        std::string text = texte_[i];
        // The chain is written before the header field, so the header never names a chain whose
        // writing did not succeed.
        const ChainResult r = DB_FolgeText(folgemodus::kSchreiben, kPLTTextChunk, kTexte[i].art, kTextSchluessel,
                                           z.PLTKan, z.PLTInd, bloecke, text, kFuellcode);
        // A text that could not be written keeps its stored chain; a text too
        // long for the chain was refused with a message and keeps it too.
        if (!kopfGilt(r)) continue;
        (void)feldSchreiben(z.PLVKan, kProjekt, kLaenge, kTexte[i].kopf, Variant(bloecke[1]));
    }
}

void PRJ::DBPut() {
    ProjektZustand& z = projektZustand();
    ProjektWerte& w = z.werte;
    // Only what this apartment changed: every other field keeps what another
    // user may have written meanwhile.
    auto feld = [&](KopfFeld k, Field f, const Variant& v) {
        if (w.istGeaendert(k)) (void)feldSchreiben(z.PLVKan, kProjekt, kLaenge, f, v);
    };
    feld(KopfFeld::Nr, P::Nr, Variant(w.Nr));
    feld(KopfFeld::Bez1, P::Bez1, Variant(w.Bez1));
    feld(KopfFeld::Bez2, P::Bez2, Variant(w.Bez2));
    feld(KopfFeld::Gew, P::Gew, Variant(w.Gew));
    // Text i belongs to the mark EPText1 + i - 1, so i = 1 tests EPText1 and i = 4 tests EPText4.
    for (int i = 1; i <= 4; ++i)
        feld(KopfFeld(int(KopfFeld::EPText1) + i - 1), P::EPText(i), Variant(w.EPText[std::size_t(i)]));
    feld(KopfFeld::Waeh, P::Waeh, Variant(w.Waeh));
    // The rounding value is not kept in ProjektWerte; it comes from the same function the getter
    // uses.
    feld(KopfFeld::WaehRu, P::WaehRu, Variant(bau::WaehRu()));
    feld(KopfFeld::Mwst, P::Mwst, Variant(w.Mwst));
    feld(KopfFeld::PrBas, P::PrBas, Variant(w.PrBas));
    feld(KopfFeld::LvMgRu, P::LvMgRu, Variant(w.LvMgRu));
    feld(KopfFeld::LVKenn, P::LVKenn, Variant(w.LVKenn));
    // This flag belongs to the object and is not cleared here, so a status once set is written
    // again at every later DBPut of this object.
    if (statusGesetzt_) (void)feldSchreiben(z.PLVKan, kProjekt, kLaenge, P::Status, Variant(status_));

    texteSchreiben();
    if (w.istGeaendert(KopfFeld::Zuschlaege)) zuschlaegeSchreiben();
    // Must stay last, since the tests above need the marks. They are shared in the apartment, so
    // another PRJ object's DBPut afterwards writes only newer changes.
    w.geaendert.reset();
}

void PRJ::zuschlaegeSchreiben() {
    // The surcharges go back into the blocks of the stored chain.
    ProjektZustand& z = projektZustand();
    // The chain is read only for its block numbers, which the write below gets back; the entries
    // themselves come from memory.
    std::vector<int32_t> bloecke;
    const int32_t kopf = feldLong(z.PLVKan, kKalkulation, kLaenge, K::surchargeHead);
    (void)pk7KetteLesen(z.PK7Kan, z.PK7Ind, "Z", kopf, Z::kEntries, bloecke);
    // Starts with one empty element so that the entries count from 1: entry 0 of the table becomes
    // chunks[1].
    std::vector<std::string> chunks(1);
    for (int16_t i = 0; i < Z::kEntries; ++i) {
        const Zuschlag& zs = z.werte.ZuschlagTabelle[std::size_t(i)];
        // Each record starts as zero bytes of full length, so bytes that no field below covers
        // have a fixed value.
        Record c(std::size_t(Z::kLength), '\0');
        c.setInt16(Z::index.pos, i);
        c.fill(3, 4, ' ');
        c.setText(Z::ZS_Bez, zs.ZS_Bez);
        c.setDbl(Z::ZS_Wert.pos, zs.ZS_Wert);
        chunks.push_back(c.bytes());
    }
    // Without a valid head the header field is left alone and goes on naming the chain it named
    // before.
    if (!kopfGilt(pk7KetteSchreiben(z.PK7Kan, z.PK7Ind, "Z", chunks, bloecke))) return;
    (void)feldSchreiben(z.PLVKan, kKalkulation, kLaenge, K::surchargeHead, Variant(bloecke[1]));
}

}  // namespace bau
