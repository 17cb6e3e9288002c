// The chains of an address through the engine: branches and the branch
// catalogue, contact persons, further addresses and contacts, each at its
// limits, with the rules by which a table is stored.

#include "tests/addresses/address_fixture.h"

#include "layouts/address_chain_layout.h"
#include "platform/utility/number_images.h"
#include "records/follow_chain.h"

namespace bau::test {
namespace {

namespace A = layout::ADRV3Satz;

// Stores the tables that hang on an address and reads them back, to pin down which rows survive,
// how they are cut or padded and which calls are refused. The setup inserts one address through an
// engine of its own, then opens e_ and reads record 3, the first data record. A test fills a
// table, writes its chain and calls PutADR to save the record before it reads back, in places
// through a second engine that shares no buffers with e_.
class AddressChains : public AddressTest {
protected:
    void SetUp() override {
        AddressTest::SetUp();
        addresses({"BAU"});
        e_ = engine();
        int32_t nr = 3;
        e_->GetADR(nr);
    }
    std::unique_ptr<ADRV3Cls> e_;
};

TEST_F(AddressChains, BranchSlotsKeepTheirPlacesUpToSixty) {
    // Slots count from 1, so 60 branches need 61 rows; the old texts show that reading an empty
    // chain clears them.
    ADRV3Cls::BranchRows rows(61, {"alt", "alt"});
    int16_t count = -1;
    // More than a check: PutAdrBra raises error 9 on an engine that has not read the branches
    // first.
    e_->GetAdrBra(rows, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(rows[1][0], "");

    std::vector<std::string> numbers(61);
    for (int i = 1; i <= 60; ++i) numbers[std::size_t(i)] = "B" + std::to_string(i);
    numbers[2] = "";
    numbers[60] = "LANGE-NUMMER";  // cut to 6
    e_->PutAdrBra(numbers);
    e_->PutADR();

    rows.assign(61, {"", "Zeile"});
    e_->GetAdrBra(rows, count);
    // Sixty slots less the blank one at 2 give 59, yet the later slots do not move up.
    EXPECT_EQ(count, 59);
    EXPECT_EQ(rows[1][0], "B1    ");
    EXPECT_EQ(rows[2][0], "      ");
    EXPECT_EQ(rows[2][1], "Zeile");  // an empty slot keeps the caller's designation
    EXPECT_EQ(rows[60][0], "LANGE-");
    EXPECT_EQ(rows[1][1], "");        // the catalogue does not know it
    ADRV3Cls::BranchRows listed{{"unverändert", ""}};
    e_->GetBrNrBez(listed);           // and the lookup added nothing
    EXPECT_EQ(listed.size(), 1u);

    // More than 60 numbers: refused, nothing written.
    const std::string adf = bytes("STAMM___.ADF");
    // The vector had 61 entries, so this adds index 61, the first number beyond the limit.
    // Comparing the file's bytes shows that the refusal comes before any block is written.
    numbers.resize(62, "B61");
    EXPECT_EQ(raisedError([&] { e_->PutAdrBra(numbers); }), 5);
    EXPECT_EQ(bytes("STAMM___.ADF"), adf);
}

// GetADR alone does not prepare these chains for writing: each call below raises error 9 until its
// table has been read or, for persons, set up with DimAnspPers.
TEST_F(AddressChains, WritesNeedTheBlockListOfARead) {
    auto fresh = engine();
    int32_t nr = 3;
    fresh->GetADR(nr);
    EXPECT_EQ(raisedError([&] { fresh->PutAdrBra({"", "X"}); }), 9);
    EXPECT_EQ(raisedError([&] { fresh->setAnmTxt("Text"); }), 9);
    EXPECT_EQ(raisedError([&] { fresh->PutAnspPers(); }), 9);
    EXPECT_EQ(raisedError([&] { fresh->PutKont(); }), 9);
    std::string ids = "x";
    EXPECT_EQ(raisedError([&] { fresh->OutlookID(2, ids); }), 9);
}

TEST_F(AddressChains, TheCatalogueKeepsItsOrderAndWarnsOfDuplicates) {
    e_->PutBRA({{}, {"100", "Baumeister", "Hochbau"}, {"200", "Zimmerer", ""}, {"100", "Zweiter", ""}});
    // A duplicate only warns: all three entries are stored, and the count in record 2 includes it.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Branche 100 Zweiter doppelt vorhanden!"});
    const Record head(record(2));
    EXPECT_EQ(head.int16(layout::BranchCatalogueHead::count.pos), 3);
    EXPECT_GT(head.int32(layout::BranchCatalogueHead::head.pos), 1);

    ADRV3Cls::CatalogueRows rows;
    e_->GetBRA(rows);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (std::array<std::string, 3>{"100", "Baumeister", "Hochbau"}));
    EXPECT_EQ(rows[3][1], "Zweiter");
    // Trailing blanks do not matter but a leading one does, and of two equal numbers the first
    // entry wins.
    EXPECT_EQ(e_->GetBrBez("100  "), "Baumeister");
    EXPECT_EQ(e_->GetBrBez(" 100"), "");
    EXPECT_EQ(e_->GetBrBez("   "), "");
    ADRV3Cls::BranchRows listed;
    e_->GetBrNrBez(listed);
    // Row 0 plus the numbers 100 and 200: the second 100 is left out here, though GetBRA returns
    // it.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[2], (std::array<std::string, 2>{"200", "Zimmerer"}));

    // Storing only the unused row 0 empties the catalogue and fills the first 768 bytes of its
    // head record with NUL.
    e_->PutBRA({{}});
    e_->GetBRA(rows);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(record(2).substr(0, 768), std::string(768, '\0'));
}

TEST_F(AddressChains, PersonsAreStoredUpToTheLastNamedOne) {
    // Takes the place of a GetAnspPers before the write.
    e_->DimAnspPers();
    e_->setapNam1(1, "  Maier  ");
    e_->setapTel1(2, "0664 1");  // no salutation, no names, but before a named one
    // A salutation alone counts as named, so person 3 is the last one stored and keeps person 2 in
    // the table.
    e_->setapAnr(3, "Frau");
    e_->setapTel1(4, "0664 4");  // after the last named one: not stored
    e_->setapGDat(3, "05.06.1970");
    e_->setapZuo(3, 10, 7);
    e_->PutAnspPers();
    e_->PutADR();

    auto other = engine();
    int32_t nr = 3;
    other->GetADR(nr);
    int16_t n = 0;
    other->GetAnspPers(n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(other->apNam1(1), "Maier");
    EXPECT_EQ(other->apTel1(2), "0664 1");
    EXPECT_EQ(other->apGDat(3), "05.06.1970");
    EXPECT_EQ(other->apZuo(3, 10), 7);
    EXPECT_EQ(other->apZuo(3, 0), 0);
    EXPECT_EQ(other->apTel1(4), "");
    // Assignments run from 0 to 10 and persons up to 100; an index beyond raises error 9.
    EXPECT_EQ(raisedError([&] { other->apZuo(3, 11); }), 9);
    EXPECT_EQ(raisedError([&] { other->apNam1(101); }), 9);
    EXPECT_EQ(ADRV3Cls::AnspPersLogik("w"), "geehrte Frau");
    EXPECT_EQ(ADRV3Cls::AnspPersLogik_2("m"), "Herrn");
    EXPECT_EQ(ADRV3Cls::AnspPersLogik("M"), "");
}

TEST_F(AddressChains, FurtherAddressesUpToTheLastMatchCode) {
    ADRV3Cls::FurtherRows rows(51);
    rows[1] = {"BAU", "selbst"};
    rows[5] = {"ZULIEFERER12", "Lieferant"};  // 12 characters: 10 stored
    rows[7] = {"", "ohne Code"};             // after the last code: dropped
    // Unlike the branches, persons and contacts, this table is written without an earlier read.
    e_->PutwAdr(rows);
    e_->PutADR();

    ADRV3Cls::FurtherRows back(51, {"vorher", "vorher"});
    e_->GetwAdr(back);
    EXPECT_EQ(back[1][0], "BAU       ");
    // Slots before the last code come back as blanks, while slot 6 behind it keeps the caller's
    // text.
    EXPECT_EQ(back[3][0], "          ");
    EXPECT_EQ(back[5][0], "ZULIEFERER");
    EXPECT_EQ(back[5][1], "Lieferant" + std::string(31, ' '));
    EXPECT_EQ(back[6][0], "vorher");

    e_->setNam1("Bau");
    e_->setNam2("AG");
    e_->setPLZ("1010");
    e_->PutADR();
    std::vector<std::string> found{"", "x", "x", "x"};
    e_->wAdrBez("BAU", found);  // without its blanks: not found
    EXPECT_EQ(found[1], "x");
    // Slot 1 names this address itself, padded to the 10 characters of a stored match code, so the
    // lookup finds the names just saved.
    e_->wAdrBez(back[1][0], found);
    EXPECT_EQ(found[1], "Bau AG ");
    EXPECT_EQ(found[2], "1010   ");
}

TEST_F(AddressChains, ContactsUpToTheLastDatedOrTitledOne) {
    int16_t n = -1;
    // Also needed for the PutKont below, which raises error 9 without a read.
    e_->GetKont(n);
    EXPECT_EQ(n, 0);
    e_->setkoThem(1, "  Angebot  ");
    e_->setkoDat(2, "01.03.2024");
    e_->setkoZeit(2, "14:30");
    e_->setkoArt(2, 1);
    e_->setkonxtArt(3, 2);  // kind and next time 0 only: not stored as the last
    e_->setkoStat(3, 1);
    e_->PutKont();
    e_->PutADR();

    auto other = engine();
    int32_t nr = 3;
    other->GetADR(nr);
    other->GetKont(n);
    // Contact 1 counts by its title and contact 2 by its date; contact 3 has neither, so its
    // status is lost.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(other->koThem(1), "  Angebot");  // trimmed only as the last contact
    EXPECT_EQ(other->koDat(2), "01.03.2024");
    EXPECT_EQ(other->koZeit(2), "14:30");
    EXPECT_EQ(other->koArt(2), 1);
    EXPECT_EQ(other->koStat(3), 0);
    // Kind 9 is within range but has no text; 10 is out of range and raises an error.
    EXPECT_EQ(other->KontaktArten(9), "");
    EXPECT_EQ(other->KontaktStatus(4), "in Bearbeitung");
    EXPECT_EQ(raisedError([&] { other->KontaktArten(10); }), 9);
    EXPECT_EQ(raisedError([&] { other->KontaktStatus(6); }), 9);
    EXPECT_EQ(raisedError([&] { other->koThem(0); }), 9);
}

TEST_F(AddressChains, AChainOfMoreContactsThanTheTableLoadsTheTableAndReports) {
    // 120 contacts written straight into the follow-up file.
    std::string adf = adr_.folder() + "STAMM___.ADF";
    Kanal side;
    int32_t count = 0;
    std::vector<std::string> chunks(121);
    std::vector<int32_t> blocks(122, 0);
    int16_t n = 0;
    // Opens the follow-up file and sets the channel and count that the write below uses.
    ASSERT_EQ(DB_Folgedaten(folgemodus::kOeffnen, adf, 0, "", "", side, count, chunks, blocks, n),
              ChainResult::Complete);
    for (int i = 1; i <= 120; ++i) {
        Record entry(363, '\0');
        entry.setText(layout::KontaktSatz::koThem, "Thema " + std::to_string(i));
        chunks[std::size_t(i)] = entry.bytes();
    }
    n = 120;
    ASSERT_EQ(DB_Folgedaten(folgemodus::kSchreiben, adf, 363, "K", "BAU       ", side, count, chunks, blocks, n),
              ChainResult::Complete);
    e_->DimAnspPers();
    e_->PutADR();
    {
        std::fstream f(adr_.path() / "STAMM___.ADR", std::ios::binary | std::ios::in | std::ios::out);
        // Record 3 starts at byte 2 * 896 = 1792, and field positions count from 1, hence the - 1.
        // The head is patched in after PutADR, which would otherwise save the record over it.
        f.seekp(2 * 896 + A::contactsHead.pos - 1);
        const std::string h = util::MKL(blocks[1]);
        f.write(h.data(), 4);
    }
    ADR_V3 a;
    a.MoveFirst();
    // The table ends at 100 contacts: the first 100 of the 120 are loaded, and one box reports the
    // difference.
    EXPECT_EQ(a.KO_Anz(), 100);
    EXPECT_EQ(a.KO_Thema(100), "Thema 100");
    ASSERT_EQ(dialogs_->messageBoxes().size(), 1u);
    EXPECT_EQ(boxTexts()[0].substr(0, 4), "F005");  // the block count differs
}

}  // namespace
}  // namespace bau::test
