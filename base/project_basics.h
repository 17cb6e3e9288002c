#pragma once
// The few values of the open project that the runtime base and the record
// layer read: the project's base path, its folder and file name, and its
// currency decimals. The project module (project/project_state.h) fills them
// when it opens a project; closing a project does not clear them (the
// documents folder, the event log, the print list and the print setup keep
// naming it).

#include <cstdint>
#include <string>

namespace bau {

struct ProjektBasis {
    std::string AktPrjPfad;    // upper-cased base path without extension; "" until a project was opened
    std::string PrjOrdner;     // folder of AktPrjPfad with its closing separator
    std::string PrjDateiName;  // file-name part of AktPrjPfad
    int16_t WaehRu = 0;      // currency decimals of the project, 0 to 3
};

ProjektBasis& projektBasis();

}  // namespace bau
