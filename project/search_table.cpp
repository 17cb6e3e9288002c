// The read-only lists of PRJ: the search table ".PST" and the info variables.

#include "project/prj.h"

#include "base/error_object.h"
#include "base/strings.h"
#include "core/record.h"
#include "core/status.h"
#include "project/header_fields.h"
#include "project/info_table.h"
#include "layouts/project_header_layout.h"
#include "project/project_state.h"
#include "records/keyed_file.h"
#include "records/keyless_records.h"

#include <algorithm>

namespace bau {

namespace {

constexpr int16_t kSuchTabellenArt = 90;
constexpr int32_t kErsterDatensatz = 2;
constexpr Field kSchluessel{1, 11};
constexpr Field kKategorie{1, 1};
constexpr Field kNummer{2, 10};
constexpr Field kBezeichnung{12, 40};

// Numbers of the categories "A" and "L" show three digits at least, of "F",
// "P" and "V" four; the others as stored.
std::string nummerText(const std::string& kategorie, const std::string& nummer) {
    if (kategorie == "A" || kategorie == "L") return Format(Variant(nummer), "000");
    if (kategorie == "F" || kategorie == "P" || kategorie == "V") return Format(Variant(nummer), "0000");
    return nummer;
}

}  // namespace

void PRJ::GetSuchTab(std::string& was, std::vector<std::string>& SuchTabNr, std::vector<std::string>& SuchTabBez) {
    std::string name = AktPrjPfad() + ".PST";
    Kanal kanal;
    int32_t anz = 0;
    bool warOffen = false;
    DB_Open(name, access::kRecordsReadOnly, kanal, anz, warOffen);
    SuchTabNr.clear();
    SuchTabBez.clear();
    if (kanal.nr < 1) {
        FehlerMelden(err::kSubscript, "PRJ:GetSuchTab", "");
        return;
    }
    SuchTabNr.assign(std::size_t(std::max(anz, 0)), std::string());
    SuchTabBez.assign(SuchTabNr.size(), std::string());

    int32_t start = 0;
    bool gefunden = false;
    DB_SearchKey(was, anz, kSuchTabellenArt, kanal, start, gefunden, false);
    const std::string kategorie = Trim(was);
    std::size_t n = 0;
    // An entry without its key (records/keyless_records.h) is passed over
    // and told: the category's entries may go on after it.
    RecordsHeld held(kanal, "PRJ:GetSuchTab");
    int32_t ohneSchluessel = 0;
    for (int32_t r = std::max(start, kErsterDatensatz); r <= anz && n < SuchTabNr.size(); ++r) {
        std::string satz;
        if (!readRecord(kanal, r, satz).ok()) break;
        if (keylessRecord(satz, kSchluessel) && held.holds(r)) {
            if (ohneSchluessel == 0) ohneSchluessel = r;
            continue;
        }
        const Record s(satz);
        if (s.text(kKategorie) != kategorie) break;
        SuchTabNr[n] = nummerText(kategorie, s.text(kNummer));
        SuchTabBez[n] = s.text(kBezeichnung);
        ++n;
    }
    if (ohneSchluessel != 0) tellKeyless(kanal, ohneSchluessel, ohneSchluessel == anz, "PRJ:GetSuchTab");
    // Cut to the matches, so the client can tell how many there are.
    if (n >= 1) {
        SuchTabNr.resize(n);
        SuchTabBez.resize(n);
    }
    DB_Close(kanal, warOffen);
}

void PRJ::GetInfoVariablen(std::array<std::array<std::string, 2>, 20>& InfoVarArray) {
    for (auto& zeile : InfoVarArray) zeile = {"", ""};
    std::vector<int32_t> bloecke(22, 0);
    const ProjektZustand& z = projektZustand();
    bloecke[1] = feldLong(z.PLVKan, layout::LVKopf::kProjektSatz, layout::LVKopf::kLength,
                          layout::LVKopfProjekt::infoHead);
    PositionsInfoLesenSchreiben(1, bloecke, InfoVarArray);
}

}  // namespace bau
