// The gallery's caption check: widths as the metric twins set them, and the
// findings a reader of the page would make.

#include "gallery/caption_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bau::galerie {
namespace {

constexpr double kEinheitenJeMm = 10;
constexpr double kRahmen = 100;
constexpr double kPapier = 2970;

Font schrift(const char* name, bool fett = false) {
    Font f;
    f.name = name;
    f.size = 8;
    f.bold = fett;
    return f;
}

DrawCall text(double x, double y, std::string t, int32_t ausrichtung, Font f = schrift("Arial")) {
    DrawCall c;
    c.kind = DrawCall::Kind::Text;
    c.x1 = x;
    c.y1 = y;
    c.text = std::move(t);
    c.align = ausrichtung;
    c.font = std::move(f);
    return c;
}

class CaptionCheckTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(metrik_.ok()) << metrik_.fehler(); }
    std::vector<std::string> befunde(std::vector<DrawCall> calls) {
        Page p;
        p.calls = std::move(calls);
        return beschriftungsFehler(p, kEinheitenJeMm, kRahmen, kPapier, metrik_);
    }
    Schriftmetrik metrik_;
};

// The widths are those of the fonts a viewer sets the page in: Arial's
// advance widths for the sans twin, 0.6 em a character for Courier's.
TEST_F(CaptionCheckTest, WidthsAreTheMetricTwins) {
    EXPECT_NEAR(metrik_.breiteEm(schrift("Arial"), "Positionsnummer"), 7.724, 0.005);
    EXPECT_NEAR(metrik_.breiteEm(schrift("Courier New"), "Pos.-Nr."), 4.8, 0.005);
    EXPECT_GT(metrik_.breiteEm(schrift("Arial", true), "Positionsnummer"),
              metrik_.breiteEm(schrift("Arial"), "Positionsnummer"));
    // Windows-1252 bytes: "Geschoß" with the sharp s of Arial (0.611 em).
    EXPECT_NEAR(metrik_.breiteEm(schrift("Arial"), "Gescho\xDF"), 4.057, 0.005);
}

TEST_F(CaptionCheckTest, FindsWhatAReaderSees) {
    // 8 points are 28.22 units: "Positionsnummer" is 218 units wide.
    struct Fall {
        const char* name;
        std::vector<DrawCall> calls;
        std::size_t befunde;
    };
    const Fall faelle[] = {
        {"runs into the next caption", {text(108, 10, "Positionsnummer", 1), text(250, 10, "Kurztext", 1)}, 1},
        {"ends before the next one", {text(108, 10, "Positionsnummer", 1), text(350, 10, "Kurztext", 1)}, 0},
        {"a line lower is no neighbour", {text(108, 10, "Positionsnummer", 1), text(250, 43, "Kurztext", 1)}, 0},
        {"right-aligned into the left one", {text(108, 10, "Kennzeichen", 1), text(300, 10, "Bezeichnung", 2)}, 1},
        {"centred over its neighbour", {text(108, 10, "Bauteil", 1), text(210, 10, "Blatt", 3)}, 1},
        {"bold takes more room", {text(108, 10, "Positionsnummer", 1, schrift("Arial", true)),
                                  text(327, 10, "Kurztext", 1)}, 1},
        {"left of the page frame", {text(180, 10, "Preisanteil", 2)}, 1},
        {"past the paper", {text(2900, 10, "Nachlass", 1)}, 1},
        // Trailing blanks move a right-aligned text but are no ink.
        {"blanks are no ink", {text(2870, 10, "Lizenz          ", 2), text(2800, 10, "x", 1)}, 0},
        // The pieces of a tab text stand at their tab stops.
        {"tab pieces apart", {text(108, 10, "Pos.\tText", 1), text(300, 10, "Menge", 1)}, 0},
        {"blank captions are nothing", {text(108, 10, "   ", 1), text(110, 10, "Blatt", 1)}, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::vector<std::string> b = befunde(f.calls);
        EXPECT_EQ(b.size(), f.befunde) << (b.empty() ? std::string() : b.front());
    }
}

TEST_F(CaptionCheckTest, MissingFontsAreReported) {
    Schriftmetrik ohne("/nonexistent");
    EXPECT_FALSE(ohne.ok());
    EXPECT_NE(ohne.fehler().find("LiberationSans-Regular.ttf"), std::string::npos);
}

}  // namespace
}  // namespace bau::galerie
