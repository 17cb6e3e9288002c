// The free print variables: the address placeholders that a text document
// can carry, as rows of the document field type.

#include "addresses/adr_engine.h"

#include <array>

namespace bau {

namespace {

struct PrintVar {
    int16_t id;
    const char* caption;
};

constexpr std::array<PrintVar, ADRV3Cls::kAnzFreieDruckVars> kPrintVars{{
    {2000, "Matchcode"},        {2003, "Anrede"},           {2004, "Name 1"},    {2005, "Name 2"},
    {2006, "Name 3"},           {2007, "Straße"},           {2008, "Postfach"},  {2009, "Plz"},
    {2010, "Ort"},              {2011, "Telefon 1"},        {2012, "Telefon 2"}, {2013, "Fax"},
    {2014, "E-Mail"},           {2015, "Homepage"},         {2016, "Anmerkung"}, {2021, "Ansprechperson 1"},
    {2022, "Ansprechperson 2"}, {2023, "Ansprechperson 3"}, {2025, "Ländercode"},
}};

constexpr int32_t kFeldTyp = 16;
constexpr int32_t kGruppe = 32;

}  // namespace

void ADRV3Cls::InitFreieDruckVars(std::vector<DokFeld>& FDArray) const {
    FDArray.assign(kPrintVars.size() + 1, DokFeld{});
    for (std::size_t i = 0; i < kPrintVars.size(); ++i) {
        DokFeld& f = FDArray[i + 1];
        f.FeldNr = kPrintVars[i].id;
        f.FeldTyp = kFeldTyp;
        f.Aktualisierbar = 0;
        f.Bez = kPrintVars[i].caption;
        // The placeholder is the caption in braces.
        f.Platzhalter = "{" + f.Bez + "}";
        f.Gruppe = kGruppe;
    }
}

}  // namespace bau
