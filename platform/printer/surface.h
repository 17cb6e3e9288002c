#pragma once
// The recording surface that both printing stand-ins draw on: a list of
// pages, each a list of drawing calls in page coordinates (origin at the top
// left of the paper, y downwards) in the device's own unit -- twips for the
// printer, tenths of a millimetre for the print preview. A surface can write
// each page as an SVG file for a person to look at; texts are Windows-1252
// inside and UTF-8 in the file.
//
// Text metrics are estimates from the font size and the kind of each
// character (narrow, wide, capital); they are the same everywhere in the
// server, which is what callers that fit captions into columns rely on.

#include "core/status.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bau {

struct Font {
    std::string name = "Arial";
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
};

struct Pen {
    int32_t colour = 0;  // the platform's colour Long, &HBBGGRR
    int32_t style = 0;   // 0 solid, 2 dotted, 5 none
    double width = 1;    // device units
};

struct DrawCall {
    enum class Kind { Text, Line, Box, Picture };
    Kind kind = Kind::Text;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // text: x1 the anchor, y1 the top of the line
    std::string text;                       // text, or the picture's file name
    int32_t align = 1;                      // text: 1 starts at x1, 2 ends at x1, 3 centred on x1
    Font font;
    Pen pen;
    std::optional<int32_t> fill;            // box fill colour; none = not filled
};

struct Page {
    std::vector<DrawCall> calls;
    std::vector<std::string> texts() const;  // the texts of the page in drawing order
};

// Estimated metrics in device units: the em of the font, the width of a
// text and the height of a line.
double fontEm(const Font& font, double unitsPerMm);
// Courier and other fixed-pitch fonts: every character as wide as the next.
bool isFixedPitch(const std::string& fontName);
double textWidth(const Font& font, std::string_view text, double unitsPerMm);
double textHeight(const Font& font, double unitsPerMm);
// Breaks a text into lines no wider than `width`: at line ends (CR LF or
// LF), else at the last blank that fits, else inside a word that is wider
// than the line.
std::vector<std::string> wrapText(const std::string& text, double width, const Font& font, double unitsPerMm);

// Where a viewer sets a text: its baseline, and its pieces -- the whole
// text at its anchor, or, for a left-aligned text with tabs, each piece
// between tabs starting at the next tab stop (every 12.7 mm from the text's
// start, an em after the estimated end of the piece before).
double textBaseline(const DrawCall& c, double unitsPerMm);
struct TextPiece {
    double x;
    std::string text;
};
std::vector<TextPiece> textPieces(const DrawCall& c, double unitsPerMm);

class Surface {
public:
    Surface() = default;
    Surface(double width, double height, double unitsPerMm);

    double width() const { return width_; }
    double height() const { return height_; }
    double unitsPerMm() const { return unitsPerMm_; }

    void newPage();
    bool empty() const { return pages_.empty(); }
    std::size_t pageCount() const { return pages_.size(); }
    const std::vector<Page>& pages() const { return pages_; }
    const Page& page(std::size_t index) const { return pages_.at(index); }

    // Drawing on the last page (a first page is started when there is none).
    void text(double x, double y, std::string text, const Font& font, int32_t align = 1);
    void line(double x1, double y1, double x2, double y2, const Pen& pen);
    void box(double x1, double y1, double x2, double y2, const Pen& pen, std::optional<int32_t> fill);
    void picture(double x1, double y1, double x2, double y2, std::string file);

    double textWidth(const Font& font, std::string_view text) const;
    double textHeight(const Font& font) const;

    // One page as an SVG document (UTF-8).
    std::string svg(std::size_t page) const;
    // Writes every page as <baseName>-001.svg, -002.svg ... into the folder,
    // which is created through the file layer when missing, folder by
    // folder; one whose path Windows-1252 cannot spell, that holds "?" or
    // "*", or that the layer refuses (a relative one under a current folder
    // it cannot spell) is refused (64) before anything is made. Returns the
    // files written.
    Status writeSvg(const std::filesystem::path& folder, const std::string& baseName,
                    std::vector<std::filesystem::path>* written = nullptr) const;

private:
    Page& current();
    DrawCall& add(DrawCall::Kind kind, double x1, double y1, double x2, double y2);

    double width_ = 0, height_ = 0, unitsPerMm_ = 1;
    std::vector<Page> pages_;
};

}  // namespace bau
