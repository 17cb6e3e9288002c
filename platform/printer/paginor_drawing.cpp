// The drawing members of the print preview: text, position and shapes.

#include "platform/printer/paginor.h"

#include "core/status.h"

#include <algorithm>
#include <cmath>

namespace bau {

namespace {

// Areas outside 1 to 4 raise kIllegalCall, with the member's name in the error's source. The
// callers log first and check next, so a refused call still stands in the log while position,
// footer mark and surface stay as they were.
void checkArea(int32_t area, const char* member) {
    if (area < kAreaHeader || area > kAreaBody)
        throw AutomationError(err::kIllegalCall, std::string("Paginor_4:") + member, errorText(err::kIllegalCall));
}

}  // namespace

// Only the arguments given change the font: a call with bold alone keeps the name and size of the
// call before. A size of 0 or less is passed over in the same way, and the sixth argument switches
// strikethrough.
void Paginor_4::SetFont(std::optional<std::string> name, std::optional<double> size, std::optional<bool> bold,
                        std::optional<bool> italic, std::optional<bool> underline, std::optional<bool> sixth) {
    log_.enter("SetFont", name, size, bold, italic, underline, sixth);
    if (name) font_.name = *name;
    if (size && *size > 0) font_.size = *size;
    if (bold) font_.bold = *bold;
    if (italic) font_.italic = *italic;
    if (underline) font_.underline = *underline;
    if (sixth) font_.strikethrough = *sixth;
}

void Paginor_4::printAt(int32_t x, const std::string& text, int32_t align, bool lineBreak) {
    // The check for room comes before y_ is read, because a page begun here may move y_ and the
    // line has to be drawn at the new place.
    breakWhenFull(lineHeight());
    // An alignment other than 2 or 3 is drawn as 1, so a caller passing 0 gets 1.
    surface_.text(left() + x, y_, text, font_, align == 2 || align == 3 ? align : 1);
    x_ = x;
    // Without a line break y_ stays, and the next call prints at its own x on the same line; that
    // is how columns of a row are set side by side.
    if (lineBreak) y_ += lineHeight();
}

void Paginor_4::PrintText(int32_t x, const std::string& text, int32_t align, bool lineBreak, int16_t a, int32_t b,
                          const std::string& c) {
    log_.enter("PrintText", x, text, align, lineBreak, a, b, c);
    printAt(x, text, align, lineBreak);
}

void Paginor_4::PrintCaption(int32_t x, const std::string& text, int32_t align, bool endLine, int16_t a, int32_t b,
                             const std::string& c) {
    log_.enter("PrintCaption", x, text, align, endLine, a, b, c);
    printAt(x, text, align, endLine);
}

void Paginor_4::PrintTextBlock(int32_t x1, int32_t x2, const std::string& text, int32_t a, int32_t b,
                               double spacing) {
    log_.enter("PrintTextBlock", x1, x2, text, a, b, spacing);
    // Each wrapped line goes through printAt, so a long block can run on to the next page, yet the
    // log holds one entry for it. From x1 100 to x2 600 the lines wrap at 500 units; when x2 is
    // not right of x1 the width is held at 1.
    for (const std::string& line : wrapText(text, std::max(1, x2 - x1), font_, kUnitsPerMm)) printAt(x1, line, 1, true);
}

double Paginor_4::TextWidth(const std::string& text) {
    log_.enter("TextWidth", text);
    return textWidth(font_, text, kUnitsPerMm);
}

// The height depends on the font alone, not on the text, and is the same step printAt takes after
// a line.
double Paginor_4::TextHeight(const std::string& text) {
    log_.enter("TextHeight", text);
    return lineHeight();
}

std::string Paginor_4::FitText(const std::string& text, int32_t width) {
    log_.enter("FitText", text, width);
    // Grows the prefix one byte at a time and stops at the first that is wider than the width,
    // measured in the font now set. A text that fits comes back whole, and a negative width gives
    // an empty one.
    std::size_t n = 0;
    while (n < text.size() && textWidth(font_, std::string_view(text).substr(0, n + 1), kUnitsPerMm) <= width) ++n;
    return text.substr(0, n);
}

void Paginor_4::LineFeed(double lines) {
    log_.enter("LineFeed", lines);
    // Moves by lines of the current font, so a font change alters the step; 0.5 goes half a line
    // down. No room is checked here: a full page is noticed by the next print or EnsureSpace.
    y_ += lines * lineHeight();
}

void Paginor_4::AdvanceLines(double lines) {
    log_.enter("AdvanceLines", lines);
    y_ += lines * lineHeight();
}

void Paginor_4::MoveDown(int32_t units) {
    log_.enter("MoveDown", units);
    y_ += units;
}

void Paginor_4::AdvanceY(int32_t units) {
    log_.enter("AdvanceY", units);
    y_ += units;
}

void Paginor_4::setPos(int32_t y, int32_t area) {
    // Positioning alone counts as use of the footer, even if nothing is drawn there afterwards.
    if (area == kAreaFooter) footerUsed_ = true;
    area_ = area;
    y_ = areaTop(area) + y;
}

// y_ is kept in page coordinates, so the position can be asked relative to any area, not just the
// current one. If the legend begins 200 below the header, then after SetPosition(30, 2) area 1
// gives 230; a position above the area asked for is negative.
int32_t Paginor_4::getPos(int32_t area) const { return static_cast<int32_t>(std::lround(y_ - areaTop(area))); }

void Paginor_4::SetPosition(int32_t y, int32_t area) {
    log_.enter("SetPosition", y, area);
    checkArea(area, "SetPosition");
    setPos(y, area);
}

void Paginor_4::SetCurrentY(int32_t y, int32_t area) {
    log_.enter("SetCurrentY", y, area);
    checkArea(area, "SetCurrentY");
    setPos(y, area);
}

int32_t Paginor_4::GetPosition(int32_t area) {
    log_.enter("GetPosition", area);
    checkArea(area, "GetPosition");
    return getPos(area);
}

int32_t Paginor_4::GetCurrentY(int32_t area) {
    log_.enter("GetCurrentY", area);
    checkArea(area, "GetCurrentY");
    return getPos(area);
}

void Paginor_4::SetX(int32_t x) {
    log_.enter("SetX", x);
    x_ = x;
}

int32_t Paginor_4::EnsureSpace(int32_t units) {
    log_.enter("EnsureSpace", units);
    // The page number before and after tells whether breakWhenFull began a page.
    int32_t before = page_;
    breakWhenFull(units);
    return page_ != before ? -1 : 0;
}

// Delegates to the value form, so the call is logged once.
void Paginor_4::EnsureSpace(int32_t units, int32_t& result) { result = EnsureSpace(units); }

void Paginor_4::SetPen(int32_t colour, int32_t style, int32_t width) {
    log_.enter("SetPen", colour, style, width);
    // A negative width is held at 0.
    pen_ = Pen{colour, style, static_cast<double>(std::max(width, 0))};
}

// A colour other than 0 fills the boxes that follow; a call without one ends the filling.
void Paginor_4::SetFill(std::optional<int32_t> style, std::optional<int32_t> colour, std::optional<int32_t> third) {
    log_.enter("SetFill", style, colour, third);
    if (colour && *colour != 0)
        fill_ = colour;
    else
        fill_.reset();
}

void Paginor_4::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t area) {
    log_.enter("DrawLine", x1, y1, x2, y2, area);
    checkArea(area, "DrawLine");
    if (area == kAreaFooter) footerUsed_ = true;
    // Shapes are placed from the top of the area named in the call and leave x_, y_ and area_
    // alone, so drawing a frame does not disturb the text that follows. Nor do they check for room
    // or begin a page.
    double top = areaTop(area);
    surface_.line(left() + x1, top + y1, left() + x2, top + y2, pen_);
}

