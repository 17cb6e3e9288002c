#pragma once
// `PELF`: the cursor over the lines of the element a `PEL` object moved to
// last, the apartment's line table `ElementZeilen` (element_state.h). All
// objects share the table and its current line; an object keeps only its
// `EOF` and `BOF`. Changes stay in memory until `PEL.DBPut`.

#include <cstdint>
#include <string>

namespace bau {

class PELF {
public:
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    int16_t Eof() const { return eof_; }
    int16_t Bof() const { return bof_; }
    int16_t Anz() const;
    int16_t Rec() const;
    void setRec(int16_t value);
    // Fields of the current line (the totals line when there is none).
    std::string Nr() const;
    std::string Ans() const;
    void setAns(const std::string& v);
    double Erg() const;
    int16_t ErrFlag() const;
    std::string Bez() const;
    double Bet() const;
    std::string EH() const;
    double EP() const;
    void DBDelete();
    void DBInsert(std::string& NeuePos);

private:
    void Move();

    int16_t eof_ = 0;
    int16_t bof_ = 0;
};

}  // namespace bau
