#include "base/project_basics.h"

#include "base/apartment.h"

namespace bau {

namespace {
PerApartment<ProjektBasis> g_projektBasis;
}

ProjektBasis& projektBasis() { return g_projektBasis.get(); }

}  // namespace bau
