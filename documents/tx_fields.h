#pragma once
// Inside the document field list: the running builder of `GetFelder` and
// the project reads its groups share. Not for other callers.

#include "core/document_field.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bau {

class TXAllgCls;

// Entries go to indexes 1, 2, 3 ... of the caller's array, in fill order.
struct TxFelderBau {
    TXAllgCls& tx;
    std::vector<DokFeld>& felder;
    std::size_t index = 0;
    std::map<int32_t, std::string> kopfSaetze = {};

    void add(int16_t nr, std::string bez, std::string tag, std::string wert, int32_t gruppe,
             int32_t aktualisierbar = 0);
    std::string countryName(const std::string& code);
    // Header fields of ".PLV" as the free functions below give them, each
    // record read once per list: the list shows one state of the header.
    std::string kopfText(int32_t satz, int16_t pos, int16_t len);
    std::string kopfBetrag(int32_t satz, int16_t pos);
    int32_t kopfLong(int32_t satz, int16_t pos);
    bool sbDruckAktiv() const;
    void freePrintVariables();
};

// The text of number n from the text service.
std::string txText(int32_t n);

// Whether the open project may be read: its ".PLV" channel is live and its
// path is set. While not, every project value is empty and nothing is read.
bool txProjektLesbar();
// A header text of ".PLV" (record length 384), right-trimmed; empty while
// the project may not be read.
std::string txKopfText(int32_t satz, int16_t pos, int16_t len);
// A header Long (4 bytes); 0 while the project may not be read.
int32_t txKopfLong(int32_t satz, int16_t pos);

// The groups, each filling its entries in table order.
void txGruppeProjekt(TxFelderBau& b, int32_t M);
void txGruppe2(TxFelderBau& b, int32_t M);
void txGruppe4(TxFelderBau& b, int32_t M);
void txGruppeHoch(TxFelderBau& b);
void txGruppe8(TxFelderBau& b);
void txGruppe128(TxFelderBau& b);

}  // namespace bau
