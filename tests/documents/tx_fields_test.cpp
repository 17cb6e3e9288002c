// The document field list: how many entries each mask gives, their order
// and groups, the values from a small project, and what the list does with
// no project open or after the project was closed.

#include "tests/documents/tx_fixture.h"

#include "addresses/adr_v3.h"
#include "base/format.h"
#include "platform/textservice/textdienst.h"

#include <algorithm>

namespace bau::test {
namespace {

// Entry 0 is an unused slot because the lists count from 1, so the loop starts there. An empty
// vector gives an empty result.
std::vector<int16_t> nummern(const std::vector<DokFeld>& f) {
    std::vector<int16_t> out;
    for (std::size_t i = 1; i < f.size(); ++i) out.push_back(f[i].FeldNr);
    return out;
}

// Returns the first match; gruppe 0 accepts any group, which matters for numbers listed more than
// once. The pointer leads into `f` and must not be used after the next GetFelder call refills it.
const DokFeld* feld(const std::vector<DokFeld>& f, int16_t nr, int32_t gruppe = 0) {
    for (std::size_t i = 1; i < f.size(); ++i)
        if (f[i].FeldNr == nr && (gruppe == 0 || f[i].Gruppe == gruppe)) return &f[i];
    return nullptr;
}

std::string wert(const std::vector<DokFeld>& f, int16_t nr, int32_t gruppe = 0) {
    const DokFeld* d = feld(f, nr, gruppe);
    // "<fehlt>" keeps a missing entry apart from one that is listed with an empty value, so a
    // check against "" also proves that the entry exists.
    return d ? d->Wert : "<fehlt>";
}

using TxFieldList = TxTest;

TEST_F(TxFieldList, CountOrderAndGroupsByMask) {
    controller();
    // Separate blocks add up: 17 is 16 + 1 and gives 40 + 16 = 56. Masks 2 and 4 share project
    // entries that are listed once, so 6 gives 61, less than the sum of both. 32 and 64 add
    // nothing, as 544 and 72 show, and the entries of 512 carry group 32.
    struct Case {
        int32_t mask;
        int16_t n;
        int16_t first, last;      // FeldNr of entries 1 and N
        int32_t gruppeFirst;      // Gruppe of entry 1
        int32_t gruppeLast;
    } cases[] = {
        {1, 16, 7, 18, -1, -1},
        {16, 40, 1500, 1539, 16, 16},
        {17, 56, 7, 1539, -1, 16},
        {19, 98, 7, 1012, -1, 2},
        {21, 100, 7, 537, -1, 4},
        {-32751, 86, 7, 534, -1, -32768},
        {2, 42, 500, 1012, 2, 2},
        {6, 61, 500, 537, 6, 4},
        {-32768, 30, 500, 534, -32768, -32768},
        {8, 20, 2000, 2020, 8, 8},
        {512, 19, 2000, 2025, 32, 32},
        {520, 39, 2000, 2025, 8, 32},
        {128, 17, 3000, 3016, 128, 128},
        {137, 53, 7, 3016, -1, 128},
        {72, 20, 2000, 2020, 8, 8},
        {544, 19, 2000, 2025, 32, 32},
        {-1, 178, 7, 3016, -1, 128},
    };
    for (const Case& c : cases) {
        // The array comes in with an old size and a marker, to show that a selecting mask replaces
        // the content and sizes it to N + 1.
        std::vector<DokFeld> f(3);
        f[1].FeldNr = 99;
        const int32_t mask = c.mask;
        ASSERT_EQ(tx_->GetFelder(mask, f), c.n) << c.mask;
        ASSERT_EQ(f.size(), std::size_t(c.n) + 1) << c.mask;
        EXPECT_EQ(f[1].FeldNr, c.first) << c.mask;
        EXPECT_EQ(f.back().FeldNr, c.last) << c.mask;
        EXPECT_EQ(f[1].Gruppe, c.gruppeFirst) << c.mask;
        EXPECT_EQ(f.back().Gruppe, c.gruppeLast) << c.mask;
        for (std::size_t i = 1; i < f.size(); ++i) EXPECT_EQ(f[i].FeldTyp, 16) << c.mask << " " << i;
    }
    // Masks that select nothing leave the array as it was.
    for (int32_t mask : {0, 32 | 64 | 256 | 1024 | 2048 | 4096 | 8192 | 16384}) {
        std::vector<DokFeld> f(3);
        f[1].FeldNr = 99;
        EXPECT_EQ(tx_->GetFelder(mask, f), 0);
        EXPECT_EQ(f.size(), 3u);
        EXPECT_EQ(f[1].FeldNr, 99);
    }
}

TEST_F(TxFieldList, OrderWithinGroupsAndCombinedMask) {
    controller();
    std::vector<DokFeld> f;
    int32_t mask = 1;
    tx_->GetFelder(mask, f);
    EXPECT_EQ(nummern(f), (std::vector<int16_t>{7, 2, 3, 4, 5, 6, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18}));
    // Position and number differ: 7 is moved to the front and 10 does not exist, so position 10
    // holds field 12.
    EXPECT_EQ(f[10].Platzhalter, "{UserAdr 1}");

    mask = 8;
    tx_->GetFelder(mask, f);
    // The order is fixed but not numeric: 2025 stands between 2008 and 2009, and 2024 before 2019.
    EXPECT_EQ(nummern(f), (std::vector<int16_t>{2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2025, 2009,
                                                2010, 2011, 2012, 2013, 2017, 2018, 2024, 2019, 2020}));
    EXPECT_EQ(f[5].Bez, "1." + textdienst().GetText(1005) + " " + textdienst().GetText(16420));

    // Mask 6: the amounts of record 16 (group 2) then of record 8 (group 4),
    // both with M = 6; the project entries with M as well.
    mask = 6;
    tx_->GetFelder(mask, f);
    // An entry shared by several selected bits carries all of them: 2 | 4 = 6.
    EXPECT_EQ(f[1].Gruppe, 6);
    EXPECT_EQ(std::count_if(f.begin() + 1, f.end(), [](const DokFeld& d) { return d.FeldNr == 516 && d.Gruppe == 6; }),
              2);
    EXPECT_EQ(feld(f, 1002)->Gruppe, 2);
    EXPECT_EQ(feld(f, 520)->Gruppe, 4);
    EXPECT_EQ(feld(f, 524)->Aktualisierbar, 1);

    // Bit 4 and a high bit list 513 twice: group 4 and the high group.
    mask = 4 | 32768;
    tx_->GetFelder(mask, f);
    // The high bit goes in as 32768 but comes back sign-extended as -32768, so the shared group is
    // 4 | -32768 = -32764.
    EXPECT_EQ(f[1].Gruppe, 4 | -32768);
    EXPECT_NE(feld(f, 513, 4), nullptr);
    EXPECT_NE(feld(f, 513, -32768), nullptr);
}

TEST_F(TxFieldList, AddressFieldsAreUpdatableOnlyWithoutSBDruck) {
    for (bool sb : {false, true}) {
        // A new controller for each round, because the switch is the last argument of EditTxFile
        // and is given while the server is set up.
        tx_ = std::make_unique<TXAllgCls>();
        std::shared_ptr<Skriptor_4> s;
        tx_->EditTxFile(3, "", 0, false, "", Variant(""), s, 0, false, "", 0, true, 0, std::nullopt, std::nullopt,
                        std::nullopt, sb);
        std::vector<DokFeld> f;
        const int32_t mask = 8;
        tx_->GetFelder(mask, f);
        for (std::size_t i = 1; i < f.size(); ++i) EXPECT_EQ(f[i].Aktualisierbar, sb ? 0 : 1) << sb << " " << i;
    }
}

TEST_F(TxFieldList, ValuesFromTheProject) {
    setUser("UsrName", "Tina Test");
    setUser("UsrAdr1", "Zeile eins");
    setUser("UsrAdr3", "Zeile drei");
    projekt(2);
    controller();
    std::vector<DokFeld> f;
    const int32_t alle = -1;
    ASSERT_EQ(tx_->GetFelder(alle, f), 178);
    const std::string fmt = projektZustand().werte.FormatWaehRuLeer;
    // Info variables take two numbers per row, so row 3 starts at 1500 + 2 * 2 = 1504. The fixture
    // also wrote an extra line and a country for address "R", but linked only its old form, so 539
    // and 542 stay empty. Field 13 is empty because UsrAdr2 was not set.
    struct Case {
        int16_t nr;
        int32_t gruppe;
        std::string wert;
    } cases[] = {
        {7, -1, "Bau GmbH"},       {2, -1, AktPrjPfad()},     {8, -1, "TT"},
        {9, -1, "K-0001"},         {11, -1, "Tina Test"},     {12, -1, "Zeile eins"},
        {13, -1, ""},              {14, -1, "Zeile drei"},    {18, -1, "\xD6sterreich"},
        // info variables: rows 1 and 3
        {1500, 16, "Bauherr"},     {1501, 16, "Stadt Wien"},  {1502, 16, ""},
        {1504, 16, "Frist"},       {1505, 16, "31.03."},
        // project addresses: "A" new form with a foreign country, "R" old form
        {503, 0, "Bauherr GmbH"},  {538, 0, "Zusatz"},        {541, 0, "DEUTSCHLAND"},
        {508, 0, "Alt GmbH"},      {510, 0, "Gasse 2"},       {539, 0, ""},
        {542, 0, ""},              {528, 0, ""},              {527, 0, ""},
        // header texts and amounts (zero as a blank)
        {1005, 2, "01.02.2026"},   {1009, 2, "Wien"},         {516, 0, Format(1234.5, fmt)},
        {517, 0, Format(0.0, fmt)}, {1001, 2, "99,50"},       {1006, 2, ""},
        {513, 4, "Los 7"},         {513, -32768, "Los 7"},    {520, 4, Format(10.0, fmt)},
    };
    // Pins the format itself. The table above uses the same `fmt` for its expected amounts and
    // would not notice a wrong one.
    EXPECT_EQ(Format(1234.5, fmt), "1.234,50");
    EXPECT_EQ(Format(0.0, fmt), " ");
    for (const Case& c : cases) EXPECT_EQ(wert(f, c.nr, c.gruppe), c.wert) << c.nr;
    // 501 appears in group 2 with the amount of record 16 too (empty there).
    EXPECT_EQ(feld(f, 501)->Wert, Format(0.0, fmt));
}

TEST_F(TxFieldList, AmountsWithoutDecimalsAndKindB) {
    projekt(0);
    const Kanal plv = projektZustand().PLVKan;
    // Overwrites the "N" that projekt() stored at this place. With "B" field 1001 stays empty
    // although the record still holds 99.5.
    ASSERT_TRUE(writeInRecord(plv, 16, 41, "B", 384).ok());
    controller();
    std::vector<DokFeld> f;
    const int32_t mask = 2;
    tx_->GetFelder(mask, f);
    // The project has no decimals, so 1234.5 is rounded up to 1235; the thousands separator stays.
    EXPECT_EQ(wert(f, 516), "1.235");
    EXPECT_EQ(wert(f, 1001), "");
}

TEST_F(TxFieldList, WithoutAProjectNothingIsReadOrCreated) {
    // A file created under a bare relative name would land in the working directory, so its
    // listing is compared before and after.
    const auto vorher = dateienIm(std::filesystem::current_path());
    controller();
    std::vector<DokFeld> f;
    const int32_t alle = -1;
    // The number of entries does not depend on a project; only the values are empty.
    ASSERT_EQ(tx_->GetFelder(alle, f), 178);
    for (int16_t nr : {2, 3, 1500, 503, 541, 500, 518, 516, 1001, 1005, 513})
        EXPECT_EQ(wert(f, nr), "") << nr;
    EXPECT_EQ(dateienIm(std::filesystem::current_path()), vorher);
}

TEST_F(TxFieldList, OpenProjectKeepsWorkingAndAClosedOneGivesEmptyValues) {
    adressen();
    projekt(2);
    controller();
    std::vector<DokFeld> f;
    const int32_t alle = -1;
    tx_->GetFelder(alle, f);
    EXPECT_EQ(wert(f, 1500), "Bauherr");
    // The project's channels and another address object are untouched.
    EXPECT_NE(channelFile(projektZustand().PLVKan), nullptr);
    EXPECT_NE(channelFile(projektZustand().PLTKan), nullptr);
    std::array<std::array<std::string, 2>, 20> info;
    prj_->GetInfoVariablen(info);
    EXPECT_EQ(info[0][1], "Stadt Wien");
    ADR_V3 adr;
    adr.MoveFirst();
    // Still the first of the three addresses written by adressen(): filling the field list has not
    // disturbed a separate address object.
    EXPECT_EQ(adr.Nr(), "HUBER");

    prj_->DBClose();
    // Taken after the close, so that changes made by closing itself do not count.
    const auto vorher = dateienIm(dir_.path());
    // Same controller and same array as before: values from the open project must not survive in
    // either.
    tx_->GetFelder(alle, f);
    for (int16_t nr : {2, 3, 4, 1500, 1501, 503, 541, 500, 516, 1005})
        EXPECT_EQ(wert(f, nr), "") << nr;
    EXPECT_EQ(dateienIm(dir_.path()), vorher);
}

}  // namespace
}  // namespace bau::test
