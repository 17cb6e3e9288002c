#pragma once
// The project's text store ".PLT" on a channel of the caller's own, opened
// for one call and closed at its end. When the project holds the file open
// already in the same mode, the open hands out that channel, and the close
// leaves it to its first opener.

#include "records/follow_chain.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

class EigeneTextDatei {
public:
    EigeneTextDatei();
    ~EigeneTextDatei();
    EigeneTextDatei(const EigeneTextDatei&) = delete;
    EigeneTextDatei& operator=(const EigeneTextDatei&) = delete;

    bool offen() const { return kanal_.nr > 0; }
    // An unkeyed chain of 117-character chunks: reads at most `kapazitaet`
    // chunks (element 0 unused) of the chain at `bloecke[1]` and leaves
    // their blocks in `bloecke`; writes chunks 1..n through `bloecke`.
    std::vector<std::string> lesen(const std::string& art, std::vector<int32_t>& bloecke, int16_t kapazitaet);
    ChainResult schreiben(const std::string& art, std::vector<std::string>& chunks, std::vector<int32_t>& bloecke);

private:
    Kanal kanal_;
    int32_t anz_ = 0;
    bool warOffen_ = false;
};

inline constexpr int16_t kTextSatzChunk = 117;

}  // namespace bau
