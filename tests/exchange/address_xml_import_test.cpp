/*
 * Feeds small exchange files to XML_Import and checks what the address master, its follow-up file,
 * the branch catalogue and the printed protocol hold afterwards. adresse() builds one address
 * element, exchangeFile() of the fixture puts the root around it, and load() brings the stored
 * address into the engine for checking. Tests that look at the protocol install a factory which
 * keeps the Paginor_4 objects and queue the answer Yes; import() queues No. Where cases need an
 * empty master, the loop closes the engine and removes both STAMM___ files before the next one
 * opens.
 */
#include "platform/dialog/grid_model.h"
#include "tests/exchange/address_xml_fixture.h"

#include "core/automation_error.h"
#include "platform/locale/locale.h"

#include <gtest/gtest.h>

namespace bau::test {
namespace {

namespace A = layout::ADRV3Satz;

// An address element with the code and more XML inside "Adressdaten".
std::string adresse(const std::string& match, const std::string& more = "", const std::string& groups = "") {
    // more lands inside "Adressdaten" behind the code, groups beside it as further children of
    // "Adresse". Nothing is escaped.
    return "<Adresse><Adressdaten><MATCH>" + match + "</MATCH>" + more + "</Adressdaten>" + groups + "</Adresse>";
}

class AddressXmlImport : public AddressXmlTest {
protected:
    // The protocol question came (and was answered No).
    bool asked() const {
        // Looks at the last box alone. Style 4 | 32 is a question with Yes and No.
        const auto boxes = dialogs_->messageBoxes();
        return !boxes.empty() && boxes.back().title == "XML Import von Adressdaten" && boxes.back().style == (4 | 32);
    }
};

// Export of the fixture master, import into an empty one: every carried
// field and chain comes back, every other field is blank or 0.
TEST_F(AddressXmlImport, RoundTripBringsBackEveryCarriedPart) {
    // The import goes into a folder of its own, so that it meets a master without addresses while
    // the first one stays readable for comparison.
    TempDir second;
    {
        auto e = engine();
        catalogue(*e, {{}, {"12", "Baumeister", "Text zwölf"}, {"140", "Elektro", ""}});
        fixtureAddress(*e);
        GridModel g("SS");
        g.setMaxRows(1);
        g.setCellText(1, 1, "-1");
        // Column 1 marks the row for export, column 8 names the record; the first address of a
        // master is record 3.
        g.setCellText(1, 8, "3");
        dialogs_->fileAnswer(out_.folder() + "x.xml");
        XML_Export(*e, g);
        e->CloseADR();
    }
    // The record and the original engine must be taken before the address folder is switched: the
    // engine opened after the switch works on the second folder, the earlier one still serves the
    // first.
    const std::string before = record(3);
    auto original = engine();
    load(*original, "MAYER");
    einstellungen().glAdrPf = second.folder();
    auto e = engine();
    import(*e, out_.folder() + "x.xml", -1, -1, -1);
    ASSERT_EQ(e->Ind(), 3);
    load(*e, "MAYER");

    // The record: carried fields equal, heads differ, the rest cleared.
    Record expected(before);
    // From here the exported record is turned into the one the import should give: what the
    // exchange does not carry is cleared, and the rest must match byte for byte.
    for (Field f : {A::PrFl}) expected.setInt16(f.pos, 0);
    expected.fill(A::ZuoAll, '\0');
    expected.setText(A::LockFlg, "");
    expected.setText(A::UIDNrTail, "");
    // Heads say where a chain lies in its own file and may differ between the two masters, so they
    // are taken over from the imported record. The chains' contents are compared further down.
    for (Field f : {A::branchesHead, A::furtherAddressesHead, A::contactsHead, A::zAnm, A::contactPersonsHead,
                    A::mailIdsHead})
        expected.setInt32(f.pos, e->currentRecord().int32(f.pos));
    EXPECT_EQ(e->currentRecord().bytes(), expected.bytes());

    EXPECT_EQ(e->AnmTxt(), "Zeile eins\r\nZeile zwei");
    ADRV3Cls::BranchRows b(11), bo(11);
    int16_t n = 0;
    e->BRAVerzInit();
    e->GetAdrBra(b, n);
    original->BRAVerzInit();
    original->GetAdrBra(bo, n);
    EXPECT_EQ(b, bo);
    int16_t np = 0, npo = 0;
    e->GetAnspPers(np);
    original->GetAnspPers(npo);
    ASSERT_EQ(np, 2);
    for (int16_t k = 1; k <= np; ++k) {
        Record got = e->personEntry(k), want = original->personEntry(k);
        // The head of the remark is set to 0 in both copies for the same reason; the remark's text
        // is checked on its own below.
        for (Record* r : {&got, &want}) r->setInt32(layout::AnspPersSatz::apzAnm.pos, 0);
        EXPECT_EQ(got.bytes(), want.bytes()) << k;
    }
    int32_t head = e->apzAnm(1);
    std::string text;
    e->apAnmTxt(1, head, text);
    EXPECT_EQ(text, "mag Kaffee");
    ADRV3Cls::FurtherRows w(51), wo(51);
    e->GetwAdr(w);
    original->GetwAdr(wo);
    EXPECT_EQ(w, wo);
    int16_t nk = 0;
    e->GetKont(nk);
    // npo serves again as a mere receiver here; the count that matters is nk.
    original->GetKont(npo);
    ASSERT_EQ(nk, 1);
    Record got = e->contactEntry(1), want = original->contactEntry(1);
    for (Record* r : {&got, &want}) r->setInt32(layout::KontaktSatz::KozAnm.pos, 0);
    EXPECT_EQ(got.bytes(), want.bytes());
    head = e->KozAnm(1);
    e->KoAnmTxt(1, head, text);
    EXPECT_EQ(text, "rückrufen");
    // The catalogue came across with the text of entries it already had.
    ADRV3Cls::CatalogueRows cat;
    e->GetBRA(cat);
    // Row 0 is an unused place, so two entries make a size of 3.
    ASSERT_EQ(cat.size(), 3u);
    // The second master had no entry 12 before, and the file does not bring the long text "Text
    // zwölf", so the third column is blank.
    EXPECT_EQ(cat[1], (std::array<std::string, 3>{"12", "Baumeister", ""}));
    EXPECT_TRUE(asked());
}

// Which addresses are written under the flags, and the lists they fill.
TEST_F(AddressXmlImport, FlagsChooseUpdatesAndInsertsAndFillTheLists) {
    struct Case {
        int16_t f1, f2;
        std::vector<std::string> codes;
        std::string nam1Alt;
    };
    // f1 decides whether an existing address is overwritten, f2 whether a new one is added. With 0
    // and -1, "ALT" keeps its name "alt" while "NEU" still comes in.
    const Case cases[] = {
        {-1, -1, {"ALT       ", "NEU       "}, "neu"},
        {-1, 0, {"ALT       "}, "neu"},
        {0, -1, {"ALT       ", "NEU       "}, "alt"},
        {0, 0, {"ALT       "}, "alt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.f1) + " " + std::to_string(c.f2));
        // Both files go, so that "ALT" is the one address at the start of each case. The CloseADR
        // at the end of the loop has to come before this.
        std::filesystem::remove(adr_.path() / "STAMM___.ADR");
        std::filesystem::remove(adr_.path() / "STAMM___.ADF");
        auto e = engine();
        std::string code = "ALT";
        int32_t nr = e->NewADR(code);
        e->GetADR(nr);
        e->setNam1("alt");
        e->PutADR();
        std::vector<std::shared_ptr<Paginor_4>> made;
        // The import and the vector share each object, so its log can still be read when the
        // import is done.
        setPaginorFactory([&] { return made.emplace_back(std::make_shared<Paginor_4>()); });
        dialogs_->answer(vbYes);
        // The file spells the code "alt" and still meets the stored "ALT", because codes are put
        // into upper case before the lookup.
        XML_Import(*e, exchangeFile(adresse("alt", "<Nam1>neu</Nam1>") + adresse("NEU")), c.f1, c.f2, 0);
        EXPECT_EQ(codes(), c.codes);
        load(*e, "ALT");
        EXPECT_EQ(e->Nam1(), c.nam1Alt);
        ASSERT_EQ(made.size(), 1u);
        const std::string log = logOf(*made[0]);
        // A list's heading appears when its flag is set and is absent otherwise. Even with both
        // flags 0 one protocol object is made. The search texts must match the printed spelling
        // letter for letter.
        EXPECT_EQ(log.find("neue MATCH-Codes") != std::string::npos, c.f2 != 0) << log;
        EXPECT_EQ(log.find("akutalisierte MATCH-Codes") != std::string::npos, c.f1 != 0) << log;
        e->CloseADR();
    }
}

// Roots that are no exchange file: the message, nothing written, no question.
TEST_F(AddressXmlImport, RootsWithoutOneVersionAttributeAreRefused) {
    // The root must have "Version" as its single attribute, in that spelling and with the full
    // "4.00". A second attribute makes it invalid whether it stands before or after.
    const std::string roots[] = {"", "Version=\"4.0\"", "Version=\"3.0\"", "version=\"4.00\"",
                                 "Version=\"4.00\" Art=\"x\"", "Art=\"x\" Version=\"4.00\""};
    auto e = engine();
    for (const std::string& root : roots) {
        SCOPED_TRACE(root);
        // Without this the box of the previous root would still be counted, and the size check
        // below would fail from the second root on.
        dialogs_->clear();
        XML_Import(*e, exchangeFile(adresse("NEU"), root), -1, -1, -1);
        EXPECT_TRUE(codes().empty());
        ASSERT_EQ(dialogs_->messageBoxes().size(), 1u);
        EXPECT_EQ(dialogs_->messageBoxes()[0].text, "Üngültige XML-Datei - der Import kann nicht durchgeführt werden!");
        EXPECT_EQ(dialogs_->messageBoxes()[0].style, 48);
    }
}

// The match-code rule: what is stored, and what the invalid list gets.
TEST_F(AddressXmlImport, MatchCodesAreCheckedUpperCasedAndTrimmed) {
    struct Case {
        std::string element;  // the "MATCH" text
        std::string stored;   // "" = nothing inserted
        bool listed;
    };
    // Codes are stored in upper case, trimmed and padded to 10 characters. The length is checked
    // before trimming: " ABCDEFGHIJ" has 11 characters and is refused, although 10 would remain.
    const Case cases[] = {
        {"abc", "ABC       ", false},
        {" ab-1 ", "AB-1      ", false},
        {"A B", "A B       ", false},
        {"+*./-", "+*./-     ", false},
        {"M\xFCller", "", true},     // umlaut
        {"A_B", "", true},
        {"ABCDEFGHIJK", "", true},   // 11 characters
        {" ABCDEFGHIJ", "", true},   // 11, even though trimming gives 10
        {"", "", true},
    };
    auto e = engine();
    std::string all, expectedList;
    for (const Case& c : cases) {
        all += adresse(c.element);
        if (c.listed) expectedList += c.element + "</>";
    }
    // Neither an address without a "MATCH" element nor an XML comment between addresses adds a
    // code to the master.
    all += "<Adresse><Adressdaten><Nam1>ohne Code</Nam1></Adressdaten></Adresse><!-- dazwischen -->";
    std::vector<std::shared_ptr<Paginor_4>> made;
    setPaginorFactory([&] { return made.emplace_back(std::make_shared<Paginor_4>()); });
    dialogs_->answer(vbYes);
    XML_Import(*e, exchangeFile(all), -1, -1, 0);
    std::vector<std::string> want;
    for (const Case& c : cases)
        if (!c.stored.empty()) want.push_back(c.stored);
    // The master keeps its codes in order, whereas the cases stand in the order of the file.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(codes(), want);
    ASSERT_EQ(made.size(), 1u);
    // The invalid list's entries, printed at x 50 in their order.
    std::vector<std::string> listed;
    for (const Case& c : cases)
        if (c.listed) listed.push_back(c.element);
    std::vector<std::string> entries = printed(*made[0], 50);
    // More texts may be printed at x 50 after this list, so the comparison stops at the expected
    // number. The minimum keeps resize from filling a list that is too short with empty texts.
    entries.resize(std::min(entries.size(), listed.size()));
    EXPECT_EQ(entries, listed);
}

// A "3.00" file ignores the elements of "4.00"; in "4.00" they are read.
TEST_F(AddressXmlImport, VersionThreeIgnoresTheFourElements) {
    const std::string more =
        "<LandID> at </LandID><OutlookExp>false</OutlookExp><OutlookSync>x</OutlookSync><AdressArt>2</AdressArt>";
    const std::string groups =
        "<Anmerkungen><Zahlungsbedingungen><MitgliedsNr>M</MitgliedsNr><KostenstellenNr>K</KostenstellenNr>"
        "</Zahlungsbedingungen></Anmerkungen><Branchen><Qualitaetsmerkmale><KundeSeit>19.05.2007</KundeSeit>"
        "</Qualitaetsmerkmale></Branchen>";
    auto e = engine();
    // Both files carry the same elements and differ in the root's version alone, so any difference
    // between "DREI" and "VIER" comes from the version.
    XML_Import(*e, exchangeFile(adresse("DREI", more, groups), "Version=\"3.00\""), -1, -1, 0);
    XML_Import(*e, exchangeFile(adresse("VIER", more, groups)), -1, -1, 0);
    load(*e, "DREI");
    EXPECT_EQ(e->LndKen(), "");
    EXPECT_EQ(e->ImpOutL(), 0);
    EXPECT_EQ(e->AdrArt(), 0);
    EXPECT_EQ(e->MtgNr(), "");
    EXPECT_EQ(e->KdSeit(), "");
    load(*e, "VIER");
    // " at " is trimmed and put into upper case, and the result stands in the country table that
    // SetUp wrote.
    EXPECT_EQ(e->LndKen(), "AT");
    EXPECT_EQ(e->ExpOutL(), 0);
    // "OutlookSync" fills ImpOutL, and its text "x" counts as set; "OutlookExp" with "false" gives
    // 0 in ExpOutL.
    EXPECT_EQ(e->ImpOutL(), 1);
    EXPECT_EQ(e->AdrArt(), 2);
    EXPECT_EQ(e->MtgNr(), "M");
    EXPECT_EQ(e->KoStNr(), "K");
    EXPECT_EQ(e->KdSeit(), "19.05.2007");
}

// Flags, kinds and country codes as the file may write them.
TEST_F(AddressXmlImport, FlagsKindsAndCountriesReadTheirTexts) {
    struct Case {
        std::string text;
        int16_t flag, kind;
    };
    // A flag is 0 for an empty text, "0" or "false" in any case and with blanks around it, and 1
    // for the other texts. The kind keeps 1 and 2 and turns the rest into 0, so "3" gives flag 1
    // but kind 0.
    const Case cases[] = {{"", 0, 0},     {"0", 0, 0},  {" fAlSe ", 0, 0}, {"1", 1, 1},
                          {"-1", 1, 0},   {"2", 1, 2},  {"3", 1, 0},       {"x", 1, 0}};
    auto e = engine();
    std::string all;
    // The code carries the index of its case, K0 to K7, which is how the second loop finds the
    // address again.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        all += adresse("K" + std::to_string(i), "<OutlookExp>" + cases[i].text + "</OutlookExp><AdressArt>" +
                                                    cases[i].text + "</AdressArt><LandID>xx</LandID>");
    import(*e, exchangeFile(all));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        load(*e, "K" + std::to_string(i));
        EXPECT_EQ(e->ExpOutL(), cases[i].flag);
        EXPECT_EQ(e->AdrArt(), cases[i].kind);
        // "xx" is not in the country table, so the field stays empty.
        EXPECT_EQ(e->LndKen(), "");
    }
}

// "," and "." both read as the decimal sign; integers round halves to even.
TEST_F(AddressXmlImport, NumbersReadEitherDecimalSign) {
    auto e = engine();
    // Both halves go to the even neighbour: " 2,5 " becomes 2 and "3.5" becomes 4. The percentages
    // keep their fractions, and an exponent is read too.
    const std::string pay = "<Anmerkungen><Zahlungsbedingungen><s1><t> 2,5 </t><p>2,75</p></s1>"
                            "<s2><t>3.5</t><p>1.5</p></s2><s3><p>1E-05</p></s3></Zahlungsbedingungen></Anmerkungen>";
    import(*e, exchangeFile(adresse("N", "", pay)));
    load(*e, "N");
    EXPECT_EQ(e->s1t(), 2);
    EXPECT_EQ(e->s1p(), 2.75);
    EXPECT_EQ(e->s2t(), 4);
    EXPECT_EQ(e->s2p(), 1.5);
    EXPECT_EQ(e->s3p(), 1E-05);
}

// The catalogue: new numbers added once, written in character order (10
// before 9), texts of existing entries kept; a row outside 1 to 10 is not
// kept for the address; an empty number adds nothing; a Branche without
// "ZeilenNr" fills no slot, even after one that had it.
TEST_F(AddressXmlImport, CatalogueIsExtendedInCharacterOrder) {
    auto e = engine();
    catalogue(*e, {{}, {"9", "Neun", "langer Text"}, {"12", "Zwölf", ""}});
    // Six entries cover the cases: a new number, one without a row, a row past 10, a number with a
    // leading blank, an empty number, and one the catalogue already has.
    const std::string branches =
        "<Branchen>"
        "<Branche><ZeilenNr>1</ZeilenNr><Nummer>10</Nummer><Bezeichnung>Zehn</Bezeichnung></Branche>"
        "<Branche><Nummer>77</Nummer><Bezeichnung>ohne Zeile</Bezeichnung></Branche>"
        "<Branche><ZeilenNr>11</ZeilenNr><Nummer>11</Nummer><Bezeichnung>Elf</Bezeichnung></Branche>"
        "<Branche><ZeilenNr>2</ZeilenNr><Nummer> 12</Nummer></Branche>"
        "<Branche><ZeilenNr>3</ZeilenNr><Nummer></Nummer></Branche>"
        "<Branche><ZeilenNr>4</ZeilenNr><Nummer>9</Nummer></Branche>"
        "</Branchen>";
    std::vector<std::shared_ptr<Paginor_4>> made;
    setPaginorFactory([&] { return made.emplace_back(std::make_shared<Paginor_4>()); });
    dialogs_->answer(vbYes);
    // The same branches come with two addresses; the second must not add them to the catalogue
    // again.
    XML_Import(*e, exchangeFile(adresse("B", "", branches) + adresse("C", "", branches)), -1, -1, -1);
    ADRV3Cls::CatalogueRows cat;
    e->GetBRA(cat);
    // A leading blank makes " 12" a number of its own beside "12", and it sorts first because a
    // blank comes before the digits. Number 11 is in the catalogue although its row 11 was not
    // kept for the address.
    const ADRV3Cls::CatalogueRows want = {
        {},  {" 12", "", ""}, {"10", "Zehn", ""}, {"11", "Elf", ""}, {"12", "Zwölf", ""},
        {"77", "ohne Zeile", ""}, {"9", "Neun", "langer Text"}};
    EXPECT_EQ(cat, want);
    load(*e, "B");
    ADRV3Cls::BranchRows b(11);
    int16_t n = 0;
    e->GetAdrBra(b, n);
    // Rows 1, 2 and 4 are left: row 3 had an empty number, row 11 is out of range and number 77
    // had no row.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(b[1][0].substr(0, 2), "10");
    EXPECT_EQ(b[2][0].substr(0, 3), " 12");
    EXPECT_EQ(b[4][0].substr(0, 1), "9");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(logOf(*made[0]).find("neue Branchen"), std::string::npos);
}

// The same new code twice: inserted by the first, replaced by the second.
TEST_F(AddressXmlImport, OneNewCodeTwiceIsInsertedThenUpdated) {
    auto e = engine();
    std::vector<std::shared_ptr<Paginor_4>> made;
    setPaginorFactory([&] { return made.emplace_back(std::make_shared<Paginor_4>()); });
    dialogs_->answer(vbYes);
    // The first element creates the record and the second finds it there, so one run puts the code
    // into both lists.
    XML_Import(*e, exchangeFile(adresse("ZWEI", "<Nam1>erst</Nam1>") + adresse("ZWEI", "<Nam1>dann</Nam1>")), -1,
               -1, 0);
    EXPECT_EQ(codes(), std::vector<std::string>{"ZWEI      "});
    load(*e, "ZWEI");
    EXPECT_EQ(e->Nam1(), "dann");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(printed(*made[0]), (std::vector<std::string>{"Protokoll über durchgeführten XML-Adressimport", "neue MATCH-Codes",
                                                 "ZWEI      ", "akutalisierte MATCH-Codes", "ZWEI      "}));
}

// An element that fails stops the run: the addresses before it stay, of
// the failing one nothing is written (no record, no chain), and no
// question comes.
TEST_F(AddressXmlImport, AFailingAddressLeavesNothingOfItself) {
    // Persons and contacts have 100 places each, so the 101st raises error 9.
    std::string persons101 = "<Ansprechpersonen>";
    for (int i = 0; i < 101; ++i) persons101 += "<Ansprechperson><AnPe_Nam1>P</AnPe_Nam1></Ansprechperson>";
    persons101 += "</Ansprechpersonen>";
    std::string contacts101 = "<Kontakte>";
    for (int i = 0; i < 101; ++i) contacts101 += "<Kontakt><Them>T</Them></Kontakt>";
    contacts101 += "</Kontakte>";
    struct Case {
        std::string name, groups;
        int32_t error;
    };
    // The failing address's remark and a new branch come before its error.
    const std::string branch = "<Branche><ZeilenNr>1</ZeilenNr><Nummer>5</Nummer></Branche>";
    const std::string branches = "<Branchen>" + branch + "</Branchen>";
    // 13 is a type mismatch, raised by "x" and by an empty number alike. 40000 is a number but
    // exceeds the 16-bit limit of 32767, hence the overflow 6. Further addresses end at row 50, so
    // row 51 gives 9.
    const Case cases[] = {
        {"Bon no number", "<Branchen>" + branch + "<Qualitaetsmerkmale><Bon>x</Bon></Qualitaetsmerkmale></Branchen>", 13},
        {"empty FGr", "<Branchen>" + branch + "<Qualitaetsmerkmale><FGr></FGr></Qualitaetsmerkmale></Branchen>", 13},
        {"Bon too large", "<Branchen>" + branch + "<Qualitaetsmerkmale><Bon>40000</Bon></Qualitaetsmerkmale></Branchen>", 6},
        {"101 persons", branches + persons101, 9},
        {"101 contacts", branches + contacts101, 9},
        {"row 51", branches + "<weiterenAdressen><weiterenAdresse><ZeilenNr>51</ZeilenNr><MATCH>X</MATCH>"
                              "</weiterenAdresse></weiterenAdressen>", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(adr_.path() / "STAMM___.ADR");
        std::filesystem::remove(adr_.path() / "STAMM___.ADF");
        auto e = engine();
        dialogs_->clear();
        // The good address stands first and has a remark of its own, so the test can tell what was
        // written before the failure from what belongs to the failing address.
        const std::string good = adresse("GUT", "", "<Anmerkungen><Text>bleibt</Text></Anmerkungen>");
        const std::string bad = adresse("SCHLECHT", "", "<Anmerkungen><Text>nie</Text></Anmerkungen>" + c.groups);
        const std::string file = exchangeFile(good + bad);
        try {
            XML_Import(*e, file, -1, -1, -1);
            // Reached when the import returns normally, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& err) {
            EXPECT_EQ(err.number(), c.error);
        }
        EXPECT_EQ(codes(), std::vector<std::string>{"GUT       "});
        EXPECT_TRUE(dialogs_->messageBoxes().empty());
        // Nothing of the failing address reached the follow-up file.
        EXPECT_EQ(bytes("STAMM___.ADF").find("SCHLECHT"), std::string::npos);
        ADRV3Cls::CatalogueRows cat;
        e->GetBRA(cat);
        // Row 0 alone: branch 5 was read before the error but never reached the stored catalogue.
        EXPECT_EQ(cat.size(), 1u);
        e->CloseADR();
    }
}

// A master opened for reading is reported (70) and nothing is written.
TEST_F(AddressXmlImport, ReadOnlyMasterIsReportedBeforeAnyWrite) {
    addresses({"ALT"});
    // The local copy hides the method of the same name, hence the this-> in both calls.
    const std::string master = this->master();
    auto e = engine(102);
    XML_Import(*e, exchangeFile(adresse("ALT") + adresse("NEU")), -1, -1, -1);
    EXPECT_EQ(this->master(), master);
    // The error goes to the report list and is not thrown, so the test needs no catch. It comes up
    // once, although the file has an address to update and one to add.
    EXPECT_EQ(reports_, (std::vector<Reported>{{70, "ADRV3Cls:XML_Import"}}));
    EXPECT_TRUE(dialogs_->messageBoxes().empty());
}

// Further addresses: rows 1 and 3 give rows 1 to 3 with row 2 blank; row 0
// is never written; an element without "ZeilenNr" fills no row.
TEST_F(AddressXmlImport, FurtherAddressRowsAreTakenPerElement) {
    auto e = engine();
    // The rows stand out of order on purpose: the place comes from "ZeilenNr", not from the
    // position in the file. The element without a number follows row 3 and must not overwrite it.
    const std::string further =
        "<weiterenAdressen>"
        "<weiterenAdresse><ZeilenNr>3</ZeilenNr><MATCH>drei</MATCH><Anmerkung>3</Anmerkung></weiterenAdresse>"
        "<weiterenAdresse><MATCH>ohne</MATCH></weiterenAdresse>"
        "<weiterenAdresse><ZeilenNr>1</ZeilenNr><MATCH>EINS</MATCH></weiterenAdresse>"
        "<weiterenAdresse><ZeilenNr>0</ZeilenNr><MATCH>NULL</MATCH></weiterenAdresse>"
        "</weiterenAdressen>";
    import(*e, exchangeFile(adresse("W", "", further)));
    load(*e, "W");
    ADRV3Cls::FurtherRows w(51);
    e->GetwAdr(w);
    // Row 2 lies below the highest row used and is stored as 10 blanks. Row 4 was never stored and
    // keeps the empty text of the new array. Unlike the address's own code, "drei" keeps its lower
    // case.
    EXPECT_EQ(w[1][0], "EINS      ");
    EXPECT_EQ(w[2][0], "          ");
    EXPECT_EQ(w[3][0], "drei      ");
    EXPECT_EQ(w[3][1].substr(0, 1), "3");
    EXPECT_EQ(w[4][0], "");
    // The raw file is searched as well, since a dropped row could have been written without
    // showing up in the rows read back.
    EXPECT_EQ(bytes("STAMM___.ADF").find("ohne"), std::string::npos);
    EXPECT_EQ(bytes("STAMM___.ADF").find("NULL"), std::string::npos);
}

}  // namespace
}  // namespace bau::test

