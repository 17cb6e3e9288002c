#pragma once
// The object calculation of a project: the objects of ".POK" (256-byte
// records from record 11) and their lines in the "O" chains of ".POF",
// both only read.
//
// Invariants
// - The open files are one `ObjektDateien`, shared (use-counted) by the
//   `POK` objects that opened it; the last holder closes what the open
//   opened. Ending a `POK` touches nothing of the element side.
// - `ObjektNummern` holds the numbers of the object a `POK` moved to last.
// - A chain longer than the table (200 lines) loads its first 200 lines and
//   is reported by the chain reader.

#include "records/channels.h"
#include "records/follow_chain.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bau {

inline constexpr int kObjektZeilenMax = 200;
inline constexpr int kObjektEintragLaenge = 167;
// A value at 129-132 from this on is no value (read as 0).
inline constexpr int32_t kObjektWertGrenze = 942814256;

struct ObjektZeile {
    std::string Nr = std::string(14, ' ');
    std::array<double, 6> werte{};
    std::array<int32_t, 9> zahlen{};
    std::string Text = std::string(30, ' ');
    int32_t wert129 = 0;
    int32_t wert133 = 0;
    std::string zeichen = " ";
};

ObjektZeile objektZeileAusEintrag(std::string_view eintrag);

class ObjektDateien {
public:
    ObjektDateien() = default;
    ~ObjektDateien();
    ObjektDateien(const ObjektDateien&) = delete;
    ObjektDateien& operator=(const ObjektDateien&) = delete;

    Kanal pok;
    int32_t pokAnz = 0;
    bool pokWarOffen = false;
    Kanal pof;
    int32_t pofAnz = 0;
    bool pofWarOffen = false;

    int32_t anzahlLesen();
};

struct ObjektZustand {
    std::vector<std::string> ObjektNummern{""};  // entries 1..ObjektNummernAnz
    int16_t ObjektNummernAnz = 0;
    int16_t ObjektNummernRec = 0;
    std::map<int16_t, std::weak_ptr<ObjektDateien>> dateien;  // by ".POK" channel
};

ObjektZustand& objektZustand();

bool ObjektFormelDateiOeffnen(ObjektDateien& d, const std::string& pfad);
void ObjektFormelDateiSchliessen(ObjektDateien& d);
// Reads the "O" chain of `schluessel` (head in `bloecke[1]`) into entries
// 1..anzahl of `tabelle`.
ChainResult ObjektZeilenLesen(ObjektDateien& d, const std::string& schluessel, std::vector<int32_t>& bloecke,
                              std::vector<ObjektZeile>& tabelle, int16_t& anzahl);
// The owner key of an object's lines: its ID with 14 digits, zero-filled.
std::string objektSchluessel(int32_t id);

}  // namespace bau
