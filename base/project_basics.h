#pragma once
// The few values of the open project that the runtime base and the record
// layer read: the project's base path and its currency decimals. The project
// module fills them when it opens a project; closing a project does not
// clear the path (the documents folder and the event log keep naming it).

#include <cstdint>
#include <string>

namespace bau {

struct ProjektBasis {
    std::string AktPrjPfad;  // upper-cased base path without extension; "" until a project was opened
    int16_t WaehRu = 0;      // currency decimals of the project, 0 to 3
};

ProjektBasis& projektBasis();

}  // namespace bau
