#pragma once
// The site and office legends' calls, written as the preview logs them
// through its caption face, on the legend page of legend_fixture.h (usable
// width 2200, texts "Tn"). The procedure under test is called directly,
// after the legend font is set as the page end sets it.

#include "base/settings.h"
#include "legends/office_legends.h"
#include "tests/legends/legend_fixture.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

namespace bau::test {

// The calls, as the caption face logs them.
class Zuege {
public:
    Zuege& C(int32_t x, const std::string& text, int32_t align, bool endLine = false) {
        return add("PrintCaption(" + n(x) + ", \"" + text + "\", " + n(align) + ", " + (endLine ? "True" : "False") +
                   ", -1, 0, \"\")");
    }
    // A caption at the usable width (less `minus`): read, then printed.
    Zuege& CW(const std::string& text, int32_t align, bool endLine = false, int32_t minus = 0) {
        return W().C(kW - minus, text, align, endLine);
    }
    Zuege& W() { return add("UsableWidth()"); }
    Zuege& AL() { return add("AdvanceLines(1)"); }
    Zuege& AY(int32_t units) { return add("AdvanceY(" + n(units) + ")"); }
    // The line height `Leg_AR_RE` measures on entry.
    Zuege& Mass() { return add("TextHeight(\"\xC4g\")"); }
    Zuege& Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t area) {
        return add("DrawLine(" + n(x1) + ", " + n(y1) + ", " + n(x2) + ", " + n(y2) + ", " + n(area) + ")");
    }
    Zuege& Pen(int32_t a, int32_t b, int32_t c) { return add("SetPen(" + n(a) + ", " + n(b) + ", " + n(c) + ")"); }
    Zuege& Y(int32_t y, int32_t area) { return add("SetCurrentY(" + n(y) + ", " + n(area) + ")"); }
    Zuege& add(std::string line) {
        lines_.push_back(std::move(line));
        return *this;
    }
    const std::vector<std::string>& lines() const { return lines_; }
    static std::string n(int64_t v) { return std::to_string(v); }

private:
    std::vector<std::string> lines_;
};

// "Tn", except the texts a test words itself.
class TnMitTexten : public TnTexte {
public:
    std::unordered_map<int32_t, std::string> eigene;

protected:
    std::string lookup(int32_t number) override {
        const auto it = eigene.find(number);
        return it != eigene.end() ? it->second : TnTexte::lookup(number);
    }
};

class OfficeLegendTest : public LegendTest {
protected:
    void SetUp() override {
        LegendTest::SetUp();
        texte_ = tn_ = std::make_shared<TnMitTexten>();
        setTextdienst(tn_);
        einstellungen().glPPFont = "Arial";
        einstellungen().glProduktCode = "QV4_4";
    }

    std::vector<std::string> zeichnen(void (*prozedur)(PPLegendenCls&), const std::string& name,
                                      std::initializer_list<std::pair<int, Variant>> par = {}) {
        legende(name);
        for (const auto& [i, v] : par) legendenZustand().LegendePar[std::size_t(i)] = v;
        pp_->SetFont(std::string("Arial"), 8.0, false, false, true);
        pp_->log().clear();
        prozedur(*drawer_);
        return pp_->log().lines();
    }

    std::shared_ptr<TnMitTexten> tn_;
};

}  // namespace bau::test
