#pragma once
// The billing legends' calls, written as the preview logs them through its
// caption face (`PrintCaption`, `AdvanceLines`, `AdvanceY`), on the legend
// page of legend_fixture.h (usable width 2200, texts "Tn").

#include "legends/billing_legends.h"
#include "project/project_state.h"
#include "tests/legends/legend_fixture.h"

#include <string>
#include <vector>

namespace bau::test {

class Captions {
public:
    Captions& C(int32_t x, const std::string& text, int32_t align, bool endLine = false) {
        return add("PrintCaption(" + std::to_string(x) + ", \"" + text + "\", " + std::to_string(align) + ", " +
                   (endLine ? "True" : "False") + ", -1, 0, \"\")");
    }
    // A caption at the usable width: read, then printed.
    Captions& CW(const std::string& text, int32_t align, bool endLine = false, int32_t minus = 0) {
        W();
        return C(kW - minus, text, align, endLine);
    }
    Captions& W() { return add("UsableWidth()"); }
    Captions& AL() { return add("AdvanceLines(1)"); }
    Captions& AY(int32_t n) { return add("AdvanceY(" + std::to_string(n) + ")"); }
    // The line height measured on entry of `Leg_AR_RE`.
    Captions& Mass() { return add("TextHeight(\"\xC4g\")"); }
    Captions& add(std::string line) {
        lines_.push_back(std::move(line));
        return *this;
    }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

class BillingLegendTest : public LegendTest {
protected:
    // The calls of one `Leg_AR_RE` with the legend name and the parameters
    // given (index, value).
    std::vector<std::string> zeichnen(const std::string& name,
                                      std::initializer_list<std::pair<int, Variant>> par = {}) {
        legende(name);
        for (const auto& [i, v] : par) legendenZustand().LegendePar[std::size_t(i)] = v;
        pp_->log().clear();
        drawer_->Leg_AR_RE();
        return pp_->log().lines();
    }
    void anteile(int16_t anzahl, std::vector<std::string> namen) {
        ProjektWerte& w = projektZustand().werte;
        w.PaCounter = anzahl;
        for (std::size_t i = 1; i <= 4; ++i) w.EPText[i] = i <= namen.size() ? namen[i - 1] : std::string();
    }
};

}  // namespace bau::test
