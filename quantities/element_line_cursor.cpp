/*
 * Moves a shared cursor over the lines of an element held in memory and edits those lines. The
 * move methods set the current line number first and then call Move, which checks it against the
 * line count and sets the end flags. The field getters read the table slot under the cursor.
 * Insert and delete shift the lines behind the cursor and adjust count and cursor themselves,
 * without calling Move. Nothing here recomputes amounts: a new Ans leaves the results of its line
 * as they were.
 */
#include "quantities/element_line_cursor.h"

#include "base/error_object.h"
#include "base/strings.h"
#include "quantities/element_lines.h"

#include <algorithm>

namespace bau {

namespace {

// The clamp keeps the index inside the table whatever the shared cursor holds; 0 or less reads
// slot 0.
const Elementzeile& aktuelle() {
    ElementZustand& z = elementZustand();
    const int i = std::clamp<int>(z.ElementZeilenRec, 0, kElementZeilenMax);
    return z.ElementZeilen[std::size_t(i)];
}

}  // namespace

void PELF::Move() {
    ElementZustand& z = elementZustand();
    eof_ = 0;
    bof_ = 0;
    if (z.ElementZeilenRec > z.ElementZeilenAnz) {
        z.ElementZeilenRec = 0;
        eof_ = -1;
    }
    if (z.ElementZeilenRec <= 0) {
        z.ElementZeilenRec = 0;
        bof_ = -1;
    }
    if (z.ElementZeilenRec == 0) FehlerMelden(99003, "PELF:Move");
}

void PELF::MoveFirst() {
    elementZustand().ElementZeilenRec = 1;
    Move();
}

void PELF::MoveLast() {
    elementZustand().ElementZeilenRec = elementZustand().ElementZeilenAnz;
    Move();
}

void PELF::MoveNext() {
    ++elementZustand().ElementZeilenRec;
    Move();
}

void PELF::MovePrevious() {
    --elementZustand().ElementZeilenRec;
    Move();
}

int16_t PELF::Anz() const { return elementZustand().ElementZeilenAnz; }
int16_t PELF::Rec() const { return elementZustand().ElementZeilenRec; }

// Limits the value to 1 up to the line count. In an empty table min gives 0 and max lifts it to 1;
// Move then finds 1 > 0 and falls back to 0 with both flags set.
void PELF::setRec(int16_t value) {
    ElementZustand& z = elementZustand();
    z.ElementZeilenRec = std::max<int16_t>(std::min(value, z.ElementZeilenAnz), 1);
    Move();
}

std::string PELF::Nr() const { return aktuelle().Nr; }
std::string PELF::Ans() const { return aktuelle().Ans; }

void PELF::setAns(const std::string& v) {
    ElementZustand& z = elementZustand();
    std::string a = v.substr(0, 52);
    a.resize(52, ' ');
    z.ElementZeilen[std::size_t(std::clamp<int>(z.ElementZeilenRec, 0, kElementZeilenMax))].Ans = a;
}

double PELF::Erg() const { return aktuelle().Erg; }
int16_t PELF::ErrFlag() const { return aktuelle().ErrFlag; }
std::string PELF::Bez() const { return aktuelle().Bez; }
double PELF::Bet() const { return aktuelle().Bet; }
std::string PELF::EH() const { return aktuelle().EH; }
double PELF::EP() const { return aktuelle().EP; }

// The new line goes behind the current one, or to the front when the cursor is 0, and becomes the
// current line. NeuePos changes for the caller too: it comes back trimmed and in upper case.
void PELF::DBInsert(std::string& NeuePos) {
    const char* quelle = "PELF:DBInsert";
    NeuePos = UCase(Trim(NeuePos));
    ElementZustand& z = elementZustand();
    if (z.ElementZeilenAnz + 1 >= kElementEingabeMax + 1) {
        FehlerMelden(99008, quelle);
        return;
    }
    if (NeuePos.size() < 2 || (NeuePos[0] != 'E' && NeuePos[0] != 'P')) {
        FehlerMelden(99003, quelle);
        return;
    }
    const int aktuell = std::clamp<int>(z.ElementZeilenRec, 0, z.ElementZeilenAnz);
    // Runs from the last line down, so that each line is copied before its slot is overwritten.
    for (int i = z.ElementZeilenAnz; i > aktuell; --i) z.ElementZeilen[std::size_t(i) + 1] = z.ElementZeilen[std::size_t(i)];
    ++z.ElementZeilenAnz;
    z.ElementZeilenRec = int16_t(aktuell + 1);
    Elementzeile& neu = z.ElementZeilen[std::size_t(z.ElementZeilenRec)];
    ElementZeileLeeren(neu);
    neu.Nr = NeuePos.substr(0, 15);
    neu.Nr.resize(15, ' ');
}

void PELF::DBDelete() {
    const char* quelle = "PELF:DBDelte";
    ElementZustand& z = elementZustand();
    if (z.ElementZeilenRec > z.ElementZeilenAnz || z.ElementZeilenRec < 1) {
        z.ElementZeilenRec = 0;
        FehlerMelden(99003, quelle);
        return;
    }
    for (int i = z.ElementZeilenRec; i < z.ElementZeilenAnz; ++i)
        z.ElementZeilen[std::size_t(i)] = z.ElementZeilen[std::size_t(i) + 1];
    ElementZeileLeeren(z.ElementZeilen[std::size_t(z.ElementZeilenAnz)]);
    --z.ElementZeilenAnz;
    if (z.ElementZeilenRec > z.ElementZeilenAnz) z.ElementZeilenRec = z.ElementZeilenAnz;
    if (z.ElementZeilenAnz < 1) {
        eof_ = -1;
        bof_ = -1;
        FehlerMelden(99013, quelle);
    }
}

}  // namespace bau
