/*
 * Puts the two forms of a chain call, chunk arrays (`DB_Folgedaten`) and one stored string
 * (`readStoredChain`, `writeStoredChain`), in front of the same block geometry. A call first
 * writes its arguments into the apartment's error context, then `callOf` checks the lengths, and
 * only then does the walk or the write begin. That order matters because `callOf` may already ask
 * the user, and the dialog shows the context.
 */
#include "records/follow_chain.h"

#include "records/chain_notices.h"
#include "records/chain_steps.h"
#include "records/io_error_dialog.h"
#include "records/side_files.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace bau {

namespace {

std::string modeName(int16_t mode) {
    switch (mode) {
        case folgemodus::kOeffnen: return chainText(chaintext::kModusOeffnen);
        case folgemodus::kLesen: return chainText(chaintext::kModusLesen);
        case folgemodus::kSchreiben: return chainText(chaintext::kModusSchreiben);
        default: return {};
    }
}

// The error context of the call, with the count as passed in: built in
// place, since every read and write sets it.
void setErrorContext(int16_t mode, const Kanal& kanal, int32_t count) {
    // The apartment's own string is rewritten, not a copy, so it keeps its room from call to call.
    // The 24 digits hold a 64-bit value with its sign, which is why `ec` goes unread.
    std::string& s = FehlerKontext();
    const auto number = [&](long value) {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        s.append(digits, end);
    };
    setStepFile(kanal);
    // Mode 1 on channel 3 with a count of 250 begins "DB_Folgedaten | 1 - ", then the mode's name,
    // then " | 3 - " and so on.
    s.assign("DB_Folgedaten | ");
    number(mode);
    s += " - ";
    s += modeName(mode);
    s += " | ";
    number(kanal.nr);
    s += " - ";
    s += chainText(chaintext::kKanal);
    s += " | ";
    number(count);
    s += " - ";
    s += chainText(chaintext::kAnzahl);
    s += " | ";
}

// The geometry of a read or write. The block length is an Integer: a key
// and chunk that do not fit are an overflow, and a negative chunk length no
// geometry at all (the user is told).
std::optional<chain::Call> callOf(int16_t Laenge, const std::string& Folgeart, const std::string& Schluessel,
                                  const Kanal& kanal) {
    // Summed as int, so a `Laenge` of 32767 plus a key shows as too long instead of wrapping to a
    // negative Integer.
    const int blockLength = layout::Folgesatz::kHeadLength + int(Schluessel.size()) + Laenge;
    if (Laenge < 0 || blockLength > std::numeric_limits<int16_t>::max()) {
        const int32_t code = Laenge < 0 ? err::kIllegalCall : err::kOverflow;
        (void)dialogAsker(chain::kNurAbbrechen)(Status::Error(code, errorText(code)));
        return std::nullopt;
    }
    // An empty `Folgeart` counts as a blank; of a longer one just the first character is used.
    return chain::Call{kanal, Folgeart.empty() ? ' ' : Folgeart[0], Schluessel, Laenge, blockLength};
}

}  // namespace

ChainResult DB_Folgedaten(int16_t Modus, std::string& Dateiname, int16_t Laenge, const std::string& Folgeart,
                          const std::string& Schluessel, Kanal& kanal, int32_t& Anz,
                          std::vector<std::string>& Daten, std::vector<int32_t>& Bloecke, int16_t& n,
                          bool* KanWasOpen) {
    // Relies on the three modes being consecutive. An unknown mode is no failure to the caller: it
    // gets Complete with its arguments untouched.
    if (Modus < folgemodus::kOeffnen || Modus > folgemodus::kSchreiben) {
        FehlerKontext().clear();
        return ChainResult::Complete;
    }
    setErrorContext(Modus, kanal, Anz);

    if (Modus == folgemodus::kOeffnen) {
        bool reused = false;
        DB_Open(Dateiname, access::kBytesShared, kanal, Anz, KanWasOpen ? *KanWasOpen : reused);
        // The channel number tells whether the open succeeded; `Laenge` and the key play no part
        // in this mode.
        return kanal.nr > 0 ? ChainResult::Complete : ChainResult::Abandoned;
    }

    const std::optional<chain::Call> call = callOf(Laenge, Folgeart, Schluessel, kanal);
    if (!call) return ChainResult::Abandoned;
    if (Modus == folgemodus::kLesen) return chain::readChain(*call, Anz, Daten, Bloecke, n);
    return chain::writeChain(*call, Anz, Daten, Bloecke, n);
}

namespace chain {

ChainResult readStoredChain(int16_t Laenge, const std::string& Folgeart, const std::string& Schluessel,
                            const Kanal& kanal, int32_t& Anz, std::size_t capacity, std::string& stored,
                            std::vector<int32_t>& Bloecke, int16_t& n) {
    setErrorContext(folgemodus::kLesen, kanal, Anz);
    // Emptied before the geometry check, so an abandoned call leaves no chain of an earlier read
    // behind.
    n = 0;
    stored.clear();
    const std::optional<Call> call = callOf(Laenge, Folgeart, Schluessel, kanal);
    if (!call) return ChainResult::Abandoned;
    ChunkSink sink(stored, Laenge);
    // `n` is an Integer, so a capacity of 40000 is cut to 32767.
    return readChunks(*call, Anz, sink, std::min<std::size_t>(capacity, std::numeric_limits<int16_t>::max()),
                      Bloecke, n);
}

ChainResult writeStoredChain(int16_t Laenge, const std::string& Folgeart, const std::string& Schluessel,
                             const Kanal& kanal, int32_t& Anz, std::string_view stored, std::vector<int32_t>& Bloecke,
                             int16_t n) {
    setErrorContext(folgemodus::kSchreiben, kanal, Anz);
    const std::optional<Call> call = callOf(Laenge, Folgeart, Schluessel, kanal);
    if (!call) return ChainResult::Abandoned;
    // The source is built only after `callOf` has refused a negative `Laenge`.
    return writeChunks(*call, Anz, ChunkSource(stored, Laenge), Bloecke, n);
}

}  // namespace chain

}  // namespace bau
