// The global-variable cursor.

#include "calc/kalk_glob_var.h"

#include "base/error_object.h"
#include "base/startup.h"
#include "base/strings.h"
#include "calc/formula_command.h"
#include "calc/formula_substitution.h"
#include "calc/global_variables.h"
#include "project/project_state.h"
#include "records/channel_table.h"

#include <algorithm>

namespace bau {

namespace {

// Edits the interpreter's table of global variables through a cursor that holds its own copy of
// one row's text and value. A new text is first tried out and its name compared with the other
// rows; a write then fetches the whole table, changes one row, evaluates it, stores the rows and
// loads them back. Insert, change and delete all end in the same writing step. Assignments must be
// allowed in the interpreter before a line is evaluated, and they are barred again when the check
// or the write is done.
constexpr Long kKeineZeile = 99003;
constexpr Long kTabelleVoll = 99008;
constexpr Long kUngueltig = 99012;
constexpr Long kIndex = 9;

// Writes need the project's ".PLV" and ".PK7" open: without them a write
// would reach no file while the table claimed to hold the row.
bool projektOffen() {
    const ProjektZustand& z = projektZustand();
    return liveEntry(z.PLVKan) != nullptr && liveEntry(z.PK7Kan) != nullptr;
}

// Evaluates a line as opcode 11 with decimals 2, without any box.
void stillZuweisen(const std::string& zeile, double& wert, int16_t& status) {
    // The command takes its text by reference, so it works on a copy. Only the status of the
    // assignment goes out; `s` takes those of the two switches around it.
    std::string leer, kopie = zeile;
    double unbenutzt = 0;
    int16_t s = 0;
    FormelBefehl(formel::kStillAn, leer, unbenutzt, 0, s);
    FormelBefehl(formel::kZuweisen, kopie, wert, 2, status);
    FormelBefehl(formel::kStillAus, leer, unbenutzt, 0, s);
}

// The name a line defines: the formula's text before its first "=" (all of
// it without one), trimmed, in upper case.
std::string definierterName(const std::string& zeile) {
    std::string formelTeil, kommentar;
    // The comment is split off first, so a "=" inside it does not end the name: "&x = 2" gives
    // "&X".
    KommentarAbtrennen(zeile, formelTeil, kommentar);
    return UCase(Trim(formelTeil.substr(0, formelTeil.find('='))));
}

}  // namespace

KALKglobVAR::KALKglobVAR() { ServerStart(); }

int16_t KALKglobVAR::Anz() const {
    // Before any project is open there is no table: no rows.
    return static_cast<int16_t>(std::max(0, GlobVarAnzahl() - kVordefinierteZeilen));
}

int32_t KALKglobVAR::Rec() const { return std::max(0, aktuell_ - kVordefinierteZeilen); }

void KALKglobVAR::setRec(int32_t wert) {
    aktuell_ = kVordefinierteZeilen + wert;
    // The upper bound is applied before the lower one. With one predefined row and 5 rows in all,
    // 9 becomes row 10 and then 5, and -2 becomes row 2. Without user rows the lower bound lands
    // past the end, and `Move` reports that no row exists.
    if (aktuell_ > GlobVarAnzahl()) aktuell_ = GlobVarAnzahl();
    if (aktuell_ < kVordefinierteZeilen + 1) aktuell_ = kVordefinierteZeilen + 1;
    Move();
}

void KALKglobVAR::Move() {
    if (aktuell_ > GlobVarAnzahl() || aktuell_ < kVordefinierteZeilen + 1) {
        keineZeile("KALKglobVAR:Move");
        return;
    }
    std::vector<std::string> texte;
    std::vector<double> werte;
    GlobVarTabelleHolen(texte, werte);
    // Rows count from 1, the vectors from 0. A text set but not yet written by `DBPut` is replaced
    // here.
    ansatz_ = texte[std::size_t(aktuell_ - 1)];
    erg_ = werte[std::size_t(aktuell_ - 1)];
}

void KALKglobVAR::keineZeile(const char* quelle) {
    aktuell_ = 0;
    ansatz_.clear();
    erg_ = 0;
    FehlerMelden(kKeineZeile, quelle);
}

int32_t KALKglobVAR::GlobVarZuweisungPruefen(const std::string& zeile) {
    GlobVarGeladenSetzen(true);
    GlobVarZuweisungErlauben(true);
    double wert = 0;
    int16_t status = 0;
    stillZuweisen(zeile, wert, status);
    std::string formelTeil, kommentar;
    KommentarAbtrennen(zeile, formelTeil, kommentar);
    const std::size_t gleich = formelTeil.find('=');
    // The test for "=" comes before the count, which needs a valid position. Exactly one "&" may
    // stand before the "=", and it must be the first character: "&a=2" passes, "a=2" and "&a&b=2"
    // do not.
    bool gut = status == formel::kGespeichert && gleich != std::string::npos && !formelTeil.empty() &&
               formelTeil[0] == '&' && std::count(formelTeil.begin(), formelTeil.begin() + long(gleich), '&') == 1;
    if (gut) {
        const std::string name = definierterName(zeile);
        std::vector<std::string> texte;
        std::vector<double> werte;
        GlobVarTabelleHolen(texte, werte);
        for (std::size_t i = 0; i < texte.size(); ++i) {
            // A changed row may keep its own name. During an insert no row is skipped, because the
            // cursor may still stand on an existing row whose name must count as taken.
            if (!einfuegen_ && int32_t(i + 1) == aktuell_) continue;  // its own row
            if (definierterName(texte[i]) == name) gut = false;
        }
    }
    GlobVarZuweisungErlauben(false);
    return gut ? 0 : kUngueltig;
}

void KALKglobVAR::tabelleSchreiben(std::vector<std::string>& texte, std::vector<double>& werte) {
    const std::size_t zeile = std::size_t(aktuell_ - 1);
    erg_ = 0;
    // An empty text is the delete case: nothing is evaluated and the value stays 0.
    if (!texte[zeile].empty()) {
        int16_t status = 0;
        stillZuweisen(texte[zeile], erg_, status);
    }
    werte[zeile] = erg_;
    std::vector<GlobVarZeile> zeilen;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        // Dropping blank rows is what carries out a delete: the rows behind move up by one, so old
        // row 4 becomes row 3 when row 3 is emptied.
        if (Trim(texte[i]).empty()) continue;
        GlobVarZeile z;
        z.text.assign(texte[i]);
        z.wert = werte[i];
        zeilen.push_back(z);
    }
    ProjektZustand& p = projektZustand();
    GlobVarSchreiben(p.PLVKan, p.PK7Kan, p.PK7Ind, zeilen);
    // Emptied only after the rows have been written, then filled from what was read back, so the
    // table matches the stored chain.
    GlobVarTabelleLeeren();
    GlobVarLesen(p.PLVKan, p.PK7Kan, p.PK7Ind, zeilen);
    GlobVarTabelleLaden(zeilen);
    GlobVarGeladenSetzen(true);
    GlobVarZuweisungErlauben(false);
}

