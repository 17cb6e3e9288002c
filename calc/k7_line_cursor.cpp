// The moves, inserts, deletes and fields of the line cursors.

#include "calc/k7_line_cursor.h"

#include "base/error_object.h"
#include "base/startup.h"
#include "calc/k7_evaluator.h"
#include "calc/k7_recompute.h"
#include "records/record_clearing.h"

namespace bau {

namespace {

constexpr int32_t kKeineZeile = 99003;
constexpr int32_t kVoll = 99008;
// Reported after a delete that did succeed but left the table empty, so unlike the other two it is
// no refusal.
constexpr int32_t kLetzteGeloescht = 99013;

}  // namespace

// Only a reference to `klasse` is kept, so the descriptor must outlive the cursor.
K7ZeilenCursor::K7ZeilenCursor(const Klasse& klasse) : klasse_(klasse) { ServerStart(); }

K7Zeile& K7ZeilenCursor::feld() const {
    ladenWennNoetig();
    K7Zeilen& s = store();
    const int16_t a = s.aktuell;
    if (a < 1 || a > s.anzahl) return s.zeilen[0];
    return s.zeilen[std::size_t(a)];
}

K7Zeile* K7ZeilenCursor::aktuelleZeile() {
    ladenWennNoetig();
    K7Zeilen& s = store();
    if (s.aktuell < 1 || s.aktuell > s.anzahl) return nullptr;
    return &s.zeilen[std::size_t(s.aktuell)];
}

void K7ZeilenCursor::move() {
    ladenWennNoetig();
    K7Zeilen& s = store();
    eof_ = 0;
    bof_ = 0;
    if (s.aktuell > s.anzahl) {
        s.aktuell = 0;
        eof_ = -1;
    }
    if (s.aktuell < 1) {
        s.aktuell = 0;
        bof_ = -1;
    }
    if (s.aktuell == 0) {
        FehlerMelden(kKeineZeile, klasse_.moveQuelle);
        return;
    }
    gelandet(s);
}

void K7ZeilenCursor::MoveFirst() {
    ladenWennNoetig();
    store().aktuell = 1;
    move();
}

void K7ZeilenCursor::MoveLast() {
    ladenWennNoetig();
    // On an empty table this gives 0 and so BOF alone, while `MoveFirst` sets both flags there.
    store().aktuell = store().anzahl;
    move();
}

void K7ZeilenCursor::MoveNext() {
    ladenWennNoetig();
    ++store().aktuell;
    move();
}

void K7ZeilenCursor::MovePrevious() {
    ladenWennNoetig();
    --store().aktuell;
    move();
}

int16_t K7ZeilenCursor::Eof() const {
    ladenWennNoetig();
    return eof_;
}

int16_t K7ZeilenCursor::Bof() const {
    ladenWennNoetig();
    return bof_;
}

int16_t K7ZeilenCursor::Anz() const {
    ladenWennNoetig();
    return store().anzahl;
}

int16_t K7ZeilenCursor::Rec() const {
    ladenWennNoetig();
    return store().aktuell;
}

void K7ZeilenCursor::setRec(int16_t v) {
    ladenWennNoetig();
    K7Zeilen& s = store();
    // The upper limit comes first: on an empty table the value drops to 0 and is then raised to 1,
    // which `move` rejects with both flags set.
    if (v > s.anzahl) v = s.anzahl;
    if (v < 1) v = 1;
    s.aktuell = v;
    move();
}

void K7ZeilenCursor::Rechnen() {
    ladenWennNoetig();
    K7Zeilen& s = store();
    K7ZeilenRechnen(s.zeilen, s.anzahl);
}

void K7ZeilenCursor::DBInit() {
    ladenWennNoetig();
    K7Zeilen& s = store();
    // Index 0 is the totals line and must not be cleared as if it were a line.
    if (s.aktuell < 1 || s.aktuell > s.anzahl) return;
    // The cleared line's amounts leave the sums with it.
    k7ZeileHerausnehmen(s.zeilen, s.aktuell);
    K7ZeileLeeren(s.zeilen, s.aktuell);
}

void K7ZeilenCursor::DBInsert() {
    ladenWennNoetig();
    K7Zeilen& s = store();
    if (s.anzahl >= kK7MaxLines) {
        FehlerMelden(kVoll, klasse_.insertQuelle);
        return;
    }
    if (s.aktuell < 0 || s.aktuell > s.anzahl) s.aktuell = s.anzahl;
    // Every field moves, the print note too: it belongs to its line.
    for (int i = s.anzahl; i > s.aktuell; --i) s.zeilen[std::size_t(i) + 1] = s.zeilen[std::size_t(i)];
    ++s.anzahl;
    ++s.aktuell;
    // A fresh line: the copy left behind carries amounts that are not its.
    s.zeilen[std::size_t(s.aktuell)] = K7Zeile{};
}

void K7ZeilenCursor::DBDelete() {
    ladenWennNoetig();
    K7Zeilen& s = store();
    if (s.aktuell > s.anzahl || s.aktuell < 1) {
        s.aktuell = 0;
        FehlerMelden(kKeineZeile, klasse_.deleteQuelle);
        return;
    }
    // Must come before the shift, which overwrites the line and the amounts to be subtracted.
    k7ZeileHerausnehmen(s.zeilen, s.aktuell);
    for (int i = s.aktuell; i < s.anzahl; ++i) s.zeilen[std::size_t(i)] = s.zeilen[std::size_t(i) + 1];
    s.zeilen[std::size_t(s.anzahl)] = K7Zeile{};
    --s.anzahl;
    if (s.aktuell > s.anzahl) s.aktuell = s.anzahl;
    if (s.anzahl == 0) {
        eof_ = -1;
        bof_ = -1;
        FehlerMelden(kLetzteGeloescht, klasse_.deleteQuelle);
    }
}

std::string K7ZeilenCursor::BNr() const { return feld().BNr.str(); }
std::string K7ZeilenCursor::Ans() const { return feld().Ans.str(); }
double K7ZeilenCursor::Erg() const { return feld().Erg; }

// Changes the number only; the amounts stay as they are until the line is evaluated again.
void K7ZeilenCursor::setBNr(const std::string& v) {
    if (K7Zeile* z = aktuelleZeile()) z->BNr.assign(v);
}

void K7ZeilenCursor::setAns(const std::string& v) {
    if (K7Zeile* z = aktuelleZeile()) z->Ans.assign(v);
}

}  // namespace bau
