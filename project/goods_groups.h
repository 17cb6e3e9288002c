#pragma once
// The goods-group table of the open project: 1000 groups numbered 0 to 999,
// each with a name, a print flag and a cost value. Group 0 is the catch-all
// group. The table lives once per apartment (`WGrTabelle`), loaded from
// chain "W" of ".PK7" at project open and saved whole by `WGR.DBPut`.
//
// Invariants
// - A `WGR` cursor's `Rec` stays within 0 to 999 after every member; a move
//   beyond either end resets it to 0 with EOF or BOF and reports 99003, and
//   never clears entry 0 (that would wipe group 0 and, after DBPut, its
//   stored name, flag and cost).
// - A save always appends a complete new chain (the blocks of the previous
//   chain stay unused) and then writes the head: between processes the last
//   save wins.

#include <array>
#include <cstdint>
#include <string>

namespace bau {

struct WGrEintrag {
    std::string Bez = std::string(40, ' ');  // 40 characters, left-aligned
    std::string DrFl = " ";                  // "X"/"J" set, " "/"N" not set
    double Kosten = 0;
};

inline constexpr int16_t kWGrAnzahl = 1000;

using WGrTabelleTyp = std::array<WGrEintrag, kWGrAnzahl>;
WGrTabelleTyp& WGrTabelle();

void WGrTabelleLaden();
void WGrTabelleSpeichern();

class WGR {
public:
    WGR();

    void DBPut();
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    int16_t Eof() const { return eof_; }
    int16_t Bof() const { return bof_; }
    int32_t Rec() const { return rec_ < 0 ? 0 : rec_; }
    void setRec(int32_t v);
    std::string Bez() const;
    void setBez(const std::string& v);
    std::string DrFl() const;
    void setDrFl(const std::string& v);
    double Kosten() const;
    void setKosten(double v);

private:
    void move();
    WGrEintrag& eintrag() const;

    int32_t rec_ = 0;
    int16_t eof_ = 0;
    int16_t bof_ = 0;
};

}  // namespace bau
