/*
 * Turns layout steps into calls on the preview. The small builder functions only fill in a step;
 * nothing is measured or fetched until drawLayout walks the list. There each position is resolved
 * against the current page geometry and each caption is joined from its pieces just before it is
 * printed. Layouts can therefore be kept as static data and reused for different pages and
 * callers.
 */
#include "legends/layout_rows.h"

#include "base/strings.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "platform/textservice/textdienst.h"

#include <limits>

namespace bau::legenden {

namespace {

// Callers add in 64 bits and narrow here, so 2147483647 + 1 raises the overflow error instead of
// wrapping to a negative position.
int32_t checked(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw AutomationError(err::kOverflow, "PPLegendenCls", errorText(err::kOverflow));
    return static_cast<int32_t>(v);
}

// A plain number is returned without asking the preview. With a usable width of 2500, W - 5 gives
// 2495; a width handed in by the caller replaces the call to the preview.
int32_t resolve(Paginor_4& pp, const Pos& p, const LayoutValues& values) {
    switch (p.base) {
        case Pos::Base::W:
            return checked(int64_t(values.usableWidth ? *values.usableWidth : pp.UsableWidth()) + p.offset);
        case Pos::Base::H: {
            // Separate statements fix the order of the three reads, which operands of a single sum
            // would not guarantee.
            const int64_t legend = pp.LegendHeight();
            const int64_t body = pp.BodyHeight();
            const int64_t gap = pp.RegionGap();
            // Each partial sum is checked, from the inside out, so an intermediate overflow raises
            // even if the total would fit. With legend 100, body 2000 and gap 20: 40, 2040, 2140;
            // H + 40 then gives 2180.
            const int32_t h = checked(legend + checked(body + checked(2 * gap)));
            return checked(int64_t(h) + p.offset);
        }
        case Pos::Base::None: break;
    }
    return p.offset;
}

std::string text(const std::vector<Piece>& pieces, const LayoutValues& values, std::span<const std::string> held) {
    std::string out;
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
            case Piece::Kind::Text: out += textdienst().GetDruckText(piece.number); break;
            case Piece::Kind::Upper: out += UCase(textdienst().GetDruckText(piece.number)); break;
            case Piece::Kind::Literal: out += piece.literal; break;
            case Piece::Kind::Value: {
                const auto n = std::size_t(piece.number);
                // An entry that exists but holds no function counts as missing. The error leaves
                // before the caption is printed, so no partly joined text appears.
                if (piece.number < 0 || n >= values.texts.size() || !values.texts[n])
                    throw AutomationError(err::kSubscript, "PPLegendenCls", errorText(err::kSubscript));
                out += values.texts[n]();
                break;
            }
            case Piece::Kind::Held:
                if (piece.number < 0 || std::size_t(piece.number) >= held.size())
                    throw AutomationError(err::kSubscript, "PPLegendenCls",
                                          errorText(err::kSubscript));
                out += held[std::size_t(piece.number)];
                break;
        }
    }
    return out;
}

}  // namespace

LayoutStep caption(Pos x, Align a, std::initializer_list<Piece> pieces, bool lineBreak) {
    LayoutStep s;
    s.kind = LayoutStep::Kind::Caption;
    s.x1 = x;
    s.align = a;
    s.pieces = pieces;
    s.lineBreak = lineBreak;
    return s;
}

// The braces select the list overload, so this does not call itself.
LayoutStep caption(Pos x, Align a, Piece piece, bool lineBreak) { return caption(x, a, {piece}, lineBreak); }

LayoutStep lineFeed() {
    LayoutStep s;
    s.kind = LayoutStep::Kind::LineFeed;
    return s;
}

LayoutStep font(double size) {
    LayoutStep s;
    s.kind = LayoutStep::Kind::Font;
    s.fontSize = size;
    return s;
}

LayoutStep pen(int32_t colour, int32_t style, int32_t width) {
    LayoutStep s;
    s.kind = LayoutStep::Kind::Pen;
    s.pen[0] = colour;
    s.pen[1] = style;
    s.pen[2] = width;
    return s;
}

LayoutStep rule(Pos x1, Pos y1, Pos x2, Pos y2) {
    LayoutStep s;
    s.kind = LayoutStep::Kind::Rule;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    return s;
}

// Both ends share x, which keeps the rule vertical; H is resolved only when the rule is drawn.
LayoutStep columnRule(Pos x, Pos from) { return rule(x, from, x, H); }

LayoutStep advanceY(int32_t units) {
    LayoutStep s;
    s.kind = LayoutStep::Kind::AdvanceY;
    s.fitWidth = units;
    return s;
}

// A width of 0 or less leaves the text uncut, since drawLayout fits only for values above 0.
LayoutStep fitted(Pos x, Align a, std::initializer_list<Piece> pieces, int32_t width) {
    LayoutStep s = caption(x, a, pieces);
    s.fitWidth = width;
    return s;
}

void drawLayout(Paginor_4& pp, const Layout& layout, const LayoutValues& values) {
    drawLayout(pp, layout, values, Face::Text, {});
}

// The empty LayoutValues means W is read anew for each use and any value(n) piece raises the
// subscript error.
void drawLayout(Paginor_4& pp, const Layout& layout, Face face, std::span<const std::string> texts) {
    drawLayout(pp, layout, LayoutValues{}, face, texts);
}

void drawLayout(Paginor_4& pp, const Layout& layout, const LayoutValues& values, Face face,
                std::span<const std::string> texts) {
    // This flag hides the builder function of the same name inside this body.
    const bool caption = face == Face::Caption;
    for (const LayoutStep& s : layout) {
        switch (s.kind) {
            case LayoutStep::Kind::Caption: {
                // The position comes first, so one out of range raises before any text is fetched
                // or produced.
                const int32_t x = resolve(pp, s.x1, values);
                std::string t = text(s.pieces, values, texts);
                // The cut applies to the whole joined caption, not to single pieces.
                if (s.fitWidth > 0) t = pp.FitText(t, s.fitWidth);
                if (caption)
                    pp.PrintCaption(x, t, s.align, s.lineBreak, int16_t(-1), 0, std::string());
                else
                    pp.PrintText(x, t, s.align, s.lineBreak, int16_t(-1), 0, std::string());
                break;
            }
            case LayoutStep::Kind::LineFeed:
                if (caption)
                    pp.AdvanceLines(1.0);
                else
                    pp.LineFeed(1.0);
                break;
            case LayoutStep::Kind::AdvanceY:
                if (caption)
                    pp.AdvanceY(s.fitWidth);
                else
                    pp.MoveDown(s.fitWidth);
                break;
            case LayoutStep::Kind::Font: pp.SetFont(std::nullopt, s.fontSize); break;
            case LayoutStep::Kind::Pen: pp.SetPen(s.pen[0], s.pen[1], s.pen[2]); break;
            case LayoutStep::Kind::Rule: {
                // Four statements keep the reads in the order x1, y1, x2, y2; a rule from 0,0 to
                // W,H asks for the width before the heights.
                const int32_t x1 = resolve(pp, s.x1, values);
                const int32_t y1 = resolve(pp, s.y1, values);
                const int32_t x2 = resolve(pp, s.x2, values);
                const int32_t y2 = resolve(pp, s.y2, values);
                pp.DrawLine(x1, y1, x2, y2, kAreaLegend);
                break;
            }
        }
    }
}

}  // namespace bau::legenden
