/*
 * Builds the dialog's controls, fills them on load and turns a button press into an answer or a
 * printed report. The setters only store their values and Form_Load copies them into the controls,
 * so they have to be called before the form loads. Buttons 0 to 2 store their index and hide the
 * form, after which the caller reads the answer; button 3 prints and leaves the form showing. The
 * report takes its text back from the captions, so it repeats what the dialog displays.
 */
#include "records/error01_form.h"

#include "core/automation_error.h"
#include "base/form_scaling.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "platform/dialog/desktop.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/printer/print_output.h"
#include "platform/textservice/textdienst.h"
#include "records/channels.h"
#include "records/io_error_dialog.h"

#include <array>

namespace bau {

namespace {

constexpr int16_t kKeyF1 = 112;
constexpr const char* kCrLf = "\r\n";
// Runs parallel to kButtonTexte: Form_Load walks both with one index, so the two arrays must keep
// the same length.
constexpr std::array<int32_t, 4> kLabelTexte{1110, 19045, 19050, 19055};
constexpr std::array<int32_t, 4> kButtonTexte{815, 2370, 4895, 280};
constexpr int32_t kTextFehlernummer = 17200;
// The label control's property that load sets to 0 on every label.
constexpr const char* kLabelProperty = "1745027150";

struct Platz {
    int32_t left, top, width, height;
    const char* caption;
};

// The position here is the control's index. Entries 0 to 3 are the headings and 4 to 7 their
// values, so heading j belongs to value j + 4; Form_Load and reportLines both rely on that.
constexpr std::array<Platz, 8> kLabels{{
    {900, 120, 1155, 285, "Fehler"},
    {900, 1020, 1155, 285, "Form"},
    {900, 1335, 1155, 285, "Control"},
    {900, 1650, 1155, 285, "Procedurinfo"},
    {2100, 120, 3675, 825, ""},
    {2100, 1020, 3675, 285, ""},
    {2100, 1335, 3675, 285, ""},
    {2100, 1620, 3675, 1350, ""},
}};

constexpr std::array<Platz, 4> kButtons{{
    {180, 3075, 1215, 330, "&Abbrechen"},
    {1500, 3075, 1215, 330, "&Wiederholen"},
    {2820, 3075, 1215, 330, "&Ignorieren"},
    {4800, 3075, 975, 330, "&Drucken"},
}};

// The report's line of an open channel: path, number, mode, record length,
// first data record and the file's length, joined by "  |  ".
std::string kanalZeile(int16_t nr) {
    std::string pfad;
    int16_t satzlaenge = 0, modus = 0, erster = 0;
    DB_KanalInfo(nr, &pfad, &satzlaenge, &modus, &erster);
    // Mode 0 is taken as a number with no open file; the empty result makes reportLines leave it
    // out.
    if (modus == 0) return {};
    // A failing length query is ignored, so the channel still gets its line in the report.
    int64_t laenge = 0;
    (void)fileLength(channelFor(nr), laenge);
    const std::string sep = "  |  ";
    return RTrim(pfad) + sep + std::to_string(nr) + sep + std::to_string(modus) + sep + std::to_string(satzlaenge) +
           sep + std::to_string(erster) + sep + std::to_string(laenge);
}

}  // namespace

Error01Frm::Error01Frm() : FormModel("Error01Frm") {
    move(0, 0, 5955, 3480);
    addControl("Image1", ControlKind::Image).move(120, 120, 480, 480);
    for (int16_t i = 0; i < int16_t(kLabels.size()); ++i) {
        Control& l = addControl("L1", ControlKind::Label, i);
        const Platz& p = kLabels[std::size_t(i)];
        l.move(p.left, p.top, p.width, p.height);
        l.setCaption(p.caption);
    }
    for (int16_t i = 0; i < int16_t(kButtons.size()); ++i) {
        Control& b = addControl("Cmd1", ControlKind::CommandButton, i);
        const Platz& p = kButtons[std::size_t(i)];
        b.move(p.left, p.top, p.width, p.height);
        b.setCaption(p.caption);
    }
}

void Error01Frm::setErrObj(int32_t number, const std::string& description) {
    hasErr_ = true;
    errNr_ = number;
    errDesc_ = description;
}

void Error01Frm::setErrInProc(const std::string& text) { errInProc_ = Replace(text, "|", kCrLf); }

// Exactly four characters must be stored, because Form_Load reads positions 0 to 3 unchecked. "11"
// becomes "11" plus two blanks, which leaves Ignorieren and Drucken disabled.
void Error01Frm::setButtons(const std::string& buttons) { buttons_ = S_LinksBuendig(Variant(buttons), 4); }

void Error01Frm::Form_Load() {
    L_FormAnpassen(*this);
    Textdienst& texte = textdienst();
    for (std::size_t i = 0; i < kLabels.size(); ++i)
        control("L1", int16_t(i)).setProperty(kLabelProperty, "0");
    for (std::size_t i = 0; i < kLabelTexte.size(); ++i) {
        control("L1", int16_t(i)).setCaption(texte.GetText(kLabelTexte[i]));
        control("Cmd1", int16_t(i)).setCaption(texte.GetText(kButtonTexte[i]));
    }
    desktop().beep();
    const std::string fehler = texte.GetText(kLabelTexte[0]);
    // An error object takes precedence: once setErrObj was called, intErrNr_ and intErrMld_ are
    // not shown.
    if (hasErr_) {
        setCaption(fehler + " " + std::to_string(errNr_));
        control("L1", 4).setCaption(errDesc_);
    } else {
        setCaption(intErrNr_ >= 1 ? fehler + " " + std::to_string(intErrNr_) : fehler);
        control("L1", 4).setCaption(intErrMld_);
    }
    // The form the user was working in when the step failed (this dialog is
    // not active yet while it loads), and its active control.
    const FormModel* aktiv = desktop().activeForm();
    const Control* feld = aktiv ? aktiv->ActiveControl() : nullptr;
    control("L1", 5).setCaption(aktiv ? aktiv->Name() : "");
    control("L1", 6).setCaption(feld ? feld->Name() : "");
    control("L1", 7).setCaption(errInProc_);
    // Anything but '1' disables the button, so without a call of setButtons the four default
    // blanks disable all of them.
    for (std::size_t k = 0; k < kButtons.size(); ++k)
        control("Cmd1", int16_t(k)).setEnabled(buttons_[k] == '1');
    logEvent(705, "Form_Load", "", 0);
}

void Error01Frm::Click(Control& c) {
    if (c.Name() != "Cmd1") return;
    const int16_t k = c.Index();
    logEvent(706, "Cmd1_Click " + std::to_string(k), "", 0);
    if (k >= 0 && k <= 2) {
        // The button index is the answer itself. errAntw_ starts at 0, so a showing that ends
        // without a press reads as Abbrechen.
        errAntw_ = k;
        Hide();
    } else if (k == 3) {
        printReport();
    }
}

void Error01Frm::KeyDown(Control*, int16_t& keyCode, int16_t) {
    if (keyCode == kKeyF1) hilfsdienst().KontextHilfe(*this, "", "");
}

std::vector<std::string> Error01Frm::reportLines() {
    std::vector<std::string> lines;
    lines.push_back("Fehlerprotokoll");
    lines.push_back(textdienst().GetText(kTextFehlernummer) + " \t" + Caption());
    // Pads the headings to a common width, measured on the constructor's captions: Fehler 6 + 7,
    // Form 4 + 9, Control 7 + 6 and Procedurinfo 12 + 1 each give 13.
    constexpr std::array<int, 4> blanks{7, 9, 6, 1};
    for (int16_t j = 0; j < 4; ++j)
        lines.push_back(control("L1", j).Caption() + std::string(std::size_t(blanks[std::size_t(j)]), ' ') + "\t\t" +
                        control("L1", int16_t(j + 4)).Caption());
    lines.push_back("");
    for (int16_t nr = 1; nr <= 50; ++nr)
        if (std::string zeile = kanalZeile(nr); !zeile.empty()) lines.push_back(zeile);
    return lines;
}

void Error01Frm::printReport() {
    // A printer that fails leaves the showing as it was: the user can still
    // answer with the other buttons.
    Printer& drucker = currentPrinter();
    try {
        // The lines are gathered before the first printer call, so an error while reading the
        // channels comes before any output.
        std::vector<std::string> lines = reportLines();
        drucker.setCurrentY(500);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i <= 1) {
                drucker.setFontBold(i == 0);
                drucker.setFontSize(i == 0 ? 12 : 10);
                drucker.setFontUnderline(i == 0);
            }
            drucker.setCurrentX(1000);
            drucker.Print(lines[i]);
        }
        drucker.EndDoc();
    } catch (const AutomationError&) {
        // Discards the partly built document. KillDoc can raise as well, and the inner try keeps
        // that error from leaving the click handler.
        try {
            drucker.KillDoc();
        } catch (const AutomationError&) {
            // no printer at all: nothing was started
        }
    }
}

}  // namespace bau
