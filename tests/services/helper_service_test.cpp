/*
 * Checks the text functions of the helper service, its debug switch and the variant that records
 * help requests. The two table tests run on whatever service hilfsdienst() hands out; the fixture
 * test sets a recording one, reads its notes and then resets the apartment.
 */
#include "core/apartment.h"
#include "platform/dialog/form_model.h"
#include "platform/helperservice/hilfsdienst.h"
#include "tests/support/test_support.h"

namespace bau {
namespace {

using test::ApartmentTest;
using HelperServiceTest = ApartmentTest;

TEST(Placeholders, FillEachNumberOnceFromItsValue) {
    struct Case {
        const char* tmpl;
        std::vector<std::string> values;
        const char* expected;
    };
    // A number is filled only from 1 up to the count of values, so {0} and {99999} stay. It may
    // occur more than once, and its digits are read together: {10} takes the tenth value, not the
    // first followed by a 0.
    const Case cases[] = {
        {"{1} - {2} - {3}", {"a", "b", "c"}, "a - b - c"},
        {"{2}{1}{2}", {"x", "y"}, "yxy"},
        {"{1} und {3}", {"a", "b"}, "a und {3}"},           // no value: stays as written
        {"{1}", {"{2}"}, "{2}"},                             // a value is not filled again
        {"{0} {} {a} {", {"a"}, "{0} {} {a} {"},
        {"{10}", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "zehn"}, "zehn"},
        {"{99999}", {"a"}, "{99999}"},
        {"Wert: {1}", {""}, "Wert: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        EXPECT_EQ(hilfsdienst().PlatzhalterFormatieren(c.tmpl, c.values), c.expected);
    }
}

TEST(Replace, ReplacesEveryOccurrenceWithoutRescanning) {
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    // The search goes on behind the inserted text: "aaa" with "a" to "aa" ends at six letters,
    // where rescanning would never finish. An empty search text changes nothing.
    const Case cases[] = {
        {"a|b|c", "|", "\r\n", "a\r\nb\r\nc"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"abc", "", "x", "abc"},
        {"ABAB", "AB", "", ""},
        {"Ma\xDF", "\xDF", "ss", "Mass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hilfsdienst().TextErsetzen(c.text, c.search, c.replacement), c.expected);
    }
}

TEST_F(HelperServiceTest, HelperServiceRecordsHelpAndKeepsItsDebugSwitch) {
    auto service = std::make_shared<RecordingHelperService>();
    setHilfsdienst(service);
    EXPECT_FALSE(hilfsdienst().IstDebugModus());
    service->setDebugModus(true);
    EXPECT_TRUE(hilfsdienst().IstDebugModus());

    FormModel form("Error01Frm");
    hilfsdienst().KontextHilfe(form, "", "");
    Control box("SE1", -1, ControlKind::TextBox);
    box.setText("abc");
    // A pointer variable of its own, so the test can see that the call changed neither the pointer
    // nor the text.
    Control* handed = &box;
    hilfsdienst().TextfeldBearbeiten(1, handed);
    EXPECT_EQ(handed, &box);
    EXPECT_EQ(box.Text(), "abc");
    EXPECT_EQ(service->calls(), (std::vector<std::string>{"KontextHilfe Error01Frm", "TextfeldBearbeiten 1 SE1"}));

    // Each apartment starts with its own default service.
    Apartment::reset();
    // The replaced service had its switch on, so false shows that the reset dropped it.
    EXPECT_FALSE(hilfsdienst().IstDebugModus());
}

}  // namespace
}  // namespace bau
