#include "platform/registry/expand.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace bau {
namespace {

TEST(ExpandEnvironment, ReplacesKnownNamesOnly) {
    setenv("BAU_ORDNER", "/home/anna", 1);
    setenv("BAU_UMLAUT", "\xC3\x84rger", 1);  // UTF-8 in the environment
    unsetenv("BAU_FEHLT");
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"%BAU_ORDNER%/Projekte/", "/home/anna/Projekte/"},
        {"%bau_ordner%", "/home/anna"},  // as Windows, without regard to case
        {"%BAU_UMLAUT%", "Ärger"},
        {"%BAU_FEHLT%/x", "%BAU_FEHLT%/x"},
        {"%BAU_FEHLT%BAU_ORDNER%", "%BAU_FEHLT/home/anna"},
        {"100% und %%", "100% und %%"},
        {"%BAU_ORDNER", "%BAU_ORDNER"},
    };
    for (const auto& c : cases) {
        const Expansion e = expandEnvironment(c.text);
        EXPECT_EQ(e.text, c.expanded) << c.text;
        EXPECT_EQ(e.refusal, "") << c.text;
    }
}

// A value Windows-1252 cannot spell would come out with "?" in its place,
// the name of another folder: the text is refused whole instead.
TEST(ExpandEnvironment, AValueWindows1252CannotSpellRefusesTheText) {
    setenv("BAU_ORDNER", "/home/anna", 1);
    setenv("BAU_POLNISCH", "/home/\xC5\x82ukasz", 1);
    const Expansion e = expandEnvironment("%BAU_ORDNER%/%BAU_POLNISCH%/Temp/");
    EXPECT_EQ(e.text, "");
    EXPECT_EQ(e.refusal,
              "BAU_POLNISCH nennt einen Pfad, den Windows-1252 nicht schreiben kann: nach \"/home/\" kommt U+0142");
    unsetenv("BAU_POLNISCH");
}

}  // namespace
}  // namespace bau
