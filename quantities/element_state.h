#pragma once
// The element side of a project: the element list ".PEL", the element store
// ".PEF", the template bill of quantities with its position directory, and
// the per-apartment line table that `PEL` fills and `PELF` edits.
//
// Invariants
// - An open element list is one `ElementListe`, shared (use-counted) by the
//   `PEL` objects that opened it: each object holds the list it opened, and
//   the list closes the channels it opened itself (never one another opener
//   holds) when its last holder ends. A second `DBOpen` of a list already
//   open in the apartment joins that list. Ending a `PEL` or a `POK` never
//   takes files from another object.
// - Channels are `Kanal` handles: after a close-all they fail with 52 and
//   never reach another file.
// - The template is opened read-only and only when it exists with its whole
//   header area; otherwise there is no directory, and a "P" line finds no
//   position (34285).
// - The line table `ElementZeilen` belongs to the element it was loaded for
//   (list and element number). Only a `PEL` object standing on that element
//   of that list writes it; any other keeps the element's stored lines.
// - A chain longer than the table (200 lines) loads its first 200 lines, is
//   reported by the chain reader, and is never written back cut short.

#include "core/record.h"
#include "records/channels.h"
#include "records/follow_chain.h"
#include "layouts/element_layout.h"
#include "quantities/element_position_directory.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bau {

inline constexpr int kElementZeilenMax = 200;    // lines 1..200 of a sheet
inline constexpr int kElementEingabeMax = 199;   // lines a client can insert

// One line of an element sheet. Texts are kept at their full width.
struct Elementzeile {
    std::string Nr = std::string(15, ' ');
    std::string Ans = std::string(52, ' ');
    std::string Bez = std::string(43, ' ');
    double Erg = 0;
    std::string EH = std::string(4, ' ');
    double EP = 0;
    double Bet = 0;
    int16_t ErrFlag = 0;
};

using ElementBlatt = std::array<Elementzeile, kElementZeilenMax + 1>;

// One open element list and what its open brought with it.
class ElementListe {
public:
    ~ElementListe();
    ElementListe() = default;
    ElementListe(const ElementListe&) = delete;
    ElementListe& operator=(const ElementListe&) = delete;

    std::string pfad;  // the project path given to DBOpen
    std::string LVVorlProj;
    Kanal pel;
    int32_t pelAnz = 0;
    bool pelWarOffen = false;
    Kanal pef;
    int32_t pefAnz = 0;
    bool pefWarOffen = false;
    Kanal vorlage;  // the template's ".PLV", read-only
    int32_t vorlageAnz = 0;
    bool vorlageWarOffen = false;
    // Right-trimmed position number -> record; absent until built.
    std::optional<PositionsVerzeichnis> verzeichnis;

    // The count of ".PEL" as its header says now (other users insert).
    int32_t anzahlLesen();
};

// The per-apartment state of the element side.
struct ElementZustand {
    ElementBlatt ElementZeilen{};
    int16_t ElementZeilenAnz = 0;
    int16_t ElementZeilenRec = 0;
    // Whose lines the table holds: the list (the serial of its ".PEL"
    // open; 0 for none) and the element number.
    uint64_t zeilenListe = 0;
    std::string zeilenNr;
    std::vector<int32_t> zeilenBloecke;  // blocks of the "E" chain read last
    bool zeilenUnvollstaendig = false;   // the chain read was damaged or too long

    // The open lists of the apartment, by their ".PEL" channel number.
    std::map<int16_t, std::weak_ptr<ElementListe>> listen;

    // The quantity and element-number collection (set by a caller).
    bool MengenUebernahme = false;
    double MengenFaktor = 0;
    std::optional<std::map<std::string, double>> PositionsMengen;
    std::string ElementNummernModus;
    std::optional<std::set<std::string>> ElementNummern;
};

ElementZustand& elementZustand();

// The collection of position quantities and element numbers, which nothing
// in the server switches on: a caller sets it here.
void setMengenUebernahme(bool an, double faktor = 1);
void setPositionsMengenSammeln(bool an);
void setElementNummernModus(const std::string& modus);

// --- Procedures of the element side -----------------------------------------
// Builds the directory of the template `pfad` + ".PLV" into the list; false
// when there is none (no such file, a short one, 41 records or less).
bool PositionsVerzeichnisAufbauen(ElementListe& liste, const std::string& pfad);
void PositionsVerzeichnisFreigeben(ElementListe& liste);
bool ElementFormelDateiOeffnen(ElementListe& liste, const std::string& pfad);
void ElementFormelDateiSchliessen(ElementListe& liste);
// The template path the list `pfad` + ".PEL" names, or "" (with message
// 34260 when `zeigen` is -1).
std::string ElementTextLesen(const std::string& pfad, int32_t& anzahl, int16_t zeigen);
// Mode 1 reads, mode 2 writes the blank-kind chain or the text chain of
// `art` and element `nr` through `bloecke` (entry 1 the head). Writing
// returns the new head (0 for an empty text).
ChainResult ElementTextLesenSchreiben(int16_t modus, std::string& text, std::vector<int32_t>& bloecke, Kanal& pef,
                                      int32_t& pefAnz);
ChainResult ElementKetteLesenSchreiben(int16_t modus, const std::string& art, const std::string& nr,
                                       std::vector<int32_t>& bloecke, std::string& text, Kanal& pef,
                                       int32_t& pefAnz);

}  // namespace bau
