#pragma once
// `KACls`: serves a copy of calculation lines from one project (source) into
// another (target). The "&" names the copied lines use and the target lacks
// are copied as whole rows, text and value as stored, from the source's
// global variables into the target's, which are then stored as the target's
// chain "V". Nothing in the server drives it yet: the copying caller fills
// `KopierteK7Zeilen` and calls `GlobVarTabsRead`, `LookForGlobK7VarsInAnsatz`
// (once or more) and `UpdateGlobZielTabelle` in this order, without another
// read or write of global rows in between (the chain's block list is the
// apartment's one). The target's channels must stay open throughout.

#include "calc/global_variables.h"
#include "layouts/k7_line.h"
#include "records/channels.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

// The copied lines, numbered from 1 (element 0 unused); one table per
// apartment, filled by the copying caller.
std::vector<K7Zeile>& KopierteK7Zeilen();

class KACls {
public:
    // The record numbers are kept by address: the target's one is updated
    // when `UpdateGlobZielTabelle` writes, so it must outlive that call.
    void GlobVarTabsRead(const Kanal& QLVKan, const Kanal& QK7Kan, int32_t& QK7Ind, const Kanal& ZLVKan,
                         const Kanal& ZK7Kan, int32_t& ZK7Ind);
    void LookForGlobK7VarsInAnsatz(int16_t AnzK7Rows);
    void UpdateGlobZielTabelle();

    const std::vector<std::string>& namen() const { return namen_; }

private:
    void CopyVarRowIfDefined(std::size_t zielZeile, std::size_t quellZeile);

    Kanal ZLVKan_, ZK7Kan_;
    int32_t* ZK7Ind_ = nullptr;
    std::vector<GlobVarZeile> quelle_;
    std::vector<GlobVarZeile> ziel_;
    int16_t zielAnzahl_ = 0;
    std::vector<std::string> namen_;  // in the order found
};

}  // namespace bau
