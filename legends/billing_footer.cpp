// `AmblFussDrucken`: the footer of the measurement sheets, drawn in the page
// footer area under the heading of "Leg_Ambl01" and "Leg_Ambl01P". The
// sheet and page number, a framed field of two halves (date caption,
// signature caption and picture each), then the short stamp-and-version
// line or, with `AmblStandFuß`, the standard footer with project and page.
//
// Halves of the usable width round half to even; an operation that places
// anything by the usable width reads it once, just before it. A parameter 9
// that is no number stops the footer at its date caption with error 13;
// what was drawn before stays.

#include "legends/billing_legends.h"

#include "base/date_text.h"
#include "base/numbers.h"
#include "base/path_helpers.h"
#include "base/print_setup.h"
#include "base/project_basics.h"
#include "base/settings.h"
#include "base/strings.h"
#include "legends/billing_texts.h"
#include "platform/system/version.h"
#include "platform/textservice/textdienst.h"
#include "project/project_state.h"

#include <cstdio>

namespace bau {

namespace {

constexpr int32_t kFuss = kAreaFooter;

int32_t haelfte(int32_t breite, double plus = 0) { return CLng(breite / 2.0 + plus); }

// A picture name counts when, trimmed, it is neither empty nor the
// interface's word for "no picture" (text 2800).
bool bildGueltig(const std::string& name) {
    const std::string n = Trim(name);
    return !n.empty() && n != Trim(textdienst().GetText(2800, 0, 0));
}

// Text 95, the application, "Version" and the server's version, then the
// installation id after text 100.
std::string versionsZeile() {
    const Einstellungen& e = einstellungen();
    Textdienst& t = textdienst();
    char neben[8];
    std::snprintf(neben, sizeof neben, "%02d", version::kMinor);
    std::string z = t.GetDruckText(95) + " " + e.glAppTitel + " " + t.GetText(16345, 0, 0) + " ";
    z += std::to_string(version::kMajor) + "." + neben + " - ";
    z += t.GetDruckText(100) + " " + e.glInstallationsKennung;
    return z;
}

// Sheet and page number, the frame with its two halves, the pictures.
int32_t rahmen(Paginor_4& pp, const LegendenZustand& z) {
    const std::string& font = einstellungen().glPPFont;
    Textdienst& t = textdienst();
    pp.SetFont(font, 10.0, false, false, false);
    const Variant& blatt = z.LegendePar[3];
    const Variant& seite = z.LegendePar[2];
    if (blatt > Variant() && seite >= Variant(int16_t(1))) {
        pp.SetCurrentY(0, kFuss);
        const int32_t mitte = haelfte(pp.UsableWidth());
        pp.PrintCaption(mitte, t.GetDruckText(1235) + " " + CStr(blatt) + "." + CStr(seite), 3, false);
    }
    pp.SetPen(1, 0, 2);
    const int32_t h = CLng(pp.TextHeight(legenden::texte::kMessText));
    int32_t w = pp.UsableWidth();
    pp.DrawBox(0, h, w, h + 230, kFuss);
    w = pp.UsableWidth();
    pp.DrawLine(haelfte(w), h, haelfte(w), h + 230, kFuss);
    pp.SetCurrentY(h + 180, kFuss);
    const std::string datum = Dat_NumZuText(CLng(z.LegendePar[9]));
    pp.PrintCaption(20, t.GetDruckText(715) + " " + datum, 1, false);
    pp.PrintCaption(500, t.GetDruckText(720), 1, false);
    w = pp.UsableWidth();
    pp.PrintCaption(haelfte(w, 20), LCase(t.GetDruckText(710)) + legenden::texte::kDatumMaske, 1, false);
    pp.PrintCaption(1400, t.GetDruckText(730), 1, false);
    if (z.LegendePar[10] != Variant(int16_t(3))) {
        const ProjektWerte& werte = projektZustand().werte;
        const std::string& ordner = einstellungen().glExePf;
        if (bildGueltig(werte.AufmassFussText1)) {
            w = pp.UsableWidth();
            pp.DrawPicture(10, h + 10, haelfte(w, -10), h + 170, ordner + werte.AufmassFussText1, kFuss, 11);
        }
        if (bildGueltig(werte.AufmassFussText2)) {
            w = pp.UsableWidth();
            pp.DrawPicture(haelfte(w, 10), h + 10, w - 10, h + 170, ordner + werte.AufmassFussText2, kFuss, 11);
        }
    }
    return h;
}

void kurzerFuss(Paginor_4& pp) {
    pp.SetFont(std::nullopt, 6.0);
    const int32_t fuss = pp.FooterHeight();
    pp.SetCurrentY(CLng(fuss - pp.TextHeight(legenden::texte::kMessText)), kFuss);
    pp.PrintCaption(0, PP_FussStempel(), 1, false);
    if (einstellungen().glDrPrj == -1)
        pp.PrintCaption(400, textdienst().GetDruckText(85) + ": " + D_PfadKuerzen(projektBasis().AktPrjPfad), 1,
                        false);
    const int32_t w = pp.UsableWidth();
    pp.PrintCaption(w, versionsZeile(), 2, true);
}

void standardFuss(Paginor_4& pp, const PPLegendenCls& legende, int32_t h) {
    Textdienst& t = textdienst();
    pp.SetFont(einstellungen().glPPFont, 10.0, false, false, false);
    pp.SetCurrentY(h + 230, kFuss);
    pp.PrintCaption(0, t.GetText(10, 0, 0) + ": " + projektBasis().AktPrjPfad, 1, false);
    const int32_t w = pp.UsableWidth();
    const int64_t seite = int64_t(legende.AmblNrSeite1) + pp.PageNumber() - 1;
    pp.PrintCaption(w, t.GetText(2280, 0, 0) + ": " + std::to_string(seite), 2, true);
    pp.MarkLine(1, 0, 0, 0, 4);
    pp.SetFont(std::nullopt, 6.0);
    pp.PrintCaption(0, PP_FussStempel(), 1, false);
    const int32_t w2 = pp.UsableWidth();
    pp.PrintCaption(w2, versionsZeile(), 2, true);
}

}  // namespace

void AmblFussDrucken(PPLegendenCls& legende) {
    Paginor_4& pp = legende.PP();
    const int32_t h = rahmen(pp, legende.zustand());
    if (legende.AmblStandFuß == 0)
        kurzerFuss(pp);
    else
        standardFuss(pp, legende, h);
}

}  // namespace bau
