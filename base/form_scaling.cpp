// The form scale factor and the two helpers of forms that size controls
// themselves.

#include "base/form_scaling.h"

#include "base/numbers.h"
#include "base/settings.h"
#include "base/startup_steps.h"
#include "core/apartment.h"
#include "platform/dialog/desktop.h"

namespace bau {

namespace {

struct FormScaleState {
    double faktor = 1.0;
};
PerApartment<FormScaleState> gFormScale;

// The screens a factor belongs to, in twips.
double faktorDesBildschirms(const Screen& s) {
    const int32_t w = s.widthTwips(), h = s.heightTwips();
    if (w == 9600 && h == 7200) return 1.0;
    if (w == 12000 && h == 9000) return 1.1;
    if (w >= 15360 && h >= 11520) return 1.2;
    return 1.0;
}

}  // namespace

double glFormFaktor() { return gFormScale->faktor; }

void L_Skalierung(float& groesse) {
    const Einstellungen& e = einstellungen();
    double f = 1.0;
    if (e.glAnpassen == 0)
        f = faktorDesBildschirms(desktop().screen());
    else if (e.glAnpassen > 0)
        f = e.glAnpassen;
    // The scaled base size as a Single, back to a factor.
    const double b = groesse;
    f = static_cast<double>(static_cast<float>(b * f)) / b;
    if (e.glSprache == "Russland") f *= 1.2;
    gFormScale->faktor = f;
}

Variant L_Skaliert(const Variant& wert) { return Variant(glFormFaktor()) * wert; }

Integer L_SystemMetrikTwips(Long& metrik) {
    const Screen& s = desktop().screen();
    switch (metrik) {
        case metric::kVScrollWidth:
        case metric::kFrameWidth: return CInt(double(s.systemMetric(metrik)) * s.twipsPerPixelX);
        case metric::kHScrollHeight:
        case metric::kCaptionHeight:
        case metric::kMenuHeight:
        case metric::kFrameHeight: return CInt(double(s.systemMetric(metrik)) * s.twipsPerPixelY);
        default: return 0;
    }
}

}  // namespace bau
