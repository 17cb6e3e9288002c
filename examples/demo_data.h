#pragma once
// The data of the example job: a master resource set, a project with its
// calculation settings, and a bill of quantities with calculation sheets.

#include "project/prj.h"

#include <string>
#include <vector>

namespace demo {

// One line of a position's sheet: type letter and number, formula, BAS.
struct Zeile {
    std::string BNr;
    std::string Ans;
    std::string BAS;
};

struct Position {
    std::string nr;   // a group heading when `gruppe` is set
    std::string text;
    std::string eh;
    double menge = 0;
    std::vector<Zeile> zeilen;
    bool gruppe = false;
};

// The bill of the job: groups and their positions in order.
const std::vector<Position>& leistungsverzeichnis();

// Enters the master resources as the resource files `name` of the master
// folder; the counts of labour, material and equipment resources.
struct Anzahlen {
    int lohn = 0, material = 0, geraete = 0;
};
Anzahlen stammdatenAnlegen(const std::string& stammOrdner, const std::string& name);

// Creates (or opens) the project at `pfad` and writes its header and its
// calculation settings: master data `stamm`, loading wage, cost columns,
// surcharge and device factors. Leaves the project open in `prj`.
void projektAnlegen(bau::PRJ& prj, std::string& pfad, const std::string& stamm);

// Enters the bill with its sheets; the number of sheet lines.
int leistungsverzeichnisAnlegen();

}  // namespace demo
