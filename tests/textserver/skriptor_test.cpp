// The text server's document model: the call log and its planned failure,
// tables and cells, the refusal switch, events to the one sink (also
// re-entrantly) and the factory of the apartment.

#include "platform/textserver/skriptor.h"

#include "core/automation_error.h"
#include "tests/support/test_support.h"

namespace bau {
namespace {

using test::raisedError;
using SkriptorModel = test::ApartmentTest;

TEST_F(SkriptorModel, TablesCellsAndTheRefusal) {
    SkriptorDokument d;
    EXPECT_EQ(d.InsertTable(7, 2, 3, 40), 7);
    EXPECT_EQ(d.InsertTable(7, 1, 1, 0), 0);  // the id is taken
    d.setCellText(7, 2, 3, "Summe");
    EXPECT_EQ(d.CellText(7, 2, 3), "Summe");
    EXPECT_EQ(d.CellTextLength(7, 2, 3), 5);
    // In a table of 2 rows and 3 columns, cell (2, 3) has five cells before it. With the table
    // starting at 40 this gives 40 + 500 + 1 = 541.
    EXPECT_EQ(d.CellTextStart(7, 2, 3), 40 + 5 * 100 + 1);
    // The table has two rows, so row 3 raises 9; below, table 8 was never inserted and raises the
    // same number.
    EXPECT_EQ(raisedError([&] { d.CellText(7, 3, 1); }), 9);
    EXPECT_EQ(raisedError([&] { d.CellAttribute(8, 1, 1, 1, 100); }), 9);
    d.RemoveTable(7);
    d.setRefuseInsertTable(true);
    EXPECT_EQ(d.InsertTable(7, 2, 3, 40), 0);
    EXPECT_TRUE(d.tables().empty());
    // Refused insertions are logged just like the accepted one, whether the id was taken or the
    // switch was on.
    EXPECT_EQ(d.log().calls("InsertTable"),
              (std::vector<std::string>{"InsertTable(7, 2, 3, 40)", "InsertTable(7, 1, 1, 0)", "InsertTable(7, 2, 3, 40)"}));
}

TEST_F(SkriptorModel, TheNthCallFails) {
    SkriptorDokument d;
    // Calls count from 1: DocumentType passes, PresetFlag1 as the second raises 462, and SaveMode
    // as the third passes again, so the plan strikes once. The log still holds the failed call.
    d.log().failAtCall(2, 462, "Server nicht erreichbar");
    d.setDocumentType(19);
    EXPECT_EQ(raisedError([&] { d.setPresetFlag1(true); }), 462);
    d.setSaveMode(1);
    EXPECT_EQ(d.log().lines(),
              (std::vector<std::string>{"Let DocumentType(19)", "Let PresetFlag1(True)", "Let SaveMode(1)"}));
    EXPECT_EQ(d.number("PresetFlag1"), 0);  // the failed call changed nothing
}

// Notes the events in order and answers through the reference arguments. doc must be set before
// the document raises anything, because two of the handlers call back into it.
struct Sink : SkriptorEvents {
    SkriptorDokument* doc = nullptr;
    std::vector<std::string> seen;
    void BeforeLoadingText() override { seen.push_back("load"); }
    void OnChangeAdrMatch(std::string& cur, std::string& neu, bool& ok) override {
        seen.push_back("match " + cur);
        // The user asks a value while the dialog is open.
        seen.push_back("inner " + doc->userAskValue(2000, 1));
        neu = "NEU";
        ok = true;
    }
    void OnDocumentSaved(std::string& path) override { seen.push_back("saved " + path); }
    void OnInsertTextModule(std::string& text) override { text += "+"; }
    void OnUpdateVarValue(int16_t id, int32_t, std::string& value) override { value = std::to_string(id); }
    // Takes the sink away from inside its own event, so the document must cope with losing it
    // during the call.
    void OnClosed() override {
        seen.push_back("closed");
        doc->setEventSink(nullptr);
    }
};

TEST_F(SkriptorModel, UserActionsRaiseEventsAtOnce) {
    SkriptorDokument d;
    Sink s;
    s.doc = &d;
    // Without a sink the value passed in comes back unchanged.
    EXPECT_EQ(d.userAskValue(5, 1, "v"), "v");  // no sink yet
    d.setEventSink(&s);
    d.userLoadText();
    EXPECT_EQ(d.userChangeAddressee("ALT"), std::make_pair(std::string("NEU"), true));
    EXPECT_EQ(d.AdrMatch(), "NEU");
    EXPECT_EQ(d.userInsertTextModule("T"), "T+");
    d.userSave("/x.ATD");
    d.userClose();
    d.userSave("/y.ATD");
    // The inner question is answered with its id, 2000, while the addressee event is still
    // running. Saving /y.ATD leaves no entry because the sink went with the closing.
    EXPECT_EQ(s.seen, (std::vector<std::string>{"load", "match ALT", "inner 2000", "saved /x.ATD", "closed"}));
}

TEST_F(SkriptorModel, FactoryOfTheApartment) {
    auto a = newSkriptor(), b = newSkriptor();
    EXPECT_NE(a->WindowHandle(), b->WindowHandle());
    auto eigen = std::make_shared<SkriptorDokument>();
    setSkriptorFactory([eigen] { return eigen; });
    EXPECT_EQ(newSkriptor(), eigen);
    setSkriptorFactory(nullptr);
    // eigen is still held here, so a new document cannot have the same address by chance.
    EXPECT_NE(newSkriptor(), eigen);
}

}  // namespace
}  // namespace bau
