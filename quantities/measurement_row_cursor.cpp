// `ABF`: the cursor over the rows of the current measurement sheet.

#include "quantities/measurement_rows.h"

#include "base/error_object.h"
#include "base/startup.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "records/record_clearing.h"

namespace bau {

namespace {

constexpr int32_t kKeinDatensatz = 99003;
constexpr int32_t kVoll = 99008;
constexpr int32_t kKorrigiert = 99009;
constexpr int32_t kFormelGespeichert = 99011;
constexpr int32_t kLetzterGeloescht = 99013;

// A space and a NUL both mean no status, since rows of a store made afresh hold NUL bytes. With a
// letter here, setPNr, setAns and DBDelete refuse the row.
bool frei(const ABFZeile& z) { return z.PrV.view() == " " || z.PrV.view().front() == '\0'; }

// The current row, or error 9 for the caller when there is none.
ABFZeile& aktuelleZeile(const char* member) {
    ABFZeilenSpeicher& s = ABFZeilen();
    if (s.Rec < 1 || s.Rec > s.Anz || std::size_t(s.Rec) >= s.Zeilen.size())
        throw AutomationError(err::kSubscript, std::string("ABF:") + member, errorText(err::kSubscript));
    return s.Zeilen[std::size_t(s.Rec)];
}

}  // namespace

ABF::ABF() { ServerStart(); }

// The movers change Rec first and this judges the result. With 5 rows, MoveNext on row 5 gives 6,
// which is reported and reset to 0; a further MoveNext then lands on row 1.
void ABF::Move() {
    ABFZeilenSpeicher& s = ABFZeilen();
    if (s.Rec > s.Anz || s.Rec < 1) {
        s.Rec = 0;
        FehlerMelden(kKeinDatensatz, "ABF:Move");
    }
}

void ABF::MoveFirst() {
    ABFZeilen().Rec = 1;
    Move();
}

void ABF::MoveLast() {
    ABFZeilen().Rec = ABFZeilen().Anz;
    Move();
}

void ABF::MoveNext() {
    ABFZeilenSpeicher& s = ABFZeilen();
    s.Rec = int16_t(s.Rec + 1);
    Move();
}

void ABF::MovePrevious() {
    ABFZeilenSpeicher& s = ABFZeilen();
    s.Rec = int16_t(s.Rec - 1);
    Move();
}

// True on the last row itself, not behind it. An empty store also gives -1, as Rec and Anz are
// both 0.
int16_t ABF::Eof() const { return ABFZeilen().Rec == ABFZeilen().Anz ? -1 : 0; }
int16_t ABF::Bof() const { return ABFZeilen().Rec == 1 ? -1 : 0; }

// Clamps instead of refusing: with 5 rows, 9 becomes 5 and -2 becomes 1. With no rows the 1
// exceeds Anz, so Move resets it to 0 and reports.
void ABF::setRec(int16_t value) {
    ABFZeilenSpeicher& s = ABFZeilen();
    int16_t r = value > s.Anz ? s.Anz : value;
    if (r < 1) r = 1;
    s.Rec = r;
    Move();
}

void ABF::DBInit() { ABFSatzLeeren(aktuelleZeile("DBInit")); }

std::string ABF::PNr() const { return aktuelleZeile("PNr").PNr.str(); }
std::string ABF::Ans() const { return aktuelleZeile("Ans").Ans.str(); }
double ABF::Erg() const { return aktuelleZeile("Erg").Erg; }
std::string ABF::PrV() const { return aktuelleZeile("PrV").PrV.str(); }

void ABF::setPNr(const std::string& value) {
    ABFZeile& z = aktuelleZeile("PNr");
    if (!frei(z)) {
        FehlerMelden(kKorrigiert, "ABF:PNr");
        return;
    }
    z.PNr.assign(value);
    z.PNr.assign(LTrim(z.PNr.view()));
    // Needs the trimmed number: "  #A" marks a variable row only once "#" stands in front. Nothing
    // is recomputed here.
    z.VarKz.assign(z.PNr.view().front() == '#' ? "#" : " ");
}

void ABF::setAns(const std::string& value) {
    ABFZeile& z = aktuelleZeile("Ans");
    if (!frei(z)) {
        FehlerMelden(kKorrigiert, "ABF:Ans");
        return;
    }
    // Left-aligned first, so that the test of the first character finds an "@" behind blanks.
    z.Ans.assign(LTrim(z.Ans.view()));
    // A stored formula ("@") is kept: the row holds a fixed quantity.
    if (z.Ans.view().front() == '@') {
        FehlerMelden(kFormelGespeichert, "ABF:Ans");
        return;
    }
    z.Ans.assign(value);
    z.Ans.assign(LTrim(z.Ans.view()));
    ABFZeilenRechnen();
}

void ABF::DBInsert() {
    ABFZeilenSpeicher& s = ABFZeilen();
    // With 600 as the last row, an insert at 598 rows still works and one at 599 is refused, so
    // the shift below stays inside the store.
    if (s.Anz + 1 >= kABFLastRow) {
        FehlerMelden(kVoll, "ABF:DBInsert");
        return;
    }
    if (s.Zeilen.empty()) throw AutomationError(err::kSubscript, "ABF:DBInsert", errorText(err::kSubscript));
    if (s.Rec < 0 || s.Rec > s.Anz) s.Rec = 0;
    // The new row goes behind the current one, or to the top when Rec is 0. Only the row directly
    // behind is tested.
    const ABFZeile& dahinter = s.Zeilen[std::size_t(s.Rec) + 1];
    if (dahinter.PrV.view() == "O" || dahinter.PrV.view() == "K") {
        FehlerMelden(kKorrigiert, "ABF:DBInsert");
        return;
    }
    // Runs from the bottom so that no row is overwritten before it is copied: with Rec 2 and Anz
    // 4, row 4 goes to 5, 3 to 4, and row 3 is then cleared.
    for (int i = s.Anz; i > s.Rec; --i) s.Zeilen[std::size_t(i) + 1] = s.Zeilen[std::size_t(i)];
    s.Anz = int16_t(s.Anz + 1);
    s.Rec = int16_t(s.Rec + 1);
    ABFSatzLeeren(s.Zeilen[std::size_t(s.Rec)]);
}

void ABF::DBDelete() {
    ABFZeilenSpeicher& s = ABFZeilen();
    if (s.Rec < 1 || s.Rec > s.Anz) {
        s.Rec = 0;
        FehlerMelden(kKeinDatensatz, "ABF:DBDelete");
        return;
    }
    if (!frei(s.Zeilen[std::size_t(s.Rec)])) {
        FehlerMelden(kKorrigiert, "ABF:DBDelete");
        return;
    }
    for (int i = s.Rec; i < s.Anz; ++i) s.Zeilen[std::size_t(i)] = s.Zeilen[std::size_t(i) + 1];
    // After the shift the last row exists twice; clearing it keeps the rows beyond Anz empty.
    ABFSatzLeeren(s.Zeilen[std::size_t(s.Anz)]);
    s.Anz = int16_t(s.Anz - 1);
    // Deleting the last row moves the cursor to the new last one; deleting the only row leaves Rec
    // at 0.
    if (s.Rec > s.Anz) s.Rec = s.Anz;
    if (s.Anz == 0) FehlerMelden(kLetzterGeloescht, "ABF:DBDelete");
}

}  // namespace bau
