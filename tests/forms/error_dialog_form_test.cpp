/*
 * Opens the I/O error dialog through a scripted host while an input form has the focus, then
 * checks the names it displays, its scaling and font, its report lines and the answer it returns.
 * Screen, scaling factor and font are set before the dialog opens, because its controls take them
 * over. What it displays is copied out while it is open and compared once it has returned. A
 * second case loads the dialog form directly, with no other form active.
 */
#include "base/form_scaling.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/error01_form.h"
#include "records/io_error_dialog.h"
#include "tests/forms/forms_fixture.h"

namespace bau::test {
namespace {

using ErrorDialogForm = FormsTest;

TEST_F(ErrorDialogForm, ShownAdaptedAndNamingTheActiveFormAndControl) {
    Screen& s = desktop().screen();
    s.widthPixels = 800;
    s.heightPixels = 600;
    einstellungen().glAnpassen = 0;
    float groesse = 10;
    L_Skalierung(groesse);  // 1.1
    einstellungen().glScreenFont = "Tahoma";
    logEventHook() = [](int32_t, const std::string&, const std::string&, int16_t) {};

    EingabeTestForm eingabe;
    feld(eingabe, "a", "", "txtZwei");

    struct Gesehen {
        std::string form, feld, schrift;
        int32_t links = 0, breite = 0;
        std::vector<std::string> bericht;
    } gesehen;
    auto host = std::make_shared<ScriptedDialogHost>();
    // The script looks first and presses second, because the press on Cmd1 ends the dialog and
    // makes askAfterIoError return kWiederholen.
    host->form({FormAction::call(
                    [&](FormModel& f) {
                        auto& e = dynamic_cast<Error01Frm&>(f);
                        gesehen.form = e.control("L1", 5).Caption();
                        gesehen.feld = e.control("L1", 6).Caption();
                        gesehen.schrift = e.control("L1", 4).FontName();
                        gesehen.links = e.control("L1", 4).Left();
                        gesehen.breite = e.control("L1", 4).Width();
                        gesehen.bericht = e.reportLines();
                    },
                    "look"),
                FormAction::press("Cmd1", 1)});
    setDialogHost(host);
    const int32_t beeps = desktop().beeps();

    EXPECT_EQ(askAfterIoError(Status::Error(err::kPermissionDenied), "1101"), antwort::kWiederholen);
    EXPECT_EQ(gesehen.form, "frmEingabe");
    EXPECT_EQ(gesehen.feld, "txtZwei");
    EXPECT_EQ(gesehen.schrift, "Tahoma");
    // At 15 twips per pixel 2310 is exactly 154 pixels, while 4043 is about 269.5 and goes up to
    // 270 pixels, or 4050 twips.
    EXPECT_EQ(gesehen.links, 2310);  // 2100 x 1.1, on whole pixels
    EXPECT_EQ(gesehen.breite, 4050);  // 3675 x 1.1 lies just above 4042.5: 4043, snapped
    EXPECT_EQ(desktop().beeps() - beeps, 1);
    // Stops the test on a report that is too short, since entries 3 and 4 are read next.
    ASSERT_GE(gesehen.bericht.size(), 5u);
    EXPECT_NE(gesehen.bericht[3].find("frmEingabe"), std::string::npos);
    EXPECT_NE(gesehen.bericht[4].find("txtZwei"), std::string::npos);
    // The input form is active again once the dialog is gone.
    EXPECT_EQ(desktop().activeForm(), &eingabe);
}

TEST_F(ErrorDialogForm, NamesStayEmptyWithoutAnActiveForm) {
    logEventHook() = [](int32_t, const std::string&, const std::string&, int16_t) {};
    Error01Frm f;
    f.Load();
    EXPECT_EQ(f.control("L1", 5).Caption(), "");
    EXPECT_EQ(f.control("L1", 6).Caption(), "");
}

}  // namespace
}  // namespace bau::test
