/*
 * Keeps one check for the whole process in a function-local static, so registering works even
 * during static initialisation.
 */
#include "project/close_guard.h"

namespace bau {

namespace {

SchliessenVerweigert& pruefung() {
    static SchliessenVerweigert p;
    return p;
}

}  // namespace

void setProjektSchliessenPruefung(SchliessenVerweigert p) { pruefung() = std::move(p); }

bool projektSchliessenVerweigert(const std::string& quelle) { return pruefung() && pruefung()(quelle); }

}  // namespace bau
