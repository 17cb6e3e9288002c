// The address master and the engine's work on it: the new file, the order
// of the match codes through inserts and deletes, every field at its place,
// and the refusals that keep the file whole.

#include "tests/addresses/address_fixture.h"

#include "platform/fs/faulty_file_system.h"
#include "platform/utility/number_images.h"

namespace bau::test {
namespace {

namespace A = layout::ADRV3Satz;

using AddressMaster = AddressTest;

TEST_F(AddressMaster, ANewMasterIsTwoHeaderRecordsAndAnEmptyCatalogue) {
    auto e = engine();
    // Ind() is the number of the last record and counts the two header records, so 2 means no
    // addresses and the first one becomes record 3.
    EXPECT_EQ(e->Ind(), 2);
    EXPECT_FALSE(e->FileReadOnly());
    const std::string m = master();
    // Two records of 896 bytes. The 16-bit value at offset 10 below is that same record length.
    ASSERT_EQ(m.size(), 1792u);
    EXPECT_EQ(util::CVL(m.substr(0, 4)), 2);
    EXPECT_EQ(util::CVL(m.substr(4, 4)), 3);
    EXPECT_EQ(util::CVI(m.substr(8, 2)), 400);
    EXPECT_EQ(util::CVI(m.substr(10, 2)), 896);
    EXPECT_EQ(m.substr(896), std::string(896, '\0'));  // record 2: catalogue head 0, count 0
    const std::string adf = bytes("STAMM___.ADF");
    ASSERT_EQ(adf.size(), 384u);
    EXPECT_EQ(util::CVL(adf.substr(0, 4)), 1);
    // Filled beforehand, so that GetBRA has to replace what the caller passed and cannot just add
    // to it. An empty catalogue still leaves one row.
    ADRV3Cls::CatalogueRows rows{{"x", "y", "z"}, {"x", "y", "z"}};
    e->GetBRA(rows);
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(AddressMaster, RecordsStayInMatchCodeOrderThroughInsertAndDelete) {
    auto e = engine();
    // Upper-cased on insert (umlauts too), compared by character code.
    for (std::string code : {"müller", "zeta", "123", "_x", "abc", "ABD"}) EXPECT_GT(e->NewADR(code), 0);
    // Digits come before letters and the underscore after Z, as their character codes do, so "_X"
    // is last and "123" first.
    const std::vector<std::string> sorted{"123       ", "ABC       ", "ABD       ", "MÜLLER    ",
                                          "ZETA      ", "_X        "};
    EXPECT_EQ(codes(), sorted);

    // A second insert of either form is refused.
    std::string lower = "abc", upper = "ABC";
    // Both spellings end in a refusal with 0, but by different ways: each shows a box of its own,
    // hence the two texts counted below.
    EXPECT_EQ(e->NewADR(lower), 0);  // the keyed insert's message 18990
    EXPECT_EQ(e->NewADR(upper), 0);  // the engine's own box
    ASSERT_EQ(boxTexts().size(), 2u);
    // The literal is split after \xB4 because a hex escape takes every hex digit that follows, and
    // the A, B and C would become part of it.
    EXPECT_EQ(boxTexts()[1], "Der Matchcode \xB4" "ABC       \xB4 ist bereits vergeben !");
    EXPECT_EQ(codes(), sorted);

    std::string m = "MÜLLER";
    // An exact search. MÜLLER is fourth in order, and with the two header records before it that
    // makes record 6.
    int32_t nr = e->SucheADR(m, 0);
    EXPECT_EQ(nr, 6);
    EXPECT_TRUE(e->DeleteADR(nr));
    EXPECT_EQ(e->Ind(), 7);
    EXPECT_EQ(codes(), (std::vector<std::string>{"123       ", "ABC       ", "ABD       ", "ZETA      ", "_X        "}));
    // The file itself is cut by one record; the last one is not left behind as a second copy. Six
    // addresses had made Ind() 8, and now it is 7.
    EXPECT_EQ(master().size(), 7u * 896);
}

TEST_F(AddressMaster, DeleteRefusesTheHeaderRecords) {
    addresses({"A", "B"});
    auto e = engine();
    const std::string before = master();
    for (int32_t nr : {0, 1, 2}) {
        // DeleteADR takes its number by reference and may change it, so it needs a variable of its
        // own.
        int32_t n = nr;
        EXPECT_FALSE(e->DeleteADR(n)) << nr;
    }
    int32_t beyond = 99;
    EXPECT_FALSE(e->DeleteADR(beyond));
    // A number past the end comes back as the last record, two headers and two addresses making 4,
    // and yet that record is not deleted.
    EXPECT_EQ(beyond, 4);
    EXPECT_EQ(master(), before);
}

TEST_F(AddressMaster, SearchesByTheCodeAsGiven) {
    auto e = engine();
    std::string none = "X";
    // With a nonzero second argument the search gives a place instead of 0 for a missing code; in
    // an empty master that is the first address record. The caller's string comes back padded to
    // ten characters.
    EXPECT_EQ(e->SucheADR(none, 1), 3);  // no addresses: position 3
    EXPECT_EQ(none, "X         ");
    addresses({"BAU", "HOLZ"});
    // With `teil` 0 a missing code gives 0. With 1 the result alone does not say whether the code
    // was found: BAU is 3 and HOLZ 4, so CAFE gives 4 as the next greater code and ZZZ gives 4 as
    // the last record.
    struct Case {
        const char* code;
        int16_t teil;
        int32_t expected;
    } cases[] = {
        {"HOLZ", 0, 4}, {"holz", 0, 0},  // not upper-cased by the search
        {"CAFE", 0, 0}, {"CAFE", 1, 4},  // where it would stand
        {"ZZZ", 1, 4},                   // the last record, not the one after it
        {"AAA", 1, 3},
    };
    for (const Case& c : cases) {
        std::string code = c.code;
        EXPECT_EQ(e->SucheADR(code, c.teil), c.expected) << c.code << " " << c.teil;
    }
}

TEST_F(AddressMaster, EveryFieldIsStoredAtItsPlace) {
    addresses({"FELD"});
    auto e = engine();
    int32_t nr = 3;
    e->GetADR(nr);
    // One row for each text field. `value` goes into the setter and `got` is what a getter must
    // return after the trip through the file. They differ where the text is cut, 45 characters to
    // 40, or where the getter keeps the padding.
    struct Text {
        Field field;
        void (ADRV3Cls::*set)(const std::string&);
        std::string (ADRV3Cls::*get)() const;
        std::string value, got;
    } texts[] = {
        {A::KdNr, &ADRV3Cls::setKdNr, &ADRV3Cls::KdNr, "K-12", "K-12"},
        {A::Anr, &ADRV3Cls::setAnr, &ADRV3Cls::Anr, "  Firma", "  Firma"},  // leading blanks kept
        {A::Nam1, &ADRV3Cls::setNam1, &ADRV3Cls::Nam1, std::string(45, 'n'), std::string(40, 'n')},
        {A::Nam2, &ADRV3Cls::setNam2, &ADRV3Cls::Nam2, "Bau", "Bau"},
        {A::Nam3, &ADRV3Cls::setNam3, &ADRV3Cls::Nam3, "Gesellschaft", "Gesellschaft"},
        {A::Str, &ADRV3Cls::setStr, &ADRV3Cls::Str, "Hauptstraße 1", "Hauptstraße 1"},
        {A::pf, &ADRV3Cls::setpf, &ADRV3Cls::pf, "Postfach 9", "Postfach 9"},
        {A::PLZ, &ADRV3Cls::setPLZ, &ADRV3Cls::PLZ, "1010", "1010"},
        {A::Ort, &ADRV3Cls::setOrt, &ADRV3Cls::Ort, "Wien", "Wien"},
        {A::Tel1, &ADRV3Cls::setTel1, &ADRV3Cls::Tel1, "01 111", "01 111"},
        {A::Tel2, &ADRV3Cls::setTel2, &ADRV3Cls::Tel2, "01 222", "01 222"},
        {A::Fax, &ADRV3Cls::setFax, &ADRV3Cls::Fax, "01 333", "01 333"},
        {A::Email, &ADRV3Cls::setEmail, &ADRV3Cls::Email, "a@b.at", "a@b.at"},
        {A::www, &ADRV3Cls::setwww, &ADRV3Cls::www, "www.b.at", "www.b.at"},
        {A::Herold, &ADRV3Cls::setHerold, &ADRV3Cls::Herold, "H1", "H1"},
        {A::KSV, &ADRV3Cls::setKSV, &ADRV3Cls::KSV, "K1", "K1"},
        {A::FBNr, &ADRV3Cls::setFBNr, &ADRV3Cls::FBNr, "FN 1", "FN 1"},
        {A::ZA, &ADRV3Cls::setZA, &ADRV3Cls::ZA, "X", "X "},  // full width
        {A::KuKa, &ADRV3Cls::setKuKa, &ADRV3Cls::KuKa, "KK", "KK    "},
        {A::ReMatch, &ADRV3Cls::setReMatch, &ADRV3Cls::ReMatch, "RE", "RE        "},
        {A::BaNa, &ADRV3Cls::setBaNa, &ADRV3Cls::BaNa, "Bank", "Bank" + std::string(36, ' ')},
        {A::Blz, &ADRV3Cls::setBlz, &ADRV3Cls::Blz, "12000", "12000     "},
        {A::Ktn, &ADRV3Cls::setKtn, &ADRV3Cls::Ktn, "AT12", "AT12            "},
        {A::LiefNr, &ADRV3Cls::setLiefNr, &ADRV3Cls::LiefNr, "L-7", "L-7"},
        {A::MtgNr, &ADRV3Cls::setMtgNr, &ADRV3Cls::MtgNr, "M-8", "M-8"},
        {A::KoStNr, &ADRV3Cls::setKoStNr, &ADRV3Cls::KoStNr, "KS-9", "KS-9"},
        {A::LndKen, &ADRV3Cls::setLndKen, &ADRV3Cls::LndKen, "AT", "AT"},
    };
    // Setter and getter are member pointers, so one loop covers the whole table.
    for (const Text& t : texts) (e.get()->*t.set)(t.value);
    // Sixteen characters lie in two separate fields: the first twelve in UIDNr, the last four in
    // UIDNrTail. The getter joins them again.
    e->setUIDNr("ATU123456789ABCD");
    e->setKdSeitAsLong(12345);
    // The width of the field decides below whether two or four bytes are compared. 70000 does not
    // fit into 16 bits, so FGr needs all four.
    struct Number {
        Field field;
        int32_t value;
    } numbers[] = {{A::Bon, 11}, {A::QKen, 12}, {A::PrFl, -1}, {A::s1t, 14}, {A::s2t, 30},
                   {A::s3t, 60}, {A::AdrArt, 2}, {A::ExpOutL, -1}, {A::ImpOutL, 1}, {A::FGr, 70000}};
    e->setBon(11), e->setQKen(12), e->setPrFl(-1), e->sets1t(14), e->sets2t(30), e->sets3t(60);
    e->setAdrArt(2), e->setExpOutL(-1), e->setImpOutL(1), e->setFGr(70000);
    // All three values are exact in binary, so they can be compared for equality after the round
    // trip.
    e->sets1p(3.0), e->sets2p(2.5), e->sets3p(0.125);
    // The slots count from 1, and each gets a different value, so one written to its neighbour's
    // place would show.
    for (int i = 1; i <= 10; ++i) e->setZuo(i, int16_t(i * 3));
    e->PutADR();

    // Read from the file and taken apart by position, without the engine's getters: a setter and
    // getter that share a wrong offset would agree with each other but not with this.
    const Record stored(record(3));
    EXPECT_EQ(stored.text(A::Nr), "FELD      ");
    for (const Text& t : texts) {
        // What the disk must hold: the text cut to the width of its field, then filled with blanks
        // to that width.
        std::string want = t.value.substr(0, std::size_t(t.field.width));
        want.resize(std::size_t(t.field.width), ' ');
        EXPECT_EQ(stored.text(t.field), want) << t.field.pos;
    }
    EXPECT_EQ(stored.text(A::UIDNr), "ATU123456789");
    EXPECT_EQ(stored.text(A::UIDNrTail), "ABCD");
    EXPECT_EQ(stored.int32(A::KdSeit.pos), 12345);
    for (const Number& n : numbers)
        EXPECT_EQ(n.field.width == 2 ? stored.int16(n.field.pos) : stored.int32(n.field.pos), n.value) << n.field.pos;
    EXPECT_EQ(stored.dbl(A::s1p.pos), 3.0);
    EXPECT_EQ(stored.dbl(A::s2p.pos), 2.5);
    EXPECT_EQ(stored.dbl(A::s3p.pos), 0.125);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(stored.int16(A::Zuo(i).pos), i * 3);
    // The bytes after the known fields are still NUL, so no setter has written past its own field
    // into them.
    EXPECT_EQ(stored.text(A::filler), std::string(111, '\0'));

    // A fresh engine reads every field back by its rule.
    auto other = engine();
    int32_t again = 3;
    other->GetADR(again);
    for (const Text& t : texts) EXPECT_EQ((other.get()->*t.get)(), t.got) << t.field.pos;
    EXPECT_EQ(other->UIDNr(), "ATU123456789ABCD");
    EXPECT_EQ(other->Kenn_PLZ(), "AT-1010");
    EXPECT_EQ(other->s2p(), 2.5);
    EXPECT_EQ(other->Zuo(10), 30);
    // The engine raises error 9 for a bad index, at both ends of 1 to 10.
    EXPECT_EQ(raisedError([&] { other->Zuo(11); }), 9);
    EXPECT_EQ(raisedError([&] { other->setZuo(0, 1); }), 9);
}

TEST_F(AddressMaster, DateAndCountryFieldsFollowTheirRules) {
    addresses({"D"});
    auto e = engine();
    int32_t nr = 3;
    e->GetADR(nr);
    e->setKdSeit("24.12.2020");
    EXPECT_EQ(e->KdSeit(), "24.12.2020");
    e->setKdSeit("");
    EXPECT_EQ(e->KdSeit(), "");
    // Text that is no date raises nothing and is stored as 0, the number of an empty date.
    e->setKdSeit("kein Datum");
    EXPECT_EQ(e->currentRecord().int32(A::KdSeit.pos), 0);
    e->setPLZ("1010");
    EXPECT_EQ(e->Kenn_PLZ(), "1010");  // no country id
    // The number fits into the first field, and the four characters of the tail are blanked with
    // it. Otherwise the end of a longer number set earlier could stay attached.
    e->setUIDNr("ATU12345");
    EXPECT_EQ(e->currentRecord().text(A::UIDNrTail), "    ");
}

TEST_F(AddressMaster, OpeningWritesNothing) {
    addresses({"A"});
    // Put in place after the address has been stored, so the count of writes covers the opening
    // alone.
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    auto e = engine();
    EXPECT_FALSE(e->FileReadOnly());
    EXPECT_EQ(faulty->calls(FsCall::write), 0);
}

// A last address a power cut left as NUL bytes (its count and length on
// the disk, its page not) is told when the master is opened, once for each
// open however often the count is read; a new address is refused.
TEST_F(AddressMaster, ALastAddressWithoutItsCodeIsToldOnceForEachOpen) {
    std::vector<std::string> told;
    fehler_->subscribe([&](Long& nr, std::string&, std::string& text) {
        if (nr == 62) told.push_back(text);
    });
    addresses({"A", "B", "C"});
    // The undamaged master goes first, to show that message 62 comes from the damage made below.
    auto clean = engine();
    clean->GetIndexADR();
    clean->CloseADR();
    EXPECT_TRUE(told.empty()) << "a clean master tells nothing";

    std::string m = master();
    // The file grows by one whole record and the header names it as the last, so length and number
    // agree and only the match code is missing.
    m.append(896, '\0');
    // The lowest byte comes first and the three above it are already 0, so changing one byte is
    // enough to turn 5 into 6.
    m[0] = 6;  // `LetzterSatz`: the header area, three addresses and the empty one
    std::ofstream(adr_.path() / "STAMM___.ADR", std::ios::binary | std::ios::trunc) << m;
    auto e = engine();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(adr_.folder() + "STAMM___.ADR"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(" 6 "), std::string::npos) << told[0];
    // Reading the count again on the same open must not repeat the message.
    for (int i = 0; i < 3; ++i) e->GetIndexADR();
    std::string code = "D";
    // The insert raises 62 where a duplicate code would just return 0. It neither tells the damage
    // a second time nor changes the file.
    EXPECT_EQ(raisedError([&] { e->NewADR(code); }), 62);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(master(), m);
    e->CloseADR();
    engine()->CloseADR();
    EXPECT_EQ(told.size(), 2u) << "a second open is told again";
}

// An address a power cut left as NUL bytes among the others (a later
// append's page on the disk, its own not): a walk of the cursor tells of it
// once for each open, and a new address still goes in at its place.
TEST_F(AddressMaster, AnAddressWithoutItsCodeAmongTheOthersIsToldOnceForEachOpen) {
    std::vector<std::string> told;
    fehler_->subscribe([&](Long& nr, std::string&, std::string& text) {
        if (nr == 62) told.push_back(text);
    });
    addresses({"A", "B", "C", "D"});
    std::string m = master();
    // Records count from 1, so record 4 starts at 3 × 896 = 2688.
    std::fill_n(m.begin() + 3 * 896, 896, '\0');  // record 4, "B"
    std::ofstream(adr_.path() / "STAMM___.ADR", std::ios::binary | std::ios::trunc) << m;
    auto e = engine();
    EXPECT_TRUE(told.empty()) << "the open reads no record to look for one";
    // Both passes read the empty record 4, but only the first may tell of it.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t nr = 3; nr <= 6; ++nr) e->GetADR(nr);
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(adr_.folder() + "STAMM___.ADR"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(" Satz 4 "), std::string::npos) << told[0];
    std::string code = "B";
    EXPECT_GT(e->NewADR(code), 0);
    std::string c = "C";
    // The order is now A in 3, the new B in 4, the empty record in 5 and C in 6. The exact search
    // has to get past the empty record to find C.
    EXPECT_EQ(e->SucheADR(c, 0), 6);
    e->CloseADR();
    auto again = engine();
    int32_t nr = 5;  // the new address went in before it
    again->GetADR(nr);
    again->CloseADR();
    EXPECT_EQ(told.size(), 2u) << "a second open is told again";
}

TEST_F(AddressMaster, AReadOnlyMasterRefusesWritesWithAReport) {
    addresses({"A"});
    const std::string before = master();
    auto e = engine(102);  // a channel of its own, for reading only
    EXPECT_TRUE(e->FileReadOnly());
    int32_t nr = 3;
    e->GetADR(nr);
    // This changes the record in memory only, so the refused PutADR leaves the file as it was.
    e->setNam1("geändert");
    EXPECT_EQ(e->checkWritable(), WriteCheck::ReadOnly);
    e->PutADR();
    std::string flag = "HUBER";
    e->LockADR(3, flag);
    e->KonvertLänderCode();
    // Each of the three calls reports 70 under its own name and returns without raising an error.
    EXPECT_EQ(reports_, (std::vector<Reported>{{70, "ADRV3Cls:PutADR"},
                                               {70, "ADRV3Cls:LockADR"},
                                               {70, "ADRV3Cls:KonvertLänderCode"}}));
    EXPECT_EQ(master(), before);
}

TEST_F(AddressMaster, LockMarksAndUnlocksTheAddress) {
    addresses({"A", "B"});
    auto e = engine();
    int32_t nr = 4;
    e->GetADR(nr);
    std::string blank = "   ";
    // A blank flag is stored as blanks, which is the same as no lock.
    e->LockADR(4, blank);
    EXPECT_EQ(Record(record(4)).text(A::LockFlg), "      ");
    // The flag loses its outer blanks in the caller's string too, and the record holds it filled
    // to six characters. The lock reaches the file without a PutADR.
    std::string flag = " HUBER ";
    e->LockADR(4, flag);
    EXPECT_EQ(flag, "HUBER");
    EXPECT_EQ(Record(record(4)).text(A::LockFlg), "HUBER ");
    // UnLockADR takes no number and works on the current record, the one loaded above.
    e->UnLockADR();
    EXPECT_EQ(Record(record(4)).text(A::LockFlg), "      ");
}

TEST_F(AddressMaster, PutOfAnUnknownCodeWritesNothing) {
    addresses({"A"});
    const std::string before = master();
    auto e = engine();
    int32_t nr = 3;
    e->GetADR(nr);
    // PutADR looks for its record by the code in memory. A changed code therefore neither renames
    // the address nor adds one: it is simply not found.
    e->setNr("NEU");
    e->PutADR();
    EXPECT_EQ(master(), before);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Der Matchcode „NEU“ ist nicht vorhanden."});
}

TEST_F(AddressMaster, CopyGivesTheTargetCopiesOfEveryChain) {
    addresses({"QUELLE", "ZIEL"});
    auto e = engine();
    int32_t nr = 3;
    e->GetADR(nr);
    // The remark's buffer is set up before the text goes in, as DimAnspPers does for the persons
    // below.
    e->DimAnmTxtPtr();
    e->setAnmTxt("Anmerkung der Quelle");
    std::string ids;
    // The first argument chooses the direction: 1 reads into the string and 2 stores it. apAnmTxt
    // below follows the same rule.
    e->OutlookID(1, ids);
    e->OutlookID(2, ids = "ID-1");
    e->DimAnspPers();
    e->setapNam1(1, "Maier");
    int32_t h = 0;
    std::string remark;
    e->apAnmTxt(1, h, remark);
    // Storing the remark gives back its head in `h`. Person 1 must then be given that head, or
    // nothing would lead from the person to the text.
    e->apAnmTxt(2, h, remark = "Person");
    e->setapzAnm(1, h);
    e->PutAnspPers();
    e->PutADR();

    std::string from = "QUELLE", to = "ZIEL";
    EXPECT_EQ(e->CopyADR(from, to), 4);
    int32_t target = 4;
    e->GetADR(target);
    EXPECT_EQ(e->Nr(), "ZIEL");
    EXPECT_EQ(e->AnmTxt(), "Anmerkung der Quelle");
    // The mail ids are the exception: they stay with the source, and the copy starts with none.
    EXPECT_EQ(e->currentRecord().int32(A::mailIdsHead.pos), 0);
    int16_t persons = 0;
    e->GetAnspPers(persons);
    ASSERT_EQ(persons, 1);
    EXPECT_EQ(e->apNam1(1), "Maier");
    int32_t copied = e->apzAnm(1);
    e->apAnmTxt(1, copied, remark);
    EXPECT_EQ(remark, "Person");
    // Makes the source current again, so that its remark head can be compared with the one stored
    // for the target.
    int32_t source = 3;
    e->GetADR(source);
    EXPECT_NE(copied, 0);
    EXPECT_NE(e->zAnm(), Record(record(4)).int32(A::zAnm.pos));  // own blocks, not shared
}

TEST_F(AddressMaster, CopyToAnAbsentTargetWritesNothing) {
    addresses({"QUELLE"});
    auto e = engine();
    int32_t nr = 3;
    e->GetADR(nr);
    e->DimAnmTxtPtr();
    e->setAnmTxt("Text");
    e->PutADR();
    // Both files are kept, because blocks copied before the target was looked up would stay behind
    // in the ADF even if the master did not change.
    const std::string adf = bytes("STAMM___.ADF"), adr = master();
    std::string from = "QUELLE", to = "FEHLT";
    EXPECT_EQ(raisedError([&] { e->CopyADR(from, to); }), 63);
    EXPECT_EQ(bytes("STAMM___.ADF"), adf);
    EXPECT_EQ(master(), adr);
}

}  // namespace
}  // namespace bau::test
