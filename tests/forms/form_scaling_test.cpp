/*
 * Checks how one global scaling factor is worked out and then applied to a form. L_Skalierung
 * derives the factor from the setting, the screen and the language, and L_FormAnpassen reads it
 * together with the font and input settings to change a form's controls in place. The order
 * therefore matters: screen and settings first, then the factor, then the form. The last test
 * takes the same path from registry values through G_Init.
 */
#include "base/form_scaling.h"
#include "base/host_form.h"
#include "base/startup.h"
#include "platform/dialog/grid_model.h"
#include "tests/forms/forms_fixture.h"

namespace bau::test {
namespace {

class FormScaling : public FormsTest {
protected:
    // Only describes the screen; the factor keeps its old value until faktor runs L_Skalierung
    // again.
    void bildschirm(int32_t breitePx, int32_t hoehePx, int32_t twipsProPixel = 15) {
        Screen& s = desktop().screen();
        s.widthPixels = breitePx;
        s.heightPixels = hoehePx;
        s.twipsPerPixelX = s.twipsPerPixelY = twipsProPixel;
    }
    // Returns the global factor that L_Skalierung leaves behind; the font size passed in must come
    // back unchanged. The language is written on each call, so leaving it out brings Austria back
    // after a call with Russland.
    double faktor(double anpassen, const std::string& sprache = "Austria") {
        einstellungen().glAnpassen = anpassen;
        einstellungen().glSprache = sprache;
        float groesse = 10;
        L_Skalierung(groesse);
        EXPECT_EQ(groesse, 10.0f);
        return glFormFaktor();
    }
};

// Sizes are judged in twips, that is pixels times twips per pixel. The 1.1 rule is no simple lower
// limit: 12000 x 9000 gives 1.1, but the larger 12288 x 9216 gives 1.0. Russland multiplies the
// result by 1.2, so 1.1 becomes 1.32.
TEST_F(FormScaling, FactorBySettingScreenAndLanguage) {
    struct Fall {
        double anpassen;
        int32_t breite, hoehe, tpp;  // screen in pixels and twips per pixel
        const char* sprache;
        double faktor;
    } faelle[] = {
        {0, 1024, 768, 15, "Austria", 1.2},    // 15360 x 11520 twips
        {0, 1920, 1080, 15, "Austria", 1.2},   // the common desktop
        {0, 800, 600, 15, "Austria", 1.1},     // 12000 x 9000
        {0, 640, 480, 15, "Austria", 1.0},     // 9600 x 7200
        {0, 1024, 768, 12, "Austria", 1.0},    // 12288 x 9216: no rule
        {0, 1600, 900, 10, "Austria", 1.0},    // 16000 x 9000: too low
        {1.15, 1024, 768, 15, "Austria", 1.15},
        {-0.5, 1024, 768, 15, "Austria", 1.0},
        {-1, 1024, 768, 15, "Austria", 1.0},   // off, whatever the screen
        {-1, 1024, 768, 15, "Russland", 1.2},  // the language still counts
        {0, 800, 600, 15, "Russland", 1.32},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.anpassen) + " " + std::to_string(f.breite) + "x" + std::to_string(f.hoehe) +
                     " " + f.sprache);
        bildschirm(f.breite, f.hoehe, f.tpp);
        EXPECT_NEAR(faktor(f.anpassen, f.sprache), f.faktor, 1e-6);
    }
    // The factor passes through a Single: 1.15 keeps the Single's digits.
    EXPECT_EQ(faktor(1.15), double(float(11.5)) / 10);
    EXPECT_EQ(L_Skaliert(Variant(Integer(100))).toDouble(), 100 * glFormFaktor());
}

