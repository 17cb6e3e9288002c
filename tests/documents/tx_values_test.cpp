// The values the server asks for: the project's table fields, the address
// fields of the document's addressee, a new addressee by the address
// search, and text modules from the store in the address folder.

#include "tests/documents/tx_fixture.h"

#include "documents/client_dialogs.h"
#include "platform/dialog/desktop.h"
#include "records/chain_packers.h"

namespace bau::test {
namespace {

using TxTableField = TxTest;

// A table of four contents: A, separator, B (flag 2), C (cell 3 blank), D.
const std::vector<TabEintrag> kTabelle = {
    {"A", "1", "2", "3", 1, 0, 0, 7, 1},
    {"-"},
    {"B", "4", "5", "6", 0, 1, 1, 8, 0},
    {"C", "7", "", "9"},
    {"D", "x", "y", "z"},
};

TEST_F(TxTableField, BuildsTheTableFromTheProjectChain) {
    projekt(2, kTabelle);
    controller();
    doc_->setField(5, 10, 20);
    doc_->setPage(3000, 1000, 1000);  // usable width 1000
    EXPECT_EQ(doc_->userAskValue(524, 5, "alt"), "");
    const SkriptorTable& t = doc_->tables().at(32767);
    ASSERT_EQ(t.rows, 4);
    EXPECT_EQ(t.columns, 4);
    EXPECT_EQ(t.position, 8);
    SkriptorTable k = t;
    struct Case {
        int32_t row;
        std::string c1;
        int32_t line;  // thickness under the row, 0 none
    } cases[] = {{1, "A", 30}, {2, "B", 15}, {3, "C", 0}, {4, "D", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(k.cell(c.row, 1).text, c.c1);
        EXPECT_EQ(k.cell(c.row, 1).attributes[1], 2268);
        EXPECT_EQ(k.cell(c.row, 4).attributes[1], 1134);
        for (int32_t col = 1; col <= 4; ++col)
            EXPECT_EQ(k.cell(c.row, col).attributes.count(8) ? k.cell(c.row, col).attributes[8] : 0, c.line)
                << c.row << "/" << col;
    }
    // Fifteen cells hold text; the blank one gets no format.
    EXPECT_EQ(doc_->log().calls("Let SelAlignment").size(), 15u);
    EXPECT_EQ(doc_->log().calls("Let SelFormatCode").front(), "Let SelFormatCode(7)");
    EXPECT_EQ(doc_->log().calls("Let SelStyleC").front(), "Let SelStyleC(False)");  // column 1
    EXPECT_EQ(doc_->log().calls("Let TableEditFlag"),
              (std::vector<std::string>{"Let TableEditFlag(-1)", "Let TableEditFlag(0)"}));
}

TEST_F(TxTableField, StateRefusalAndEmptyTables) {
    projekt(2, kTabelle);
    controller();
    doc_->setField(5, 10, 20);
    // Not in edit state: the old table goes, nothing else.
    doc_->setDocumentStateValue(1);
    EXPECT_EQ(doc_->userAskValue(524, 5, "alt"), "alt");
    EXPECT_EQ(doc_->log().calls("RemoveTable"), std::vector<std::string>{"RemoveTable(32767)"});
    EXPECT_EQ(doc_->log().calls("InsertTable").size(), 0u);
    // A refused table leaves the field emptied and no table.
    doc_->setDocumentStateValue(2);
    doc_->setRefuseInsertTable(true);
    EXPECT_EQ(doc_->userAskValue(524, 5, "alt"), "");
    EXPECT_TRUE(doc_->tables().empty());
    // Field 537 has no chain: field and document stay.
    doc_->log().clear();
    EXPECT_EQ(doc_->userAskValue(537, 5, "alt"), "alt");
    EXPECT_TRUE(doc_->log().calls("RemoveTable").empty());
}

TEST_F(TxTableField, OnlySeparatorsRemoveTheOldTable) {
    projekt(2, {{"-"}, {"-"}});
    controller();
    doc_->InsertTable(32767, 1, 1, 0);
    EXPECT_EQ(doc_->userAskValue(524, 5, "alt"), "alt");
    EXPECT_TRUE(doc_->tables().empty());
}

TEST_F(TxTableField, WithoutAnOpenProjectNothingIsRead) {
    controller();
    EXPECT_EQ(doc_->userAskValue(524, 5, "alt"), "alt");
    EXPECT_TRUE(doc_->log().lines() == std::vector<std::string>{"AdrMatch()"});
    projekt(2, kTabelle);
    prj_->DBClose();
    const auto vorher = dateienIm(dir_.path());
    doc_->log().clear();
    EXPECT_EQ(doc_->userAskValue(537, 5, "alt"), "alt");
    EXPECT_EQ(doc_->userAskValue(524, 5, "alt"), "alt");
    EXPECT_TRUE(doc_->tables().empty());
    EXPECT_EQ(dateienIm(dir_.path()), vorher);
}

class TxAddressValues : public TxTest {
protected:
    void SetUp() override {
        TxTest::SetUp();
        adressen();
        controller();
    }
    int32_t fenster() { return doc_->WindowHandle(); }
};

TEST_F(TxAddressValues, ValuesOfTheAddressee) {
    struct Case {
        int16_t id;
        std::string match;
        std::string value;
    } cases[] = {
        {2000, "MAIER", "MAIER"},
        {2004, "MAIER", "Name MAIER"},
        {2021, "MAIER", "Eva Berger"},  // no salutation: no leading blank
        {2019, "MAIER", "Eva"},
        {2018, "MAIER", "geehrte Frau"},
        {2024, "MAIER", "Frau"},
        {2025, "MAIER", "DEUTSCHLAND"},
        {2025, "HUBER", "alt"},  // the home country
        {2025, "ZACH", "alt"},   // no country
        {2019, "HUBER", "alt"},  // no contact person
        {2021, "HUBER", "alt"},
        {2014, "MAIER", "alt"},  // no such variable
        {2005, "", "alt"},       // no addressee
        {2004, "NIEMAND", "alt"},
    };
    for (const Case& c : cases) {
        doc_->setAdrMatchValue(c.match);
        EXPECT_EQ(doc_->userAskValue(c.id, 1, "alt"), c.value) << c.id << " " << c.match;
    }
}

TEST_F(TxAddressValues, NewAddresseeThroughTheSearch) {
    std::vector<TxAdrSucheAuftrag> auftraege;
    bool obenWaehrend = false;
    TxAdrSucheAntwort antwort{false, "ZACH"};
    setTxAddressSearch([&](const TxAdrSucheAuftrag& a) {
        auftraege.push_back(a);
        obenWaehrend = desktop().topmost(fenster());
        return antwort;
    });
    // Cancelled: the dialog's match comes back, not confirmed.
    EXPECT_EQ(doc_->userChangeAddressee("MAIER     "), std::make_pair(std::string("ZACH"), false));
    ASSERT_EQ(auftraege.size(), 1u);
    EXPECT_EQ(auftraege[0].pStartMatch, "MAIER");
    EXPECT_TRUE(auftraege[0].TopMost);
    EXPECT_EQ(auftraege[0].pF2F3Key, 113);
    EXPECT_TRUE(obenWaehrend);
    EXPECT_FALSE(desktop().topmost(fenster()));
    antwort.pOk = true;
    EXPECT_EQ(doc_->userChangeAddressee("MAIER"), std::make_pair(std::string("ZACH"), true));
    EXPECT_EQ(doc_->AdrMatch(), "ZACH");
    // A failing dialog still takes the window back from the top.
    setTxAddressSearch([&](const TxAdrSucheAuftrag&) -> TxAdrSucheAntwort {
        obenWaehrend = desktop().topmost(fenster());
        throw AutomationError(5, "ADRSuchen3Frm", "Fehler");
    });
    obenWaehrend = false;
    EXPECT_EQ(raisedError([&] { doc_->userChangeAddressee("MAIER"); }), 5);
    EXPECT_TRUE(obenWaehrend);
    EXPECT_FALSE(desktop().topmost(fenster()));
    setTxAddressSearch(nullptr);
}

class TxTextModules : public TxAddressValues {
protected:
    void SetUp() override {
        TxAddressValues::SetUp();
        picker_ = std::make_shared<ClientForm>("frmTextbausteine");
        for (const char* m : {"TopMost", "pTbNr", "pFilter", "pOk", "pSaNr"}) picker_->declareMember(m);
        setTextbausteinformular(picker_);
    }
    // The store with module "TB1" at record 2 and a damaged one at 3.
    void speicher(const std::string& text) {
        std::string tbv = adr_.folder() + "Textbausteine.TBV", tbf = adr_.folder() + "Textbausteine.TBF";
        Kanal v, f;
        int32_t anzV = 0, anzF = 0;
        bool ov = false, of = false;
        DB_Open(tbf, access::kBytesShared, f, anzF, of);
        std::vector<int32_t> b(10, 0);
        std::string t = text;
        ASSERT_EQ(DB_FolgeText(2, 107, "T", "TB1       ", f, anzF, b, t, 32), ChainResult::Complete);
        DB_Close(f, of);
        DB_Open(tbv, access::kRecordsShared, v, anzV, ov);
        std::string satz = "TB1       " + std::string(54, ' ') + util::MKL(b[1]) + std::string(60, ' ');
        ASSERT_TRUE(writeRecord(v, 2, satz).ok());
        // Module "TB2" names a chain head past the end of the text file.
        ASSERT_TRUE(writeRecord(v, 3, "TB2       " + std::string(54, ' ') + util::MKL(999) + std::string(60, ' ')).ok());
        DB_PutAnz(3, v);
        DB_Close(v, ov);
    }
    void picker(bool ok, Variant satzNr) {
        dialogs_->form({FormAction::call([=, this](FormModel& fm) {
            auto& f = static_cast<ClientForm&>(fm);
            obenWaehrend_ = desktop().topmost(fenster());
            f.letMember("pOk", ok);
            f.letMember("pSaNr", satzNr);
            f.Hide();
        })});
    }
    std::shared_ptr<ClientForm> picker_;
    bool obenWaehrend_ = false;
};

TEST_F(TxTextModules, ReadsTheChosenModuleOnly) {
    const int kanaele = openChannels();
    const std::string rtf = "{\\rtf1 " + std::string(300, 'x') + "}";
    speicher(rtf);
    struct Case {
        bool ok;
        Variant nr;
        std::string text;
    } cases[] = {
        {true, "2", rtf},
        {false, "2", "alt"},  // cancelled
        {true, "3", "alt"},   // a broken chain: reported, nothing taken
        {true, "4", "alt"},   // past the store's count
        {true, "1", "alt"},   // the header
        {true, "0", "alt"},
    };
    for (const Case& c : cases) {
        picker(c.ok, c.nr);
        obenWaehrend_ = false;
        EXPECT_EQ(doc_->userInsertTextModule("alt"), c.text) << c.nr.toString();
        EXPECT_TRUE(obenWaehrend_);
        EXPECT_FALSE(desktop().topmost(fenster()));
    }
    EXPECT_EQ(picker_->getMember("pFilter"), Variant("   X   "));
    EXPECT_EQ(openChannels(), kanaele);
}

TEST_F(TxTextModules, AMissingStoreIsNotCreatedAndAFailingPickerLowersTheWindow) {
    const auto vorher = dateienIm(adr_.path());
    picker(true, "2");
    EXPECT_EQ(doc_->userInsertTextModule("alt"), "alt");
    EXPECT_EQ(dateienIm(adr_.path()), vorher);
    // A picker without the member "pSaNr" raises 438 from the wrapper.
    auto kaputt = std::make_shared<ClientForm>("frmTextbausteine");
    for (const char* m : {"TopMost", "pTbNr", "pFilter", "pOk"}) kaputt->declareMember(m);
    setTextbausteinformular(kaputt);
    EXPECT_EQ(raisedError([&] { doc_->userInsertTextModule("alt"); }), 438);
    EXPECT_FALSE(desktop().topmost(fenster()));
}

}  // namespace
}  // namespace bau::test
