// The ratings of a project: chain "l" of ".PLT" with its head in ".PLV"
// record 6, the texts, the marks and the refused writes.

#include "tests/exchange/rating_fixture.h"

#include "base/date_text.h"
#include "core/automation_error.h"
#include "records/follow_chain.h"

#include <gtest/gtest.h>

namespace bau::test {
namespace {

std::string le16(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string le32(int32_t v) { return le16(v & 0xFFFF) + le16((v >> 16) & 0xFFFF); }

class RatingProjectTest : public RatingTest {
protected:
    void SetUp() override {
        RatingTest::SetUp();
        // The project's files, with every byte of ".PLV" record 6 but the
        // head marked, to see that nothing else of the header is written.
        ratings_->OpenLiefBeuProj();
        ratings_->CloseLiefBeuProj();
        std::string plv = file(".PLV");
        plv.resize(std::max<std::size_t>(plv.size(), 40 * 384), '\0');
        for (std::size_t i = 5 * 384; i < 6 * 384; ++i) plv[i] = char('a' + i % 26);
        plv.replace(5 * 384 + 122, 4, std::string(4, '\0'));
        std::ofstream(prj_.path() / "PROJEKT.PLV", std::ios::binary) << plv;
        ratings_->OpenLiefBeuProj();
    }

    std::string file(const std::string& ext) const {
        std::ifstream in(prj_.path() / ("PROJEKT" + ext), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int32_t head() const { return Record(file(".PLV").substr(5 * 384, 384)).int32(123); }

    // The entries of chain "l" as stored.
    std::vector<std::string> chainL() {
        std::string path = projektBasis().AktPrjPfad + ".PLT";
        Kanal kanal;
        int32_t anz = 0;
        bool wasOpen = false;
        DB_Open(path, access::kBytesShared, kanal, anz, wasOpen);
        std::vector<std::string> chunks(200);
        std::vector<int32_t> blocks(202, 0);
        blocks[1] = head();
        int16_t n = 0;
        std::string unused;
        (void)DB_Folgedaten(folgemodus::kLesen, unused, 117, "l", "", kanal, anz, chunks, blocks, n);
        DB_Close(kanal, wasOpen);
        return {chunks.begin() + 1, chunks.begin() + 1 + n};
    }

    void fill(SupplierRatings& r, int16_t i, const std::string& match) {
        r.setAdrMatch(i, match);
        r.setBaust(i, "Baustelle " + match);
        r.setGew(i, "Maurer");
        r.setSubBL(i, "SBL");
        r.setSubPol(i, "SPol");
        r.setEigBL(i, "EBL");
        r.setEigOBL(i, "EOBL");
        r.seteUser(i, "anna");
        r.setEdat(i, "01.03.2024");
        r.setuUser(i, "bert");
        r.setuDat(i, "02.03.2024");
        r.setLstEdtUser(i, "carl");
        r.setLstEdtDat(i, "04.03.2024");
        r.setNote(i, 1, 2.5f);
        r.setNote(i, 10, 1.0f);
        r.setGesNote(i, 2.25f);
    }
};

TEST_F(RatingProjectTest, EntriesTextAndHeadAreStoredByteForByte) {
    const std::string record6 = file(".PLV").substr(5 * 384, 384);
    ratings_->GetLiefBeuProj();
    EXPECT_EQ(ratings_->AnzLiefBeuProj(), 0);
    ratings_->setAnzLiefBeuProj(1);
    fill(*ratings_, 1, "mayer");
    const std::string text = std::string(117, 't') + "Ende";
    ratings_->setLiefBeurtText(1, text);
    ratings_->PutLiefBeuProj();

    const std::vector<std::string> e = chainL();
    ASSERT_EQ(e.size(), 3u);
    const int32_t d1 = Dat_TextZuNum(Variant("01.03.2024")), d2 = Dat_TextZuNum(Variant("02.03.2024")),
                  d4 = Dat_TextZuNum(Variant("04.03.2024"));
    EXPECT_EQ(e[0], padded("mayer", 10) + padded("Baustelle mayer", 43) + padded("Maurer", 15) + padded("SBL", 30) +
                        std::string(19, '\0'));
    EXPECT_EQ(e[1], padded("SPol", 30) + padded("EBL", 30) + padded("EOBL", 30) + "anna  " + le32(d1) + "bert  " +
                        le32(d2) + std::string(7, '\0'));
    const int32_t textHead = Record(e[2]).int32(33);
    EXPECT_GT(textHead, 1);
    EXPECT_EQ(e[2], std::string(6, ' ') + std::string(4, '\0') + le16(250) + std::string(16, '\0') + le16(100) +
                        le16(225) + le32(textHead) + std::string(64, '\0') + "carl  " + le32(d4) +
                        std::string(7, '\0'));
    // Record 6 of ".PLV": only the head changed.
    std::string expected = record6;
    expected.replace(122, 4, le32(head()));
    EXPECT_EQ(file(".PLV").substr(5 * 384, 384), expected);
    EXPECT_GT(head(), 1);

    // Read back by another object: fields without trailing blanks, the text.
    SupplierRatings other(*engine_);
    other.OpenLiefBeuProj();
    other.GetLiefBeuProj();
    ASSERT_EQ(other.AnzLiefBeuProj(), 1);
    EXPECT_EQ(other.AdrMatch(1), "mayer");
    EXPECT_EQ(other.Edat(1), "01.03.2024");
    EXPECT_EQ(other.LiefBeurtText(1), text);
    EXPECT_FLOAT_EQ(other.GesNote(1), 2.25f);

    // A cleared text gives head 0.
    other.setLiefBeurtText(1, "");
    other.PutLiefBeuProj();
    EXPECT_EQ(Record(chainL()[2]).int32(33), 0);
}

TEST_F(RatingProjectTest, MarksAreStoredTimesHundredHalvesToEven) {
    struct Case {
        float let;
        int16_t stored;
        float read;
    };
    for (const Case& c : {Case{1.125f, 112, 1.12f}, Case{1.375f, 138, 1.38f}, Case{1.5f, 150, 1.5f},
                          Case{-2.0f, -200, -2.0f}}) {
        ratings_->setNote(3, 4, c.let);
        EXPECT_EQ(ratings_->rating(3).int16(219 + 6), c.stored) << c.let;
        EXPECT_FLOAT_EQ(ratings_->Note(3, 4), c.read) << c.let;
    }
    struct Refused {
        std::function<void()> call;
        int32_t number;
    };
    for (const Refused& r : {Refused{[&] { ratings_->setNote(1, 1, 327.68f); }, 6},
                             Refused{[&] { ratings_->setGesNote(1, -327.69f); }, 6},
                             Refused{[&] { ratings_->setNote(0, 1, 1); }, 9},
                             Refused{[&] { ratings_->setNote(1, 11, 1); }, 9},
                             Refused{[&] { (void)ratings_->AdrMatch(51); }, 9}}) {
        try {
            r.call();
            ADD_FAILURE() << "no error " << r.number;
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), r.number);
        }
    }
}

TEST_F(RatingProjectTest, LoweringFiveToThreeWritesNineEntries) {
    ratings_->GetLiefBeuProj();
    ratings_->setAnzLiefBeuProj(5);
    for (int16_t i = 1; i <= 5; ++i) fill(*ratings_, i, "R" + std::to_string(i));
    ratings_->PutLiefBeuProj();
    ASSERT_EQ(chainL().size(), 15u);
    const auto pltSize = file(".PLT").size();
    ratings_->GetLiefBeuProj();
    ratings_->setAnzLiefBeuProj(3);
    ratings_->PutLiefBeuProj();
    const std::vector<std::string> e = chainL();
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[6].substr(0, 10), padded("R3", 10));
    EXPECT_EQ(file(".PLT").size(), pltSize);  // written over its own blocks
}

TEST_F(RatingProjectTest, RefusedWritesChangeNothing) {
    // Before any read.
    EXPECT_THROW(ratings_->PutLiefBeuProj(), AutomationError);
    ratings_->GetLiefBeuProj();
    ratings_->setAnzLiefBeuProj(2);
    fill(*ratings_, 1, "A");
    fill(*ratings_, 2, "B");
    ratings_->PutLiefBeuProj();
    const std::string plt = file(".PLT"), plv = file(".PLV");

    // More than 50: refused before any text is written.
    ratings_->GetLiefBeuProj();
    ratings_->setLiefBeurtText(1, "ein neuer Text");
    ratings_->setAnzLiefBeuProj(51);
    try {
        ratings_->PutLiefBeuProj();
        ADD_FAILURE();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(file(".PLT"), plt);

    // A table read from this project is not written into another one.
    ratings_->setAnzLiefBeuProj(2);
    ratings_->CloseLiefBeuProj();
    TempDir other;
    projektBasis().AktPrjPfad = other.folder() + "ANDERES";
    ratings_->OpenLiefBeuProj();
    const auto otherPlt = std::filesystem::file_size(other.path() / "ANDERES.PLT");
    try {
        ratings_->PutLiefBeuProj();
        ADD_FAILURE();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(std::filesystem::file_size(other.path() / "ANDERES.PLT"), otherPlt);
    ratings_->CloseLiefBeuProj();
    EXPECT_EQ(file(".PLV"), plv);
}

TEST_F(RatingProjectTest, ChainOfMoreThan150EntriesLoadsFifty) {
    // 153 entries written straight into ".PLT", the head put into ".PLV".
    std::string path = projektBasis().AktPrjPfad + ".PLT";
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    DB_Open(path, access::kBytesShared, kanal, anz, wasOpen);
    std::vector<std::string> chunks(154);
    for (int k = 1; k <= 153; ++k) chunks[std::size_t(k)] = padded("E" + std::to_string(k), 117);
    std::vector<int32_t> blocks(155, 0);
    int16_t n = 153;
    std::string unused;
    ASSERT_EQ(DB_Folgedaten(folgemodus::kSchreiben, unused, 117, "l", "", kanal, anz, chunks, blocks, n),
              ChainResult::Complete);
    DB_Close(kanal, wasOpen);
    std::string plv = file(".PLV");
    plv.replace(5 * 384 + 122, 4, le32(blocks[1]));
    ratings_->CloseLiefBeuProj();
    std::ofstream(prj_.path() / "PROJEKT.PLV", std::ios::binary) << plv;
    ratings_->OpenLiefBeuProj();

    EXPECT_NO_THROW(ratings_->GetLiefBeuProj());
    EXPECT_EQ(ratings_->AnzLiefBeuProj(), 50);
    EXPECT_EQ(ratings_->AdrMatch(50), "E148");
    EXPECT_FALSE(dialogs_->shown().empty());  // reported as damage
}

}  // namespace
}  // namespace bau::test
