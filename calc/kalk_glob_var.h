#pragma once
// `KALKglobVAR`: the cursor through which a client reads and edits the
// global calculation variables of the open project. It is moved by `Rec`
// alone; the predefined row "&LvMg" is hidden, so the client sees the user
// rows numbered from 1. Every write evaluates the written line through the
// formula commands, stores all user rows as the project's chain "V" and
// reloads the interpreter's table, so formulas computed afterwards see it.
// Only the written row is evaluated: other rows keep their stored values.
//
// Failures are reported to the error object (99003 no valid current row or
// no open project, 99008 the table is full, 99012 the line is no valid
// global assignment or its name is taken, 9 `Ansatz` written without a
// current row) and the member returns normally.

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

class KALKglobVAR {
public:
    KALKglobVAR();

    void DBDelete();
    void DBInsert(std::string& strNewAnsatz);
    void DBPut();
    int16_t Anz() const;
    int32_t Rec() const;
    void setRec(int32_t wert);
    std::string Ansatz() const { return ansatz_; }
    void setAnsatz(const std::string& zeile);
    double Erg() const { return erg_; }

private:
    void Move();
    // No valid current row: leaves none and reports 99003 from `quelle`.
    void keineZeile(const char* quelle);
    int32_t GlobVarZuweisungPruefen(const std::string& zeile);
    // The common end of DBInsert and DBPut: texts and values are the table's
    // copies with the current row set.
    void tabelleSchreiben(std::vector<std::string>& texte, std::vector<double>& werte);

    int32_t aktuell_ = 0;  // row of the table (predefined row = 1); 0 = none
    std::string ansatz_;
    double erg_ = 0;
    bool einfuegen_ = false;
};

}  // namespace bau
