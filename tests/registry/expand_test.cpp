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
    for (const auto& c : cases) EXPECT_EQ(expandEnvironment(c.text), c.expanded) << c.text;
}

}  // namespace
}  // namespace bau
