/*
 * Carries the unkeyed chains between memory and ".PLT" while one object lives. The constructor
 * takes the channel, and both chain methods check it before calling `DB_Folgedaten`, so a failed
 * open ends in an empty read or an abandoned write. `warOffen_` travels from the open to the close
 * in the destructor.
 */
#include "project/text_store.h"

#include "project/header_fields.h"
#include "project/project_state.h"

namespace bau {

EigeneTextDatei::EigeneTextDatei() { seitendateiOeffnen(AktPrjPfad() + ".PLT", kanal_, anz_, warOffen_); }

EigeneTextDatei::~EigeneTextDatei() {
    try {
        if (kanal_.nr > 0) DB_Close(kanal_, warOffen_);
    } catch (...) {
        // The end of a call never fails; the channel goes with the next close-all.
    }
}

std::vector<std::string> EigeneTextDatei::lesen(const std::string& art, std::vector<int32_t>& bloecke,
                                                int16_t kapazitaet) {
    std::vector<std::string> daten(std::size_t(kapazitaet) + 1);
    // The head stands in element 1, so a caller may pass just that much; the list grows here and
    // keeps it.
    if (bloecke.size() < std::size_t(kapazitaet) + 2) bloecke.resize(std::size_t(kapazitaet) + 2, 0);
    int16_t n = 0;
    std::string keinName;
    // A head of 0 or 1 names no chain: `n` stays 0 and the result holds only the unused element 0.
    if (offen() && bloecke[1] > 1)
        (void)DB_Folgedaten(folgemodus::kLesen, keinName, kTextSatzChunk, art, "", kanal_, anz_, daten, bloecke, n);
    daten.resize(std::size_t(n) + 1);
    return daten;
}

ChainResult EigeneTextDatei::schreiben(const std::string& art, std::vector<std::string>& chunks,
                                       std::vector<int32_t>& bloecke) {
    if (!offen()) return ChainResult::Abandoned;
    // Element 0 carries no text, so `chunks` must hold at least that element; three texts arrive
    // as four elements and give 3.
    int16_t n = int16_t(chunks.size() - 1);
    std::string keinName;
    return DB_Folgedaten(folgemodus::kSchreiben, keinName, kTextSatzChunk, art, "", kanal_, anz_, chunks, bloecke, n);
}

}  // namespace bau