void Paginor_4::DrawBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t area) {
    log_.enter("DrawBox", x1, y1, x2, y2, area);
    checkArea(area, "DrawBox");
    if (area == kAreaFooter) footerUsed_ = true;
    double top = areaTop(area);
    surface_.box(left() + x1, top + y1, left() + x2, top + y2, pen_, fill_);
}

void Paginor_4::DrawPicture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& file, int32_t area,
                            int32_t mode) {
    log_.enter("DrawPicture", x1, y1, x2, y2, file, area, mode);
    checkArea(area, "DrawPicture");
    if (area == kAreaFooter) footerUsed_ = true;
    double top = areaTop(area);
    surface_.picture(left() + x1, top + y1, left() + x2, top + y2, file);
}

void Paginor_4::rule(int32_t x1, int32_t x2) {
    // The right end falls back to the usable width while x1 stays, so a call with x1 50 and x2 0
    // draws from 50 to the right edge. The rule lies at y_, which does not move.
    if (x2 <= x1) x2 = usableWidth();
    surface_.line(left() + x1, y_, left() + x2, y_, pen_);
}

void Paginor_4::DrawRule(int32_t a, int32_t b, int32_t x1, int32_t x2, int32_t area) {
    log_.enter("DrawRule", a, b, x1, x2, area);
    rule(x1, x2);
}

void Paginor_4::MarkLine(int32_t a, int32_t b, int32_t x1, int32_t x2, int32_t area) {
    log_.enter("MarkLine", a, b, x1, x2, area);
    rule(x1, x2);
}

void Paginor_4::SetHeadField(int32_t field, const std::string& text) {
    log_.enter("SetHeadField", field, text);
    // Head and page fields share one map, so whichever member sets a number last decides its text.
    fields_[field] = text;
}

void Paginor_4::SetPageField(int32_t field, const std::string& text) {
    log_.enter("SetPageField", field, text);
    fields_[field] = text;
}

}  // namespace bau
