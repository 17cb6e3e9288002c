#pragma once
// The nested levels of the rewriting evaluator. The text inside a pair of
// brackets is evaluated as a text of its own: it replaces the constants and
// checks the function names again before its own groups, each over its whole
// length. What that gives follows from the outermost text once its own
// constants are replaced: a constant is left only behind an odd count of
// double quotes (where the replacing stops) or where an ARC name followed it
// when its turn came (as the AR of ARCSIN); a level replaces the ones its
// own count of quotes admits and that no ARC name follows now: NG or NR
// replaced on the N of CSIN or CTAN after the constant's turn ("ARCSING")
// leaves none there. A replaced constant ends any function name it
// overlapped and, right before "(", is a number next to a bracket. The other
// checks find nothing the outer level did not. This table keeps, in
// positions of the outermost text, the constants still standing and the
// function names, and takes out what a level replaces, so a level costs time
// for what changes in it and not for its length.

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

namespace bau::formel {

// Sorted positions from which entries are taken out: the first entry left
// at or after a position, in near-constant time.
class Vorkommen {
public:
    void hinzu(uint32_t pos) { pos_.push_back(pos); }
    void fertig();
    // The position of the first entry left at or after `pos`; kKeine if none.
    uint32_t ab(uint32_t pos);
    void entfernen(uint32_t pos);
    static constexpr uint32_t kKeine = UINT32_MAX;

private:
    std::size_t wurzel(std::size_t i);
    std::vector<uint32_t> pos_;
    std::vector<uint32_t> naechster_;
};

class VerschachtelungsTabelle {
public:
    // `text`: the outermost text with its constants replaced; it must
    // outlive the table.
    explicit VerschachtelungsTabelle(std::string_view text);

    // Replaces the constants of the level [s, e) that its count of quotes
    // admits; true when one of them now stands right before "(".
    bool konstantenErsetzen(uint32_t s, uint32_t e);
    // Whether the level [s, e) sets status 22: with status 0 when any
    // function name lacks its "(", else when the first of some function does.
    bool funktionOhneKlammer(uint32_t s, uint32_t e, bool statusNull);
    // The replacement of the constant a level replaced at p (its name's
    // length in `laenge`), or empty.
    std::string_view ersatzAn(uint32_t p, std::size_t& laenge) const;
    // Whether a level may replace constants at all.
    bool mitKonstanten() const { return konstantenMoeglich_; }

private:
    void ersetzen(uint32_t p, std::size_t k);

    std::string_view t_;
    bool konstantenMoeglich_ = false;
    std::vector<uint8_t> paritaet_;  // quotes before each position, modulo 2
    std::vector<int8_t> ersetzt_;    // 1 + index of the constant replaced at a position
    // Per constant and parity of the quotes before it: the ones a level may
    // replace; the ones an ARC name follows, which stop the replacing but are
    // passed over; and those of them whose ARC name a replacement ended.
    struct Konstante {
        std::array<Vorkommen, 2> frei, arc;
        std::array<std::set<uint32_t>, 2> befreit;
    };
    std::array<Konstante, 6> konstanten_{};
    std::vector<int8_t> arcAn_;  // 1 + index of a constant an ARC name still follows
    std::vector<int8_t> funktionAn_;  // 1 + function number of the name at a position
    std::array<Vorkommen, 13> jeFunktion_{};
    Vorkommen ohneKlammer_;
};

}  // namespace bau::formel
