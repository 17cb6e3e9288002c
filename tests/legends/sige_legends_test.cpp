// The safety and health plan headings: the product's alternative captions,
// the parameter line of the two "…_1" headings, the two-line headings.

#include "tests/legends/office_fixture.h"

namespace bau {
namespace {

using test::Zuege;

// The headings are compared as whole call lists, so an additional caption or a changed order shows
// up as well as a wrong text.
class SiGeLegendTest : public test::OfficeLegendTest {
protected:
    // Each pair in par is a parameter number, counted from 1, and its value.
    std::vector<std::string> siGe(const std::string& name, std::initializer_list<std::pair<int, Variant>> par = {}) {
        return zeichnen(SiGeLegendeDrucken, name, par);
    }
};

// Only the alternatives change, at the same places.
TEST_F(SiGeLegendTest, SafetyPlanProgramPrintsTheFirstAlternatives) {
    struct Fall {
        const char* name;
        // Builds the expected calls for one product: true stands for the product code "QV4SG_40",
        // false for "QV4_4".
        std::function<Zuege(bool)> erwartet;
    };
    const Fall faelle[] = {
        {"Leg_Si_Ge_02",
         [](bool sg) {
             Zuege z;
             z.C(0, "Leistungen/Gewerke", 1).C(400, "Gef\xE4hrdungen", 1).C(800, "Ma\xDFnahmen", 1);
             // The captions are shortened differently from heading to heading: "Gemeinsamk." here,
             // "Gemeinsamkeit" in "Leg_Si_Ge_05". The same goes for the full stop after "Gewerk",
             // so the texts cannot be shared between the cases.
             z.C(1200, sg ? "Koord." : "Gemeinsamk.", 1).C(1400, "Text/Regelwerke", 1).C(1800, "LV Positionen", 1);
             z.C(2100, "Pl\xE4ne", 1).C(2300, sg ? "Auftrag im Gewerk." : "Zust\xE4ndigkeit", 1);
             return z;
         }},
        {"Leg_Si_Ge_03",
         [](bool sg) {
             Zuege z;
             z.C(0, "Nummer", 1).C(250, "Ma\xDFnahme", 1).C(1100, sg ? "Gewerk" : "Zust\xE4ndigkeit", 1);
             z.AL().C(250, "Positionen", 1);
             return z;
         }},
        {"Leg_Si_Ge_05",
         [](bool sg) {
             Zuege z;
             z.C(0, "Leistungen/Gewerke", 1).C(650, "Gef\xE4hrdungen", 1).C(1300, "Ma\xDFnahmen", 1);
             z.C(1950, sg ? "Koord." : "Gemeinsamkeit", 1).C(2250, sg ? "Auftrag im Gewerk" : "Zust\xE4ndigkeit", 1);
             return z;
         }},
        {"Leg_Sp_Ar_01",
         [](bool) {
             // The flag is ignored here because this heading has no alternatives. It still runs
             // with both product codes to show that.
             Zuege z;
             z.C(0, "Nummer", 1).C(250, "Anlage/Bauteil  Art der Arbeiten", 1);
             return z;
         }},
    };
    for (const Fall& f : faelle) {
        for (bool sg : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (sg ? " QV4SG_40" : " QV4_4"));
            // The product code is read from the settings while drawing, so it has to be set before
            // each call.
            einstellungen().glProduktCode = sg ? "QV4SG_40" : "QV4_4";
            EXPECT_EQ(siGe(f.name), f.erwartet(sg).lines());
        }
    }
}

TEST_F(SiGeLegendTest, TwoLineHeadings) {
    Zuege sp;
    sp.C(0, "Anlage / Bauteil", 1).C(550, "Arbeiten", 1).C(1100, "Gef\xE4hrdung", 1);
    sp.C(1450, "Sicherheitstechnische", 1).C(1800, "Pl\xE4ne", 1).C(2000, "LV Positionen", 1).C(2200, "Hinweis", 1);
    sp.AL().C(400, "Art", 1).C(750, "H\xE4ufigkeit", 1).C(1450, "Einrichtung", 1);
    // Parameter 1 is filled although this heading does not use it. Its text must not turn up in
    // the log.
    EXPECT_EQ(siGe("Leg_Sp_Ar_02", {{1, Variant("nicht gelesen")}}), sp.lines());
    Zuege rev;
    // Two breaks give this heading three lines, and the last one is left open.
    rev.C(0, "Index", 1).C(80, "Datum", 1).C(300, "Bearbeiter", 1).AL().C(300, "\xC4nderungsvermerk", 1).AL();
    rev.C(300, "erweiterter \xC4nderungsvermerk", 1);
    EXPECT_EQ(siGe("Leg_Si_Ge_06"), rev.lines());
}

// The line is drawn when parameter 1 or 2 holds more than blanks; it prints
// all three as they are.
TEST_F(SiGeLegendTest, ParameterLineFollowsParametersOneAndTwo) {
    auto kopf01 = [] {
        Zuege z;
        z.C(0, "Nummer", 1).C(250, "Leistung/Gewerk / Gef\xE4hrdung / Ma\xDFnahme", 1).C(960, "Gemeinsamkeit", 1);
        // "Beginn" carries the break flag, so "Ende" already stands on the second line.
        z.C(1170, "Zust\xE4ndigkeit", 1).C(1600, "Dauer", 2).CW("Beginn", 2, true).CW("Ende", 2);
        return z;
    };
    auto kopf04 = [] {
        Zuege z;
        z.C(0, "Nummer", 1).C(250, "Leistung/Gewerk / Gef\xE4hrdung / Ma\xDFnahme", 1).C(960, "Gemeinsa.", 1);
        z.C(1130, "Zust\xE4ndigkeit", 1);
        return z;
    };
    struct Fall {
        const char* was;
        const char* name;
        Variant p1, p2, p3;
        bool zeile;
    };
    // Parameter 3 is filled in both cases without the line, which shows that it cannot bring the
    // line about by itself. In the last case the number 7 in parameter 2 is enough.
    const Fall faelle[] = {
        {"04_1 blank 1 and 2", "Leg_Si_Ge_04_1", Variant("   "), Variant(), Variant("drei"), false},
        {"04_1 filled 1", "Leg_Si_Ge_04_1", Variant("eins"), Variant(), Variant(), true},
        {"01_1 blank 1, empty 2", "Leg_Si_Ge_01_1", Variant("  "), Variant(""), Variant("drei"), false},
        {"01_1 blank 1, filled 2", "Leg_Si_Ge_01_1", Variant("  "), Variant(int16_t(7)), Variant("drei"), true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        const bool eins = std::string(f.name) == "Leg_Si_Ge_01_1";
        Zuege z = eins ? kopf01() : kopf04();
        if (f.zeile) {
            // The "04" heading is still on its first line here and needs a break. The "01" heading
            // was moved on by "Beginn", and its parameter line shares the row of "Ende".
            if (!eins) z.AL();
            // The values are printed untrimmed: in the last case two blanks stand at 250 and "7"
            // at 700. An Empty parameter still gives a print call with its text form.
            z.C(250, f.p1.toString(), 1).C(700, f.p2.toString(), 1).C(1150, f.p3.toString(), 1);
        }
        EXPECT_EQ(siGe(f.name, {{1, f.p1}, {2, f.p2}, {3, f.p3}}), z.lines());
    }
}

}  // namespace
}  // namespace bau