void KALKglobVAR::DBInsert(std::string& strNewAnsatz) {
    if (!projektOffen()) {
        FehlerMelden(kKeineZeile, "KALKglobVAR:DBInsert");
        return;
    }
    if (GlobVarAnzahl() >= kMaxGlobVarZeilen) {
        FehlerMelden(kTabelleVoll, "KALKglobVAR:DBInsert");
        return;
    }
    // Set just for the check, which compares the name with every row while it is on.
    einfuegen_ = true;
    const int32_t r = GlobVarZuweisungPruefen(strNewAnsatz);
    einfuegen_ = false;
    if (r != 0) {
        FehlerMelden(r, "KALKglobVAR:DBInsert");
        return;
    }
    GlobVarGeladenSetzen(true);
    // The check has barred assignments again, so they must be allowed anew before the row is
    // evaluated.
    GlobVarZuweisungErlauben(true);
    std::vector<std::string> texte;
    std::vector<double> werte;
    GlobVarTabelleHolen(texte, werte);
    texte.push_back(strNewAnsatz);
    werte.push_back(0);
    // Moved only once the line is accepted, so a refused insert leaves the cursor where it was.
    // With 4 rows the new one is row 5, at index 4 of the vectors.
    aktuell_ = GlobVarAnzahl() + 1;
    ansatz_ = strNewAnsatz;
    tabelleSchreiben(texte, werte);
}

void KALKglobVAR::DBPut() {
    if (aktuell_ > GlobVarAnzahl() || aktuell_ <= 0 || !projektOffen()) {
        keineZeile("KALKglobVAR:DBPut");
        return;
    }
    GlobVarGeladenSetzen(true);
    GlobVarZuweisungErlauben(true);
    std::vector<std::string> texte;
    std::vector<double> werte;
    GlobVarTabelleHolen(texte, werte);
    texte[std::size_t(aktuell_ - 1)] = ansatz_;
    tabelleSchreiben(texte, werte);
}

void KALKglobVAR::DBDelete() {
    // `DBPut` tests the same, but testing here first reports the error under this member's name
    // and leaves the cursor's text as it was.
    if (aktuell_ > GlobVarAnzahl() || aktuell_ <= 0 || !projektOffen()) {
        aktuell_ = 0;
        FehlerMelden(kKeineZeile, "KALKglobVAR:DBDelte");
        return;
    }
    ansatz_.clear();
    DBPut();
}

void KALKglobVAR::setAnsatz(const std::string& zeile) {
    if (aktuell_ > GlobVarAnzahl() || aktuell_ <= 0) {
        FehlerMelden(kIndex, "KALKglobVAR:Ansatz");
        return;
    }
    const int32_t r = GlobVarZuweisungPruefen(zeile);
    if (r != 0) {
        FehlerMelden(r, "KALKglobVAR:Ansatz");
        return;
    }
    // Changes the cursor's copy alone; the table and the file get it with `DBPut`. A refused text
    // leaves the former one in place.
    ansatz_ = zeile;
}

}  // namespace bau
