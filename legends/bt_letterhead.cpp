// The letterhead "BTB" of the site diary (see bt_letterhead.h). Page
// geometry is read at each step that uses it, in the order the step's
// arguments name it; [v] is v rounded half to even.

#include "legends/bt_letterhead.h"

#include "base/basic_types.h"
#include "base/format.h"
#include "base/numbers.h"
#include "base/path_helpers.h"
#include "base/settings.h"
#include "legends/layout_rows.h"
#include "legends/office_legends.h"
#include "platform/system/version.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/files.h"
#include "platform/utility/text_ops.h"
#include "project/project_state.h"

#include <limits>

namespace bau::legenden {

namespace {

// Draws the letterhead in a fixed order: frame, logo or company name, header texts, continuation
// note, footer. The steps share the page object, on which each sets font and position for what
// follows, and the legend state, whose element 4 the header texts raise before the continuation
// note reads it. Changing the order would therefore change the page numbers printed. Integer sums
// are formed in 64 bits and narrowed by lang, which raises an overflow instead of wrapping.
constexpr const char* kMessText = "\xC4g";  // "Äg", the line height's measure
constexpr int32_t kGrau = 13684944;         // RGB 208, 208, 208
constexpr int32_t kBildModus = 11;

// Takes the sum in 64 bits so that the range can be tested before narrowing: 2147483647 passes,
// 2147483648 raises.
int32_t lang(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) raiseOverflow();
    return static_cast<int32_t>(v);
}

// [UW / 2 + d]
int32_t halbe(Paginor_4& pp, double d = 0) { return CLng(pp.UsableWidth() / 2.0 + d); }

// Prints at once, unlike the layout builder of the same name, which only describes a step; the
// page object as first argument tells the two apart.
void caption(Paginor_4& pp, int32_t x, const std::string& text, int32_t align, bool endLine) {
    pp.PrintCaption(x, text, align, endLine, -1, 0, std::string());
}

std::string druckText(int32_t n) { return textdienst().GetDruckText(n); }

// The grey band has to be drawn while the grey fill is set; the fill and pen are then changed for
// the outlines and dividing lines that follow.
void rahmen(Paginor_4& pp) {
    pp.SetPen(0, 5, 0);
    pp.SetFill(std::nullopt, kGrau, std::nullopt);
    {
        const int32_t x1 = halbe(pp);
        const int32_t x2 = pp.UsableWidth();
        pp.DrawBox(x1, 0, x2, pp.HeaderHeight(), kAreaHeader);
    }
    pp.SetFill(0, std::nullopt, std::nullopt);
    pp.SetPen(1, 0, 5);
    {
        const int32_t x2 = pp.UsableWidth();
        // The outer box is drawn in header coordinates but spans the whole page, so its lower edge
        // is the sum of all areas and two gaps, less 50. Heights of 400, 100, 2000 and 300 with a
        // gap of 50 give 2900 - 50 = 2850.
        int64_t seite = pp.HeaderHeight();
        seite += pp.LegendHeight();
        seite += 2 * int64_t(pp.AreaGap());
        seite += pp.BodyHeight();
        seite += pp.FooterHeight();
        pp.DrawBox(0, 0, x2, lang(seite - 50), kAreaHeader);
    }
    {
        const int32_t y1 = pp.HeaderHeight();
        const int32_t x2 = pp.UsableWidth();
        pp.DrawLine(0, y1, x2, pp.HeaderHeight(), kAreaHeader);
    }
    pp.DrawLine(0, 0, pp.UsableWidth(), 0, kAreaFooter);
    {
        const int32_t x1 = halbe(pp);
        const int32_t x2 = halbe(pp);
        pp.DrawLine(x1, 0, x2, pp.HeaderHeight(), kAreaHeader);
    }
    {
        // The middle line continues through the footer and stops 50 short of its height, the same
        // 50 taken off the outer box.
        const int32_t x1 = halbe(pp);
        const int32_t x2 = halbe(pp);
        pp.DrawLine(x1, 0, x2, lang(int64_t(pp.FooterHeight()) - 50), kAreaFooter);
    }
}

void logoOderFirma(Paginor_4& pp) {
    const Einstellungen& e = einstellungen();
    const std::string logo = e.glExePf + btBildNamen().BTLogoDatei;
    // Only a file of at least one byte counts as a logo; otherwise the company name is printed in
    // its place.
    if (util::FileSize(logo) >= 1) {
        // Ends the picture 10 left of the middle line. A usable width of 1901 gives 950.5 - 10 =
        // 940.5, rounded to the even 940.
        const int32_t x2 = halbe(pp, -10);
        pp.DrawPicture(10, 10, x2, lang(int64_t(pp.HeaderHeight()) - 10), logo, kAreaHeader, kBildModus);
        return;
    }
    pp.SetFont(e.glPPFont, 9.0, false, false, false, false);
    pp.SetCurrentY(30, kAreaHeader);
    caption(pp, 20, druckText(740), L, true);
    caption(pp, 20, e.AnwenderFirma, L, false);
}

// The host's three texts and the page counter in the grey band.
void kopfTexte(Paginor_4& pp, LegendenZustand& z) {
    const std::string& font = einstellungen().glPPFont;
    pp.SetFont(font, 18.0, false, false, false, false);
    pp.SetCurrentY(30, kAreaHeader);
    // This caption leaves the line open, so the second text lands on the same line at the right
    // margin and ends it.
    caption(pp, halbe(pp, 20), z.LegendePar[1].toString(), L, false);
    caption(pp, lang(int64_t(pp.UsableWidth()) - 20), z.LegendePar[2].toString(), R, true);
    pp.AdvanceY(30);
    pp.SetFont(std::nullopt, 12.0, true);
    caption(pp, halbe(pp, 20), z.LegendePar[3].toString(), L, false);
    pp.SetFont(std::nullopt, 10.0, false);
    // Stored back only when the addition succeeded.
    z.LegendePar[4] = z.LegendePar[4] + Variant(int16_t(1));
    // From here element 4 already holds the raised value: a host that starts it at 0 gets 1 on the
    // first page.
    const int32_t x = lang(int64_t(pp.UsableWidth()) - 20);
    caption(pp, x, druckText(90) + " : " + Format(z.LegendePar[4].toDouble(), "####"), R, true);
}

void fortsetzung(Paginor_4& pp, LegendenZustand& z) {
    // Runs after the counter was raised, so it compares this page's own number. Both tests are
    // evaluated before the return, even if the first one fails.
    const bool zaehlt = (z.LegendePar[4] <=> Variant(int16_t(1))) >= 0;
    const bool weiter = legendeParGesetzt(z.LegendePar[5]);
    if (!zaehlt || !weiter) return;
    // A y of minus one line height in footer coordinates puts the note above the footer's top
    // line.
    pp.SetCurrentY(CLng(-pp.TextHeight(kMessText)), kAreaFooter);
    const int32_t x = lang(int64_t(pp.UsableWidth()) - 10);
    // The sum is only printed, not stored: page 2 announces 3, and the next page does its own
    // counting.
    const Variant naechste = z.LegendePar[4] + Variant(int16_t(1));
    caption(pp, x, druckText(1230) + " " + naechste.toString(), R, false);
}

// A footer picture; a name of blanks only would ask for the program folder
// as a picture, so that field stays empty.
void fussBild(Paginor_4& pp, const std::string& name, bool links) {
    if (util::QPTrim(name).empty()) return;
    const std::string datei = einstellungen().glExePf + name;
    // The pictures share the height but mirror each other about the middle: a usable width of 2000
    // gives 100 to 900 on the left and 1100 to 1900 on the right. Merging the branches would
    // change the order in which the geometry is read.
    if (links) {
        const int32_t y1 = CLng(pp.TextHeight(kMessText) + 10);
        const int32_t x2 = halbe(pp, -100);
        pp.DrawPicture(100, y1, x2, lang(int64_t(pp.FooterHeight()) - 60), datei, kAreaFooter, kBildModus);
    } else {
        const int32_t x1 = halbe(pp, 100);
        const int32_t y1 = CLng(pp.TextHeight(kMessText) + 10);
        const int32_t x2 = lang(int64_t(pp.UsableWidth()) - 100);
        pp.DrawPicture(x1, y1, x2, lang(int64_t(pp.FooterHeight()) - 60), datei, kAreaFooter, kBildModus);
    }
}

void fuss(Paginor_4& pp) {
    pp.SetCurrentY(10, kAreaFooter);
    pp.SetFont(std::nullopt, 9.0);
    caption(pp, CLng(pp.UsableWidth() / 4.0), druckText(750), C, false);
    // The two captions are centred at one and three quarters of the width, 500 and 1500 for a
    // width of 2000. The product is range-checked before it is divided.
    caption(pp, CLng(double(lang(int64_t(pp.UsableWidth()) * 3)) / 4.0), druckText(755), C, false);
    const BTBildNamen& bilder = btBildNamen();
    fussBild(pp, bilder.BTBildLinks, true);
    fussBild(pp, bilder.BTBildRechts, false);
    {
        const double fh = pp.FooterHeight();
        // Puts the last line one text height above the footer's lower end; the project path and
        // the version line share it, since neither ends the line.
        pp.SetCurrentY(CLng(fh - pp.TextHeight(kMessText)), kAreaFooter);
    }
    caption(pp, 10, druckText(85) + ": " + D_PfadKuerzen(AktPrjPfad()), L, false);
    pp.SetFont(std::string("Arial"), 6.0, false, false, false);
    caption(pp, pp.UsableWidth(), btVersionsZeile(version::kMajor, version::kMinor), R, false);
}

}  // namespace

// The major number is printed unpadded and the minor one padded, so 3 and 5 read "Vers. 3.05".
std::string btVersionsZeile(int major, int minor) {
    const Einstellungen& e = einstellungen();
    return druckText(95) + " " + e.glAppTitel + " Vers. " + std::to_string(major) + "." + Format(minor, "00") +
           " - " + druckText(100) + " " + e.glInstallationsKennung;
}

// An error raised by the counter is not caught here: the frame, the logo and the first three texts
// are then already drawn, and the footer is not.
void btBriefkopf(PPLegendenCls& legende) {
    Paginor_4& pp = legende.PP();
    LegendenZustand& z = legende.zustand();
    rahmen(pp);
    logoOderFirma(pp);
    kopfTexte(pp, z);
    fortsetzung(pp, z);
    fuss(pp);
}

}  // namespace bau::legenden