TEST_F(FormScaling, SystemMetricsInTwips) {
    Screen& s = desktop().screen();
    // The two directions get different values so that a metric converted with the wrong one shows
    // up: 17 pixels are 255 twips across but 204 down.
    s.twipsPerPixelX = 15;
    s.twipsPerPixelY = 12;
    struct Fall {
        Long metrik;
        Integer twips;
    } faelle[] = {{2, 17 * 15}, {32, 4 * 15}, {3, 17 * 12}, {4, 23 * 12}, {15, 20 * 12}, {33, 4 * 12},
                  {0, 0},       {1, 0},       {5, 0},       {16, 0}};
    for (const Fall& f : faelle) {
        Long m = f.metrik;
        EXPECT_EQ(L_SystemMetrikTwips(m), f.twips) << f.metrik;
    }
}

// Puts controls of different kinds side by side because L_FormAnpassen treats them differently:
// some are scaled and snapped to pixels, some only scaled, and some stay where they are. The tests
// build a new form for each run, since the controls are changed in place.
struct AnpassForm : FormModel {
    AnpassForm() : FormModel("frmAnpassen") {
        move(100, 200, 6000, 4000);
        setBackColor(0x00C0C0C0);
        addControl("lblA", ControlKind::Label).move(120, 120, 1000, 285);
        // The position is 960 less an offset of 75000. At a factor of 1.1 the 960 become 1056,
        // snapped to 1050, which gives the -73950 expected further down.
        addControl("lblGeparkt", ControlKind::Label).move(-74040, 300, 1000, 285);
        addControl("lblFest", ControlKind::Label).move(120, 600, 1000, 285);
        control("lblFest").setTag("L");
        addControl("txtFest", ControlKind::QvTextBox).move(120, 900, 1000, 285);
        control("txtFest").setTag("L");
        addControl("cboA", ControlKind::ComboBox).move(1000, 1000, 2000, 315);
        addControl("linA", ControlKind::Line).setNumber("X2", 1000);
        addControl("pnlA", ControlKind::Panel3D);
        addControl("tmrA", ControlKind::Timer).move(10, 10, 10, 10);
        addControl(std::make_unique<GridModel>("sprA")).move(0, 1200, 3000, 1500);
    }
};

TEST_F(FormScaling, ControlsScaledSnappedAndRefonted) {
    bildschirm(800, 600);
    faktor(0);  // 1.1
    einstellungen().glScreenFont = "Tahoma";
    einstellungen().glSelect = true;
    einstellungen().InputOverwritePasteMode = 2;
    AnpassForm f;
    L_FormAnpassen(f);

    EXPECT_EQ(f.Width(), 6600);
    EXPECT_EQ(f.Icon(), MDIMain().Icon());
    // Values go to the nearest whole pixel: 132 / 15 is 8.8, so 9 pixels or 135 twips; 1100 / 15
    // is 73.3, so 73 pixels or 1095 twips.
    const Control& a = f.control("lblA");
    // 132, 132, 1100 and 313.5 -> 314 snapped to 15 twips.
    EXPECT_EQ(a.Left(), 135);
    EXPECT_EQ(a.Top(), 135);
    EXPECT_EQ(a.Width(), 1095);
    EXPECT_EQ(a.Height(), 315);
    EXPECT_EQ(a.FontName(), "Tahoma");
    EXPECT_FLOAT_EQ(a.FontSize(), 8.25f * 1.1f);
    // A control parked on an inactive page keeps its parking offset.
    EXPECT_EQ(f.control("lblGeparkt").Left(), -73950);
    // Tag "L": no move; the input box still gets its font and settings.
    EXPECT_EQ(f.control("lblFest").Left(), 120);
    const Control& t = f.control("txtFest");
    EXPECT_EQ(t.Width(), 1000);
    EXPECT_EQ(t.FontName(), "Tahoma");
    EXPECT_FLOAT_EQ(t.FontSize(), 9.075f);
    EXPECT_TRUE(t.FocusSelect());
    EXPECT_FALSE(t.HideSelection());
    EXPECT_EQ(t.OverwritePasteMode(), 2);
    // Combo boxes: places times the factor, the height left to the box.
    EXPECT_EQ(f.control("cboA").Left(), 1100);
    // The left edge of 1100 checked above is no multiple of 15, which shows that combo boxes are
    // not snapped; a snapped value would be 1095.
    EXPECT_EQ(f.control("cboA").Height(), 315);
    EXPECT_DOUBLE_EQ(f.control("linA").number("X2"), 1100);
    EXPECT_EQ(f.control("pnlA").BackColor(), 0x00C0C0C0);
    EXPECT_EQ(f.control("tmrA").Left(), 10);
    auto& g = dynamic_cast<GridModel&>(f.control("sprA"));
    EXPECT_EQ(g.number("GridSolid"), 0);
    EXPECT_EQ(g.number("GrayAreaBackColor"), 0x00C0C0C0);
    EXPECT_EQ(dispNumber(g.cellAttribute(3, 3, grid::kBackColor)), static_cast<int32_t>(0x80000005u));
}

