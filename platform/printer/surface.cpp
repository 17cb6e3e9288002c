/*
 * Estimates text sizes from the font and the kind of each character, breaks texts into lines by
 * those estimates, and records drawing calls page by page. Widths and heights both scale with
 * fontEm, so they come out in the unit that unitsPerMm sets. Each drawing method goes through add,
 * which appends a call to the last page and hands it back for the remaining fields.
 */
#include "platform/printer/surface.h"

#include <algorithm>
#include <cctype>

namespace bau {

namespace {

// Width of one Windows-1252 byte in em for a proportional font.
double charEm(unsigned char c) {
    // The order of the tests matters: I, M and W must be caught before the capitals, or they would
    // get 0.67. The range from 0xC0 takes in the accented capitals.
    if (c == ' ') return 0.28;
    if (std::string_view("il.,;:'|!").find(static_cast<char>(c)) != std::string_view::npos) return 0.25;
    if (std::string_view("fjtrI()[]-").find(static_cast<char>(c)) != std::string_view::npos) return 0.33;
    if (std::string_view("mwMW").find(static_cast<char>(c)) != std::string_view::npos) return 0.85;
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE)) return 0.67;
    if (c >= '0' && c <= '9') return 0.56;
    return 0.52;
}

}  // namespace

bool isFixedPitch(const std::string& name) {
    std::string lower;
    for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower.find("courier") != std::string::npos || lower.find("mono") != std::string::npos;
}

// A point is 1/72 inch: 10 points at 10 units per mm give 10 * 25.4 / 72 * 10, about 35.3 units.
double fontEm(const Font& font, double unitsPerMm) { return font.size * 25.4 / 72.0 * unitsPerMm; }

double textWidth(const Font& font, std::string_view text, double unitsPerMm) {
    double em = 0;
    if (isFixedPitch(font.name)) {
        em = 0.6 * static_cast<double>(text.size());
    } else {
        for (char c : text) em += charEm(static_cast<unsigned char>(c));
    }
    if (font.bold) em *= 1.06;
    return em * fontEm(font, unitsPerMm);
}

double textHeight(const Font& font, double unitsPerMm) { return 1.15 * fontEm(font, unitsPerMm); }

// An empty text or paragraph still yields one empty line, so a text ending in a line end gets an
// empty last line.
std::vector<std::string> wrapText(const std::string& text, double width, const Font& font, double unitsPerMm) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        do {
            std::size_t fit = 0;
            while (fit < para.size() && textWidth(font, std::string_view(para).substr(0, fit + 1), unitsPerMm) <= width)
                ++fit;
            if (fit >= para.size()) {
                lines.push_back(para);
                break;
            }
            // The search starts at the first character that did not fit, so a blank just there
            // counts: "ab cd" with room for two characters cuts at 2 and leaves "cd".
            std::size_t cut = para.rfind(' ', fit);
            // Takes at least one character, so the loop ends even when the width is too small for
            // any.
            if (cut == std::string::npos || cut == 0) cut = std::max<std::size_t>(fit, 1);
            lines.push_back(para.substr(0, cut));
            std::size_t next = cut;
            while (next < para.size() && para[next] == ' ') ++next;
            para.erase(0, next);
        } while (!para.empty());
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::vector<std::string> Page::texts() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.kind == DrawCall::Kind::Text) out.push_back(c.text);
    return out;
}

Surface::Surface(double width, double height, double unitsPerMm)
    : width_(width), height_(height), unitsPerMm_(unitsPerMm) {}

void Surface::newPage() { pages_.emplace_back(); }

Page& Surface::current() {
    if (pages_.empty()) newPage();
    return pages_.back();
}

// The reference points into the page's list and holds only until the next call is added.
DrawCall& Surface::add(DrawCall::Kind kind, double x1, double y1, double x2, double y2) {
    DrawCall c;
    c.kind = kind;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    current().calls.push_back(std::move(c));
    return current().calls.back();
}

void Surface::text(double x, double y, std::string text, const Font& font, int32_t align) {
    DrawCall& c = add(DrawCall::Kind::Text, x, y, x, y + textHeight(font));
    c.text = std::move(text);
    c.align = align;
    c.font = font;
}

void Surface::line(double x1, double y1, double x2, double y2, const Pen& pen) {
    add(DrawCall::Kind::Line, x1, y1, x2, y2).pen = pen;
}

void Surface::box(double x1, double y1, double x2, double y2, const Pen& pen, std::optional<int32_t> fill) {
    DrawCall& c = add(DrawCall::Kind::Box, x1, y1, x2, y2);
    c.pen = pen;
    c.fill = fill;
}

void Surface::picture(double x1, double y1, double x2, double y2, std::string file) {
    add(DrawCall::Kind::Picture, x1, y1, x2, y2).text = std::move(file);
}

// The bau:: is needed, as the member of the same name hides the free function.
double Surface::textWidth(const Font& font, std::string_view text) const {
    return bau::textWidth(font, text, unitsPerMm_);
}

double Surface::textHeight(const Font& font) const { return bau::textHeight(font, unitsPerMm_); }

}  // namespace bau
