#pragma once
// A legend drawer on a print preview whose page has a usable width of 2200,
// a legend of 300, a body of 2000 and gaps of 20 (so H = 2340), and a text
// service that answers print text n with "Tn", so a recorded caption names
// its number. Expected calls are written with the short forms below, in the
// preview's log notation.
//
// Each test types its expected lines row for row from the layout as the
// legend draws it (`Calls`: `P(x, "T45", 1)`, `W()`, `H()`, `LF()`,
// `Font8()`, `Pen(a, b, c)`, `Rule(x1, y1, x2, y2)`) and compares them with
// `pp_->log().lines()` after `pp_->log().clear()`. Suites are named per
// legend family (`K7BMLayoutTest`, …) and must be unique across the tree
// (the house check of the test folders).

#include "base/page_legend.h"
#include "platform/printer/paginor.h"
#include "platform/textservice/textdienst.h"
#include "tests/support/test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace bau::test {

class TnTexte : public ScriptedTextService {
protected:
    std::string lookup(int32_t number) override { return "T" + std::to_string(number); }
};

inline constexpr int32_t kW = 2200;
inline constexpr int32_t kH = 300 + 2000 + 2 * 20;

// The calls a layout makes, written as the preview logs them.
class Calls {
public:
    Calls& P(int32_t x, const std::string& text, int32_t align, bool lineBreak = false) {
        return add("PrintText(" + std::to_string(x) + ", \"" + text + "\", " + std::to_string(align) + ", " +
                   (lineBreak ? "True" : "False") + ", -1, 0, \"\")");
    }
    Calls& W() { return add("UsableWidth()"); }
    Calls& H() {
        add("LegendHeight()");
        add("BodyHeight()");
        return add("RegionGap()");
    }
    Calls& LF() { return add("LineFeed(1)"); }
    Calls& Font8() { return add("SetFont(-, 8, -, -, -, -)"); }
    Calls& Pen(int a, int b, int c) {
        return add("SetPen(" + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c) + ")");
    }
    Calls& Rule(int x1, int y1, int x2, int y2, int area = 2) {
        return add("DrawLine(" + std::to_string(x1) + ", " + std::to_string(y1) + ", " + std::to_string(x2) + ", " +
                   std::to_string(y2) + ", " + std::to_string(area) + ")");
    }
    Calls& add(std::string line) {
        lines_.push_back(std::move(line));
        return *this;
    }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

class LegendTest : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        texte_ = std::make_shared<TnTexte>();
        setTextdienst(texte_);
        pp_ = std::make_shared<Paginor_4>();
        PageGeometry g;
        g.usableWidth = kW;
        g.legendHeight = 300;
        g.bodyHeight = 2000;
        g.gap = 20;
        pp_->setGeometry(g);
        drawer_ = std::make_unique<PPLegendenCls>(legendenZustand());
        drawer_->SetPPReferenz(pp_);
    }
    void TearDown() override {
        drawer_.reset();
        pp_.reset();
        ApartmentTest::TearDown();
    }

    void legende(const std::string& name, Variant par1 = Variant(), Variant par2 = Variant()) {
        LegendenZustand& z = legendenZustand();
        z.LegendeAktuell = name;
        z.LegendePar[1] = std::move(par1);
        z.LegendePar[2] = std::move(par2);
    }

    std::shared_ptr<TnTexte> texte_;
    std::shared_ptr<Paginor_4> pp_;
    std::unique_ptr<PPLegendenCls> drawer_;
};

}  // namespace bau::test
