// Fuzz target of the partner list reader (addresses/partner_list.h): any
// file gives no list or one within the list's bounds.

#include "addresses/partner_list.h"
#include "core/apartment.h"
#include "fuzz/fuzz_file.h"

#include <cstdint>
#include <cstdlib>

using namespace bau;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::InputFile file(data, size);
    if (const auto rows = loadPartnerList(file.path())) {
        if (rows->size() > kMaxPartners) std::abort();
        for (const PartnerRow& row : *rows)
            if (row.Nr.size() > kMaxPartnerText || row.Company.size() > kMaxPartnerText ||
                row.Name.size() > kMaxPartnerText)
                std::abort();
    }
    Apartment::reset();
    return 0;
}
