// The assignment categories of "ADRZuOd.INI": names, choices and the
// two-level list, with the counts that are missing, too large or no number.

#include "tests/addresses/address_fixture.h"

namespace bau::test {
namespace {

// Checks how an engine reads assignment names and their choices from an INI file. A test writes
// that file into the temporary address folder with ini() and then asks the engine, which needs the
// folder set by the base setup but no opened address master. Caller vectors are often filled
// beforehand, to show whether a call replaced or kept them.
class Assignments : public AddressTest {
protected:
    void SetUp() override {
        AddressTest::SetUp();
        e_ = std::make_unique<ADRV3Cls>();
    }
    void ini(const std::string& text) { std::ofstream(adr_.path() / "ADRZuOd.INI") << text; }
    std::unique_ptr<ADRV3Cls> e_;
};

// The counts differ by section: Adressen says 3 but has no Z02, Viele says 12, Leer has none and
// Kaputt holds a word.
const char* const kIni =
    "[Adressen]\n"
    "Anzahlzeilen=3\n"
    "Z01=Gewerk  |Bau|Holz|Metall\n"
    "Z03=Kunde\n"
    "[Viele]\n"
    "Anzahlzeilen=12\n"
    "Z10=Zehnte|x\n"
    "[Leer]\n"
    "Z01=ohne Zahl|a\n"
    "[Kaputt]\n"
    "Anzahlzeilen=drei\n";

TEST_F(Assignments, NamesAndChoicesOfASection) {
    ini(kIni);
    std::vector<std::string> names;
    EXPECT_EQ(e_->GetZuordBez("Adressen", names), 3);
    // Index 0 is unused, so three lines give four entries; the absent Z02 leaves index 2 empty.
    EXPECT_EQ(names, (std::vector<std::string>{"", "Gewerk", "", "Kunde"}));

    std::vector<std::string> choices{"", "vorher"};
    e_->GetZuordWahl("Adressen", "gewerk", choices);  // case counts
    EXPECT_EQ(choices, (std::vector<std::string>{"", "vorher"}));
    e_->GetZuordWahl("Adressen", "Gewerk", choices);  // trailing blanks before "|" do not
    EXPECT_EQ(choices, (std::vector<std::string>{"", "Bau", "Holz", "Metall"}));
    e_->GetZuordWahl("Adressen", "Kunde", choices);   // no choices: an empty list
    EXPECT_EQ(choices, (std::vector<std::string>{""}));

    MemoryAssignmentList list;
    e_->GetZuordTab("Adressen", list);
    ASSERT_EQ(list.items.size(), 3u);
    // The list starts at 0 with Z01 and keeps the blanks that GetZuordBez cut off.
    EXPECT_EQ(list.items[0].first, "Gewerk  ");
    EXPECT_EQ(list.items[0].second, (std::vector<std::string>{"Bau", "Holz", "Metall"}));
    EXPECT_EQ(list.items[1].first, "");
    EXPECT_TRUE(list.items[2].second.empty());
    EXPECT_EQ(e_->ZuordIniFile(), adr_.folder() + "ADRZuOd.INI");
}

TEST_F(Assignments, CountsMissingTooLargeOrNoNumber) {
    std::vector<std::string> names{"unberührt"};
    EXPECT_EQ(e_->GetZuordBez("Adressen", names), -1);  // no file
    ini(kIni);
    EXPECT_EQ(e_->GetZuordBez("Leer", names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"unberührt"});
    std::vector<std::string> choices{"", "vorher"};
    e_->GetZuordWahl("Leer", "ohne Zahl", choices);
    EXPECT_EQ(choices, (std::vector<std::string>{"", "vorher"}));
    MemoryAssignmentList list;
    e_->GetZuordTab("Leer", list);
    EXPECT_TRUE(list.items.empty());

    // A count of 12 is limited to 10, with a message box.
    EXPECT_EQ(e_->GetZuordBez("Viele", names), 10);
    EXPECT_EQ(names[10], "Zehnte");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Maximal 10 Zuordnungen möglich!"});

    // A word as count raises an error, whereas the missing count above gave 0.
    EXPECT_EQ(raisedError([&] { e_->GetZuordBez("Kaputt", names); }), 13);
}

}  // namespace
}  // namespace bau::test
