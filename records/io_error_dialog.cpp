#include "records/io_error_dialog.h"

#include "base/apartment.h"

namespace bau {

namespace {
struct DialogState {
    std::string fehlerKontext;
};
PerApartment<DialogState> gDialog;
}  // namespace

std::string& FehlerKontext() { return gDialog->fehlerKontext; }

int16_t askAfterIoError(const Status&, const std::string&) { return antwort::kAbbrechen; }

int16_t askAfterInternalError(int16_t, const std::string&, const std::string&) { return antwort::kAbbrechen; }

}  // namespace bau
