#pragma once
// The operations of one level of the rewriting evaluator, once its bracket
// groups stand as numbers: the functions in table order, the sign runs, the
// powers, the products and the sums. Each operation of the rewriting takes
// the first operator of its kind in the text, so the text is worked through
// from left to right: what lies left of the last result is done and is kept
// apart from the text still to read, so no step copies or rescans the whole
// text and a level costs time linear in its length.

#include <cstddef>
#include <cstdint>
#include <string>

namespace bau::formel {

// Where one evaluation ends: its result and the status shared by all levels.
struct Ausgang {
    double& ergebnis;
    int16_t& status;

    // Ends the level with result 0, or with the result left as it is.
    [[noreturn]] void fehler(int16_t code) const;
    [[noreturn]] void unveraendert(int16_t code) const;
    // The number text of a partial result; one without ends with kZuGross.
    std::string teilErgebnis(double wert) const;
};

// Thrown by `Ausgang` to end one level; each level catches its own.
struct Ende {};

class RechenStufe {
public:
    RechenStufe(std::string& text, Ausgang ausgang) : t_(text), a_(ausgang) {}
    // From the text without brackets to the level's result.
    void ausrechnen();

private:
    void funktionen();
    bool potenzen();
    bool produkte();
    void summen();

    // The text read so far moves into `aus_` up to position p of `t_`.
    void beginnen();
    void vorruecken(std::size_t p);
    void beenden();
    std::size_t laenge() const { return aus_.size() + t_.size() - rest_; }
    char zeichenAn(std::size_t i) const { return i < aus_.size() ? aus_[i] : t_[rest_ + i - aus_.size()]; }

    // Left operand of the operator that follows `aus_`: its start in `aus_`.
    std::size_t linkerOperand(double& wert);
    // Right operand from position q of `t_`: the position behind it. A name
    // where an operand of an operator should stand stops the evaluation.
    std::size_t rechterOperand(std::size_t q, double& wert, bool vonOperator);
    // Puts the result in place of the left operand up to position `bis` of
    // `t_`; true when the text is then just that number (the result).
    bool ersetzen(std::size_t von, std::size_t bis, double wert);
    // The leading number of the whole text, kept while its characters stay.
    double fuehrendeZahl();

    std::string& t_;
    Ausgang a_;
    std::string aus_;
    std::size_t rest_ = 0;        // first position of `t_` not yet read
    bool buchstabe_ = false;      // whether `aus_` holds a letter
    bool zahlGelesen_ = false;
    double zahl_ = 0;
    std::size_t zahlBis_ = 0;     // the leading number depends on positions below this
};

}  // namespace bau::formel