namespace bau::test {
namespace {

// Texts are cut to their fields; a remark longer than its chain can hold is
// refused and the address comes in without it.
TEST_F(AddressXmlImport, LongTextsAreCutOrRefused) {
    auto e = engine();
    // Three lengths meet three limits here: the name of 100 is cut to 40, the person's name of 200
    // to 30, and the remark of 400000 is refused as a whole.
    const std::string groups = "<Anmerkungen><Text>" + std::string(400000, 'x') +
                               "</Text></Anmerkungen><Ansprechpersonen><Ansprechperson><AnPe_Nam1>" +
                               std::string(200, 'N') + "</AnPe_Nam1></Ansprechperson></Ansprechpersonen>";
    import(*e, exchangeFile(adresse("LANG", "<Nam1>" + std::string(100, 'n') + "</Nam1>", groups)));
    load(*e, "LANG");
    EXPECT_EQ(e->Nam1(), std::string(40, 'n'));
    EXPECT_EQ(e->AnmTxt(), "");
    // Head 0 means that no chain was begun, so no cut-off remark is left behind.
    EXPECT_EQ(e->zAnm(), 0);
    int16_t n = 0;
    e->GetAnspPers(n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(e->apNam1(1), std::string(30, 'N'));
}

}  // namespace
}  // namespace bau::test
