// L_FormAnpassen: each kind of control gets its treatment, built from the
// font rule F (the user's screen font, the size times the font factor) and
// the position rule P (places and sizes times the form factor, snapped to
// whole pixels).

#include "base/form_scaling.h"

#include "base/host_form.h"
#include "base/numbers.h"
#include "base/settings.h"
#include "base/trace.h"
#include "platform/dialog/desktop.h"
#include "platform/dialog/grid_model.h"

#include <cmath>

namespace bau {

namespace {

// Controls of an inactive page of a tabbed dialog are parked this far left.
constexpr double kParkversatz = 75000;
// Written through setNumber by name, as scaled doubles: page sizes and margins are not rounded to
// pixels the way lage does it.
constexpr const char* kTextEditorMasse[] = {"PageWidth",   "PageHeight",  "PageMarginL", "PageMarginR",
                                            "PageMarginT", "PageMarginB"};
constexpr const char* kLinienPunkte[] = {"X1", "X2", "Y1", "Y2"};

// Rounds to the nearest whole number, halves to the even neighbour.
int32_t gerundet(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

// Built once per L_FormAnpassen call and used for each control of the form. It holds the settings
// by reference, so it is meant to live no longer than that call.
struct Anpassung {
    double f;   // form factor
    double g;   // font factor
    // Twips per pixel across and down. lage divides by both, so neither may be 0.
    int32_t px, py;
    const Einstellungen& e;

    // Multiplies the size the control has now, so a second run would scale it again. It has no
    // test for factor 1.0: the user's font name is set at every factor.
    void schrift(Control& c) const {
        c.setFontName(e.glScreenFont);
        c.setFontSize(static_cast<float>(c.FontSize() * g));
    }

    // At factor 1.0 the control is not even snapped, so its design-time places stay exactly as
    // they are.
    void lage(Control& c) const {
        if (f == 1.0 || c.Tag() == "L") return;
        // A negative Left is read as a parked control: the offset comes off, the real place is
        // scaled, and the offset goes back on. At factor 1.2 a Left of -74000 stands for place
        // 1000 and becomes 1200 - 75000 = -73800; scaling it directly would give -88800, which no
        // longer stands for 1200.
        int32_t l = c.Left() < 0 ? gerundet((c.Left() + kParkversatz) * f) - int32_t(kParkversatz)
                                 : gerundet(c.Left() * f);
        int32_t t = gerundet(c.Top() * f), w = gerundet(c.Width() * f), h = gerundet(c.Height() * f);
        // Second rounding, now to whole pixels. With 15 twips per pixel, 1210 is 80.67 pixels, so
        // 81, and becomes 1215.
        l = px * gerundet(double(l) / px);
        w = px * gerundet(double(w) / px);
        t = py * gerundet(double(t) / py);
        h = py * gerundet(double(h) / py);
        c.move(l, t, w, h);
    }

    void eingabeFeld(Control& c) const {
        // The box's font size is a Currency: four decimals.
        c.setFontSize(static_cast<float>(CCur(c.FontSize() * g).toDouble()));
        c.setFontName(e.glScreenFont);
        lage(c);
        c.setHideSelection(false);
        c.setFocusSelect(e.glSelect);
        c.setInsert(e.glInsert);
        c.setOverwritePasteMode(e.InputOverwritePasteMode);
        // Only the value -1 switches the fill character on; any other value leaves the box as it
        // was designed.
        if (e.glFillCharsZahl == -1) {
            c.setUseFillChar(true);
            c.setFillChar("_");
        }
    }

    void grid(Control& c, const FormModel& form) const {
        schrift(c);
        lage(c);
        // Shadow and unused area take the form's own colour, so that they blend into it; the cells
        // get the system's window colours below.
        c.setNumber("ShadowColor", form.BackColor());
        c.setNumber("GrayAreaBackColor", form.BackColor());
        c.setNumber("UserResizeRow", 2);
        // A GridModel takes its colours through the cell properties, which act on the cell the row
        // and column pointers name; other grids have plain colour setters. The pointers are left
        // at -1 afterwards.
        if (auto* g2 = dynamic_cast<GridModel*>(&c)) {
            // With both pointers at -1 the colours are the whole grid's.
            g2->put(grid::kRow, int32_t(-1));
            g2->put(grid::kCol, int32_t(-1));
            g2->put(grid::kBackColor, syscolor::kWindowBackground);
            g2->put(grid::kForeColor, syscolor::kWindowText);
        } else {
            c.setBackColor(syscolor::kWindowBackground);
            c.setForeColor(syscolor::kWindowText);
        }
        if (c.number("GridSolid") != 0) c.setNumber("GridSolid", 0);
    }

    // The kind alone picks the treatment. Text controls that go through schrift or eingabeFeld
    // scale their font by g; combo boxes, the text editor and the status bar use f.
    void behandeln(Control& c, const FormModel& form) const {
        switch (c.kind()) {
            case ControlKind::Label:
            case ControlKind::QVLabel:
            case ControlKind::TextBox:
            case ControlKind::Frame:
            case ControlKind::CommandButton:
            case ControlKind::CheckBox:
            case ControlKind::OptionButton:
            case ControlKind::ListBox:
            case ControlKind::TabDialog:
                schrift(c);
                lage(c);
                break;
            case ControlKind::QvTextBox: eingabeFeld(c); break;
            case ControlKind::ComboBox:
            case ControlKind::ImageCombo:
                // At factor 1.0 nothing is touched, the font name included. The height is passed
                // back unchanged, and places are rounded to twips only, not to pixels.
                if (f != 1.0) {
                    c.move(gerundet(c.Left() * f), gerundet(c.Top() * f), gerundet(c.Width() * f), c.Height());
                    c.setFontSize(static_cast<float>(c.FontSize() * f));
                    c.setFontName(e.glScreenFont);
                }
                break;
            case ControlKind::HScrollBar:
            case ControlKind::VScrollBar:
            case ControlKind::Image:
            case ControlKind::PictureBox: lage(c); break;
            case ControlKind::Line:
                // A line has end points instead of a place and size, so its four coordinates are
                // scaled one by one, unrounded.
                if (f != 1.0)
                    for (const char* p : kLinienPunkte) c.setNumber(p, c.number(p) * f);
                break;
            case ControlKind::TextEditor:
                if (f != 1.0) {
                    lage(c);
                    c.setFontSize(static_cast<float>(c.FontSize() * f));
                    for (const char* m : kTextEditorMasse) c.setNumber(m, c.number(m) * f);
                }
                // Outside the factor test: the system colours apply even when nothing is scaled.
                c.setBackColor(syscolor::kWindowBackground);
                c.setForeColor(syscolor::kWindowText);
                break;
            case ControlKind::Panel3D:
                schrift(c);
                lage(c);
                c.setBackColor(form.BackColor());
                break;
            case ControlKind::Grid: grid(c, form); break;
            case ControlKind::StatusBar:
                // Only the font is adapted; place and size are left alone.
                if (f != 1.0 && c.Tag() != "L") {
                    c.setFontName(e.glScreenFont);
                    c.setFontSize(static_cast<float>(c.FontSize() * f));
                }
                break;
            case ControlKind::SmartUI:
                // Here the Tag "L" protects the font as well; lage makes its own check for place
                // and size.
                if (c.Tag() != "L") schrift(c);
                lage(c);
                c.setNumber("XP", 0);
                break;
            // Listed so that they do not reach the default branch and fill the trace as unhandled.
            case ControlKind::Menu:
            case ControlKind::Timer:
            case ControlKind::ImageList: break;
            default:
                if (TraceLevel2()) TraceLog1(kTraceModulBasis, "Unhandled control: {1}", c.Name());
                break;
        }
    }
};

}  // namespace

// The factor is read once, so the form and its controls are scaled alike. It must have been
// computed by L_Skalierung before; until then it is 1.0 and sizes stay as designed.
void L_FormAnpassen(FormModel& form) {
    if (TraceOn()) TraceLog(kTraceModulBasis, "L_FormAnpassen()");
    if (TraceLevel3()) TraceLog1(kTraceModulBasis, "Name={1}", form.Name());
    const Einstellungen& e = einstellungen();
    const double f = glFormFaktor();
    const Screen& s = desktop().screen();
    // For "Russland" the font factor is cut to 0.7 of the form factor. L_Skalierung has already
    // raised that one by 1.2, so a base factor of 1.0 gives f = 1.2 and g = 0.84: boxes grow while
    // their text shrinks.
    const Anpassung a{f, e.glSprache == "Russland" ? f * 0.7 : f, s.twipsPerPixelX, s.twipsPerPixelY, e};

    form.move(gerundet(form.Left() * f), gerundet(form.Top() * f), gerundet(form.Width() * f),
              gerundet(form.Height() * f));
    form.setIcon(MDIMain().Icon());
    for (Control* c : form.controls()) a.behandeln(*c, form);
    if (TraceOn()) TraceLog(kTraceModulBasis, "~L_FormAnpassen()");
}

}  // namespace bau
