#pragma once
// Legend layouts as data, and the one interpreter that draws them.
//
// A layout is a list of steps drawn in order on the legend drawer's
// preview. How a layout row is written (one step per element):
//     caption(50, C, T(3080))                      50 C T3080
//     caption(105, L, {T(475), " / ", T(1385)})    105 L [T475 " / " T1385]
//     caption(W - 5, R, T(3105), brk)              W-5 R T3105 *break*
//     caption(760, R, {T(1525), " ", up(1345)})    760 R [T1525 " " up(T1345)]
//     caption(1845, R, "% ")                       1845 R "% "
//     lineFeed()                                   LineFeed 1
//     font(8)                                      Font 8 (only the size given)
//     pen(0, 0, 5)                                 Pen 0, 0, 5
//     rule(0, 0, W, 0)                             Rule 0,0 to W,0 (region 2)
//     rule(0, 0, 0, H + 40)                        Rule 0,0 to 0,H+40
//     columnRule(1450, 45)                         column rule at 1450 from 45 down to H
//     caption(1330, L, value(0))                   1330 L Text1245 (a text known when drawn)
//     advanceY(50)                                 move 50 units down
//     caption(0, L, held(0))                       the caller's text 0 (a drawer member,
//                                                  a price-share name)
//     fitted(1350, R, {T(500), "-", held(2)}, 200)  the caption cut to 200 units
// A layout with variants is drawn as several layouts one after the other,
// the procedure choosing the pieces by the legend name or parameters.
//
// Two faces: the list legends draw through `PrintText`, `LineFeed` and
// `MoveDown`, the billing legends through `PrintCaption`, `AdvanceLines` and
// `AdvanceY` (`Face::Caption`), so each log lists the layout's rows in the
// order they are drawn.
//
// Invariants of the interpreter
// - W (`UsableWidth`) is read just before each caption or rule point that
//   uses it (unless the procedure read it once and hands it in, see
//   LayoutValues), H (`LegendHeight` + `BodyHeight` + 2 × `RegionGap`,
//   read in that order) just before each rule point that uses it; so a
//   layout on another page geometry moves with it.
// - Every Tn is fetched from the text service once, when its caption is
//   printed; captions pass -1, 0 and "" as the fixed trailing arguments.
// - Positions and sums are 32-bit: one that leaves the range raises error
//   6 at that point, and what was drawn before stays drawn.

#include "platform/printer/paginor.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bau::legenden {

// A position: a number, or a number counted from W or from H.
struct Pos {
    enum class Base : int8_t { None, W, H };
    int32_t offset = 0;
    Base base = Base::None;
    constexpr Pos(int32_t v) : offset(v) {}
    constexpr Pos(int32_t v, Base b) : offset(v), base(b) {}
};
constexpr Pos operator+(Pos p, int32_t d) { return Pos(p.offset + d, p.base); }
constexpr Pos operator-(Pos p, int32_t d) { return Pos(p.offset - d, p.base); }
inline constexpr Pos W{0, Pos::Base::W};
inline constexpr Pos H{0, Pos::Base::H};

// One piece of a caption: print text n, print text n in capitals, a
// literal, value n of the texts handed to drawLayout as LayoutValues, or
// text n of the texts the caller holds (`held`).
struct Piece {
    enum class Kind : int8_t { Text, Upper, Literal, Value, Held };
    Kind kind = Kind::Literal;
    int32_t number = 0;
    const char* literal = "";
    Piece(const char* text) : kind(Kind::Literal), literal(text) {}
    Piece(Kind k, int32_t n) : kind(k), number(n) {}
};
inline Piece T(int32_t n) { return Piece(Piece::Kind::Text, n); }
inline Piece up(int32_t n) { return Piece(Piece::Kind::Upper, n); }
// A text known only when the legend is drawn (`Text1245`, a project text, a
// legend parameter): entry n of LayoutValues::texts, taken as its caption prints.
inline Piece value(int32_t n) { return Piece(Piece::Kind::Value, n); }
inline Piece held(int32_t n) { return Piece(Piece::Kind::Held, n); }

// Alignment as `PrintText` takes it.
enum Align : int32_t { L = 1, R = 2, C = 3 };
inline constexpr bool brk = true;

struct LayoutStep {
    enum class Kind : int8_t { Caption, LineFeed, Font, Pen, Rule, AdvanceY };
    Kind kind = Kind::Caption;
    Pos x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // caption: x1; rule: both points
    int32_t align = L;
    std::vector<Piece> pieces;
    bool lineBreak = false;
    int32_t pen[3] = {0, 0, 0};
    double fontSize = 0;
    int32_t fitWidth = 0;  // caption: > 0 cuts it to this width (`FitText`); advanceY: the units
};
using Layout = std::vector<LayoutStep>;

LayoutStep caption(Pos x, Align a, std::initializer_list<Piece> pieces, bool lineBreak = false);
LayoutStep caption(Pos x, Align a, Piece piece, bool lineBreak = false);
LayoutStep lineFeed();
LayoutStep font(double size);
LayoutStep pen(int32_t colour, int32_t style, int32_t width);
LayoutStep rule(Pos x1, Pos y1, Pos x2, Pos y2);
// A column rule at x from y `from` down to H.
LayoutStep columnRule(Pos x, Pos from = 0);
LayoutStep advanceY(int32_t units);
// A caption cut to `width` by the preview (`FitText`) before it is printed.
LayoutStep fitted(Pos x, Align a, std::initializer_list<Piece> pieces, int32_t width);

// What a layout reads besides the print texts.
struct LayoutValues {
    // W read once by the procedure; empty: read before each use.
    std::optional<int32_t> usableWidth;
    // The texts of value(n), each produced when its caption prints.
    std::vector<std::function<std::string()>> texts;
};

enum class Face : int8_t { Text, Caption };

// Draws the steps on the preview, in order, through the given face;
// `held(i)` pieces take element i of `texts` (error 9 outside it).
void drawLayout(Paginor_4& pp, const Layout& layout, Face face = Face::Text,
                std::span<const std::string> texts = {});
// The same with a given W and the texts of value(n); a value(n) without an
// entry n raises 9.
void drawLayout(Paginor_4& pp, const Layout& layout, const LayoutValues& values);
// Both at once.
void drawLayout(Paginor_4& pp, const Layout& layout, const LayoutValues& values, Face face,
                std::span<const std::string> texts);

}  // namespace bau::legenden
