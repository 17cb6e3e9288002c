#include "base/host_form.h"

#include "core/apartment.h"

namespace bau {

namespace {
PerApartment<MDIMainForm> g_mdiMain;
}

void MDIMainForm::StatusBar_Handler(int16_t Aktion, int32_t Wert1, int32_t Wert2,
                                    const std::string& Kommentar) {
    if (progress_) progress_(Aktion, Wert1, Wert2, Kommentar);
}

void MDIMainForm::AddToSubclass(int64_t, int32_t) {}
void MDIMainForm::RemoveFromSubClass(int64_t, int32_t) {}
void MDIMainForm::QMggfWeg() {}
void MDIMainForm::QMggfHer() {}

MDIMainForm& MDIMain() { return g_mdiMain.get(); }

}  // namespace bau
