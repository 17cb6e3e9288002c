/*
 * Keeps one host form per apartment and forwards progress and pointer changes to whichever hooks
 * are installed; BusyPointer sets the pointer through that form.
 */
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

void MDIMainForm::setMousePointer(int16_t v) {
    mousePointer_ = v;
    if (pointerHook_) pointerHook_(v);
}

MDIMainForm& MDIMain() { return g_mdiMain.get(); }

BusyPointer::BusyPointer(bool shown) : shown_(shown) {
    if (shown_) MDIMain().setMousePointer(kHourglass);
}

// Clearing shown_ makes a later call, such as the destructor's, do nothing, so it cannot overwrite
// a pointer set since.
void BusyPointer::end() {
    if (!shown_) return;
    shown_ = false;
    MDIMain().setMousePointer(kDefault);
}

}  // namespace bau