TEST_F(FormScaling, FactorOneMovesNothingButStillSetsFonts) {
    bildschirm(640, 480);
    // A 640 x 480 screen contributes only 1.0, so the 1.2 comes from the language alone. Russland
    // also reduces the font to 0.7 of its scaled size: 8.25 x 1.2 x 0.7 is 6.93 points.
    faktor(0, "Russland");  // 1.2 with the language rule
    AnpassForm russisch;
    L_FormAnpassen(russisch);
    EXPECT_EQ(russisch.control("lblA").Width(), 1200);
    EXPECT_FLOAT_EQ(russisch.control("lblA").FontSize(), float(8.25 * 1.2 * 0.7));

    faktor(-1);
    einstellungen().glScreenFont = "Arial";
    AnpassForm f;
    // The font is set before the call to show the difference at 1.0: the label takes over Arial,
    // the combo box keeps what it had.
    f.control("cboA").setFontName("Courier");
    L_FormAnpassen(f);
    EXPECT_EQ(f.control("lblA").Width(), 1000);
    EXPECT_EQ(f.control("lblA").FontName(), "Arial");
    EXPECT_EQ(f.control("cboA").FontName(), "Courier");  // untouched at 1.0
    EXPECT_EQ(f.control("cboA").Left(), 1000);
}

TEST_F(FormScaling, FillCharacterOnlyForTrue) {
    // Visual Basic stores True as -1. A stored 1 is not zero either, yet it must leave the fill
    // character off.
    for (const auto& [gespeichert, an] : {std::pair{int16_t(1), false}, std::pair{int16_t(-1), true}}) {
        einstellungen().glFillCharsZahl = gespeichert;
        AnpassForm f;
        L_FormAnpassen(f);
        EXPECT_EQ(f.control("txtFest").UseFillChar(), an) << gespeichert;
        EXPECT_EQ(f.control("txtFest").FillChar(), an ? "_" : "") << gespeichert;
    }
}

TEST_F(FormScaling, StartUpBuildsTheSetsAndTheFactor) {
    auto put = [&](const char* key, const char* name, const char* text) {
        registry_->putText(reg::HKEY_CURRENT_USER, key, name, text);
    };
    put(regkeys::kRegCommon, "glAdrPf", "/adr/");
    put(regkeys::kRegProgramm, "glPrjPf", "/prj/");
    put(regkeys::kRegCommon, "glAnpassen", "1,15");
    put(regkeys::kRegCommon, "glFillChars", "1");
    // This value reaches the character sets but not the factor, which stays at the 1.15 read from
    // the text with the decimal comma.
    put(regkeys::kRegProgramm, "QV4_4_Sprache", "Russland");
    // SetUp has already built the sets. Emptying this one first makes the size check below prove
    // that G_Init filled it again.
    inputFieldState().glZeichenF.clear();
    ASSERT_EQ(G_Init(10), -1);
    EXPECT_NEAR(glFormFaktor(), 1.15, 1e-6);
    EXPECT_EQ(inputFieldState().glZeichenSprache, "Russland");
    EXPECT_GT(inputFieldState().glZeichenF.size(), 100u);
    EXPECT_TRUE(einstellungen().glFillChars);
    EXPECT_EQ(einstellungen().glFillCharsZahl, 1);
}

}  // namespace
}  // namespace bau::test
