#pragma once
// Inside the calculation run: one run with the channels and tables it set
// up, given back by its destructor whatever way the run ends. Not for
// other callers.

#include "base/variant.h"
#include "layouts/k7_line.h"
#include "calc/run_results.h"
#include "records/channels.h"
#include "resources/resource_files.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bau::rechenlauf {

// Reported (error object) when a run or a project close meets a run in
// progress; the message table has no text for it.
inline constexpr int32_t kLaeuftBereits = 990075;
inline constexpr const char* kLaeuftBereitsText = "Ein Rechenlauf ist bereits aktiv.";

// Sheets longer than this are taken for a chain that loops.
inline constexpr int kMaxBlattZeilen = 500;

class Lauf {
public:
    explicit Lauf(int16_t modus);
    ~Lauf();
    Lauf(const Lauf&) = delete;
    Lauf& operator=(const Lauf&) = delete;

    // Opens the run's files (resource set, read-only ".PLV" and ".PK7", the
    // print list, the export file), clears the quantity lists and the booking
    // tables and marks the run active; false when the resource file set
    // cannot be opened (nothing else was done).
    bool starten(const Variant& exportdatei);
    // The range of positions, both ends left-aligned to the number width.
    void bereichSetzen(std::string& von, std::string& bis);
    // The walk; false when the abort request ended it.
    bool positionenRechnen();
    // The end of the run: results, export and status bar only when not
    // aborted; then the report of unbooked amounts and the clean-up.
    void beenden(bool abgebrochen);

private:
    void positionRechnen(const Record& position);
    void melden(const std::string& schluessel, const std::string& kopfSchluessel, const std::string& kopf,
                const std::string& text);
    void ergebnisseSchreiben();
    void aufraeumen();
    void berichtAnbieten();

    int16_t modus_;
    bool exportModus_;
    bool gestartet_ = false;
    bool listeOffen_ = false;
    int gemeldet_ = 0;
    std::vector<std::string> gemeldeteKoepfe_;
    std::string von_, bis_;
    // Channels of the run, each with its was-open flag.
    Kanal plv_, pk7Ketten_, pk7Bloecke_, uml_;
    bool plvOffen_ = false, pk7KettenOffen_ = false, pk7BloeckeOffen_ = false, umlOffen_ = false;
    int32_t plvAnz_ = 0, pk7Anz_ = 0, pk7BloeckeAnz_ = 0;
    // Runs of positions and of sheet blocks read at once: the positions in
    // order, and sheets written one after the other lie in consecutive
    // blocks, so one read serves many positions.
    std::string positionen_, bloecke_;
    int32_t positionenVon_ = 0, positionenBis_ = -1;
    int32_t bloeckeVon_ = 0, bloeckeBis_ = -1;
    // The block being read, kept so its bytes need no new buffer per line.
    Record block_;
    // BAS numbers by their texts: the lines of a sheet repeat a few BAS
    // texts, and the number depends on the text alone. Direct-mapped by the
    // text's four bytes.
    struct BasEintrag {
        uint32_t text = 0;
        bool belegt = false;
        int16_t nummer = 0;
    };
    std::array<BasEintrag, 64> basNummern_{};
    int16_t basNummerVon(const K7Zeile& zeile);
    // What the run replaces and gives back.
    BMDateienZustand bmVorher_;
    Kanal rueckPLVVorher_, rueckPK7Vorher_;
    int32_t rueckPK7IndVorher_ = 0;
    bool aktivVorher_ = false;
    StundenExport export_;
    std::array<K7Zeile, 2> zeilen_{};
};

void ereignisseAbarbeiten();
std::vector<std::string>& bericht();

}  // namespace bau::rechenlauf
