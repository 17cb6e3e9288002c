// The bill of quantities of the example job: a shell construction in four
// groups. The sheets use the master resources, formula lines with
// variables, one reference to another position, and one material that the
// master data lack (it shows up in the list of missing resources).

#include "examples/demo_data.h"

namespace demo {

namespace {

// Supplies the example bill as one constant table: group headings made by a small helper, and
// positions with unit, quantity and sheet lines written out as literals. The bill routine in
// demo_data.cpp walks the table from front to back and enters each row under its number, so the
// table's order is the order of entry. A heading carries no unit, quantity or lines, and its flag
// makes that routine store it as a group. Positions leave the flag out and so get its default,
// false.
Position gruppe(const char* nr, const char* text) { return Position{nr, text, "", 0, {}, true}; }

}  // namespace

const std::vector<Position>& leistungsverzeichnis() {
    static const std::vector<Position> lv = {
        gruppe("01", "Erdarbeiten"),
        {"01.0010", "Humus abtragen und lagern", "m²", 1250,
         {{"#", "D=0.25", ""}, {"GBAGGER20", "D*0.03", "110"}, {"LMF", "D*0.03", "110"}}},
        {"01.0020", "Baugrubenaushub maschinell", "m³", 860,
         {{"#", "H=0.045", ""}, {"GBAGGER20", "H", "110"}, {"LMF", "H", "110"}, {"LHA", "0.02", "110"}}},
        {"01.0030", "Fundamentaushub", "m³", 145,
         {{"#", "H=0.08", ""}, {"GBAGGER20", "H", "110"}, {"LMF", "H", "110"}, {"LHA", "H*2", "110"}}},
        {"01.0040", "Rollierung unter Bodenplatte", "m³", 96,
         {{"MKIES", "1.9", ""}, {"GWALZE", "0.12", "120"}, {"LHA", "0.35", "120"}}},
        {"01.0050", "Trennvlies verlegen", "m²", 480, {{"MVLIES", "1.1", ""}, {"LHA", "0.03", "120"}}},
        {"01.0060", "Arbeitsraum hinterfüllen", "m³", 210,
         {{"#", "V=1.15", ""}, {"MKIES", "V*1.8", ""}, {"GWALZE", "0.1", "120"}, {"LHA", "0.25", "120"}}},
        {"01.0070", "Aushub abtransportieren", "m³", 650,
         {{"GBAGGER20", "0.02", "110"}, {"LMF", "0.02", "110"}, {"ADEPONIE", "1", ""}}},

        gruppe("02", "Beton- und Stahlbetonarbeiten"),
        {"02.0010", "Fundamentbeton C25/30", "m³", 78,
         {{"MBETON-C25", "1.02", ""}, {"LFA", "0.55", "210"}, {"LHA", "0.85", "210"}, {"GRUETTLER", "0.4", "210"}}},
        {"02.0020", "Bodenplatte C30/37, d = 25 cm", "m³", 120,
         {{"MBETON-C30", "1.02", ""}, {"LFA", "0.45", "210"}, {"LHA", "0.7", "210"}, {"GRUETTLER", "0.35", "210"},
          {"GKRAN", "0.3", "210"}}},
        {"02.0030", "Schalung Fundamente", "m²", 190,
         {{"MSCHAL", "1.05", ""}, {"LFA", "0.6", "220"}, {"LHA", "0.3", "220"}}},
        {"02.0040", "Schalung Wände, beidseitig", "m²", 540,
         {{"#", "S=2", ""}, {"MSCHAL", "S*0.55", ""}, {"LFA", "S*0.4", "220"}, {"LHA", "S*0.2", "220"},
          {"GKRAN", "0.08", "220"}}},
        {"02.0050", "Stahlbetonwände C30/37", "m³", 95,
         {{"MBETON-C30", "1.03", ""}, {"LFA", "0.9", "210"}, {"LHA", "1.1", "210"}, {"GKRAN", "0.45", "210"},
          {"GRUETTLER", "0.5", "210"}}},
        {"02.0060", "Betonstahl B550 liefern und verlegen", "t", 14.5,
         {{"MBST-550", "1", ""}, {"LFA", "12", "230"}, {"LHA", "6", "230"}, {"GKRAN", "1.5", "230"}}},
        {"02.0070", "Deckenplatte C30/37, d = 22 cm", "m²", 410,
         {{"#", "D=0.22", ""}, {"MBETON-C30", "D*1.02", ""}, {"LFA", "D*0.5", "210"}, {"LHA", "D*0.8", "210"},
          {"GKRAN", "D*0.3", "210"}}},
        {"02.0080", "Deckenplatte inkl. Bewehrung 20 kg/m²", "m²", 410,
         {{"R02.0070", "1", ""}, {"#", "B=20/1000", ""}, {"MBST-550", "B", ""}, {"LFA", "B*12", "230"},
          {"LHA", "B*6", "230"}}},

        gruppe("03", "Mauerarbeiten"),
        {"03.0010", "Außenmauerwerk 38 cm", "m²", 620,
         {{"#", "D=0.38", ""}, {"MZIEGEL38", "1.03", ""}, {"MMOERTEL", "D*0.045", ""}, {"LFA", "0.85", "310"},
          {"LHA", "0.45", "310"}, {"GKRAN", "0.05", "310"}}},
        {"03.0020", "Innenmauerwerk 25 cm", "m²", 780,
         {{"#", "D=0.25", ""}, {"MZIEGEL25", "1.03", ""}, {"MMOERTEL", "D*0.045", ""}, {"LFA", "0.7", "310"},
          {"LHA", "0.38", "310"}, {"GKRAN", "0.04", "310"}}},
        {"03.0030", "Überlagen versetzen", "Stk", 64, {{"LFA", "0.4", "310"}, {"LHA", "0.4", "310"}}},
        {"03.0040", "Stürze betonieren", "m", 45,
         {{"#", "Q=0.25*0.3", ""}, {"MBETON-C25", "Q*1.05", ""}, {"MSCHAL", "0.9", ""}, {"LFA", "0.9", "310"},
          {"LHA", "0.5", "310"}}},
        {"03.0050", "Mauerwerk ausfugen", "m²", 350, {{"MMOERTEL", "0.004", ""}, {"LFA", "0.12", "310"}}},
        {"03.0060", "Fensterbänke innen", "m", 120, {{"MFENSTERBANK", "1", ""}, {"LFA", "0.3", "310"}}},

        gruppe("04", "Abdichtung und Dämmung"),
        {"04.0010", "Perimeterdämmung XPS 10 cm", "m²", 260,
         {{"MXPS", "1.05", ""}, {"LFA", "0.18", "410"}, {"LHA", "0.08", "410"}}},
        {"04.0020", "Trennlage unter Dämmung", "m²", 260, {{"MVLIES", "1.1", ""}, {"LHA", "0.02", "410"}}},
        {"04.0030", "Bauwerksabdichtung", "m²", 310,
         {{"MBITUMEN", "1.15", ""}, {"LFA", "0.22", "410"}, {"LHA", "0.1", "410"}}},
        {"04.0040", "Polierstunden Abdichtung", "h", 24, {{"LPO", "1", "410"}}},
    };
    // The table is built on the first call and lives until the program ends, so callers may keep
    // the reference and loop over it without a copy. Later calls return the same object. Being
    // const, it can be changed only in the literals above. A renamed resource number must be
    // changed in the master tables of demo_data.cpp too, or the sheet line no longer finds its
    // resource.
    return lv;
}

}  // namespace demo
