#pragma once
// `LVZusFelderCls`: the two additional order fields of a bill-of-quantities
// entry -- order number and purchase-order number -- kept as one short
// chain of kind "F" in the project's text store (".PLT"), and picked out of
// an exchange record of the railway client's form.
//
// The caller decides where the chain head is kept: it hands the head to
// `ReadLVZuatzFelder` and stores what `WriteLVZuatzFelder` returns, so the
// class needs no position cursor. The stored text is 60 characters (two
// fields of 30, blank-padded) followed by NUL fill to the end of the block.
// A read keeps the block list, so the next write rewrites that block in
// place; a write drops it, so a second write appends a new block (blocks
// are never given back).

#include "base/variant.h"
#include "records/channels.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bau {

class LVZusFelderCls {
public:
    // Reads the machine switch "ZODFeatures" once (no start-up of its own).
    LVZusFelderCls();

    void ReadLVZuatzFelder(int32_t Ptr, const std::string& Relink, const Kanal& PLTKan, int32_t& PLTInd);
    // The first block written (Long), or 0 (Integer) when both numbers are
    // blank and nothing was written; Empty when the write failed.
    Variant WriteLVZuatzFelder(const std::string& Relink, const Kanal& PLTKan, int32_t& PLTInd);

    static std::string ParseReVUBestellnummer(const std::string& ONSatz);
    static std::string ParseReVUAuftragsnummer(const std::string& ONSatz);

    bool ReVUReg() const { return reVUReg_; }
    const std::string& AuftragsNummer() const { return auftragsNummer_; }
    void setAuftragsNummer(const std::string& v) { auftragsNummer_ = v; }
    const std::string& BestellNummer() const { return bestellNummer_; }
    void setBestellNummer(const std::string& v) { bestellNummer_ = v; }

private:
    std::string auftragsNummer_;
    std::string bestellNummer_;
    bool reVUReg_ = false;
    // Elements 0 to 101; element 1 the first block.
    std::optional<std::vector<int32_t>> kette_;
};

}  // namespace bau
