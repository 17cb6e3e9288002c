// SVG output of a recording surface: one self-contained file per page, sized
// in millimetres, with the device units as the view box.

#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/fs/file_system.h"
#include "platform/fs/path_names.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/written_beside.h"
#include "platform/printer/surface.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

namespace bau {

namespace {

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Windows-1252 text to escaped UTF-8 character data. Every control
// character, the tab included, becomes a blank: XML allows none but tab, CR
// and LF, and those would show as blanks anyway. The tabs of a left-aligned
// text never come here; they place its pieces at tab stops (textElement).
std::string xmlText(std::string_view cp1252) {
    std::string clean;
    clean.reserve(cp1252.size());
    for (char c : cp1252) clean.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    std::string utf8 = cp1252ToUtf8(clean);
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string colour(int32_t bgr) {
    char buf[8];
    unsigned v = static_cast<unsigned>(bgr);
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    return buf;
}

std::string stroke(const Pen& pen) {
    if (pen.style == 5) return " stroke=\"none\"";
    std::string s = " stroke=\"" + colour(pen.colour) + "\" stroke-width=\"" + num(std::max(pen.width, 1.0)) + "\"";
    if (pen.style == 2) s += " stroke-dasharray=\"" + num(pen.width * 2 + 2) + "\"";
    return s;
}

std::string fontAttributes(const Font& f, double em) {
    // The metric twins of the usual Windows fonts come next, so a viewer
    // without the original fonts sets the text about as wide as estimated.
    const char* twins = isFixedPitch(f.name) ? ", Liberation Mono, monospace" : ", Liberation Sans, sans-serif";
    std::string s = " font-family=\"" + xmlText(f.name) + twins + "\" font-size=\"" + num(em) + "\"";
    if (f.bold) s += " font-weight=\"bold\"";
    if (f.italic) s += " font-style=\"italic\"";
    if (f.underline || f.strikethrough)
        s += std::string(" text-decoration=\"") + (f.underline ? "underline" : "") +
             (f.underline && f.strikethrough ? " " : "") + (f.strikethrough ? "line-through" : "") + "\"";
    return s;
}

// A left-aligned text with tabs is set in pieces at the next tab stop
// (every 12.7 mm from its start), as a report with tab columns expects.
std::string textElement(const DrawCall& c, double unitsPerMm) {
    double em = fontEm(c.font, unitsPerMm);
    const char* anchor = c.align == 2 ? "end" : c.align == 3 ? "middle" : "start";
    std::string out = "<text x=\"" + num(c.x1) + "\" y=\"" + num(textBaseline(c, unitsPerMm)) + "\" text-anchor=\"" +
                      anchor + "\"" + fontAttributes(c.font, em) + " xml:space=\"preserve\">";
    const std::vector<TextPiece> pieces = textPieces(c, unitsPerMm);
    if (pieces.size() == 1 && pieces.front().x == c.x1) {
        out += xmlText(pieces.front().text);
    } else {
        for (const TextPiece& p : pieces) out += "<tspan x=\"" + num(p.x) + "\">" + xmlText(p.text) + "</tspan>";
    }
    return out + "</text>\n";
}

std::string safeFileName(const std::string& base) {
    std::string out;
    for (char c : cp1252ToUtf8(base)) out.push_back(std::string_view("/\\:*?\"<>|").find(c) == std::string_view::npos ? c : '_');
    return out.empty() ? std::string("seite") : out;
}

// The print folder is shared with other users: a page is written beside
// its file and put in its place, never through a link planted there, and a
// pipe in its place is refused instead of holding the print for ever. A
// print that dies half-way leaves the page as it was.
Status writePage(const std::filesystem::path& file, const std::string& bytes) {
    const auto name = cp1252Form(file.string());
    if (!name) return Status::Error(err::kBadFileName, file.string() + ": a name the server cannot spell");
    return writeBeside(*name, bytes);
}

// The print folder `server` (its server path; `os` as the system names it),
// made through the file layer folder by folder where missing. The layer
// judges the whole name before any folder is made: one it refuses (a
// relative name under a current folder Windows-1252 cannot spell) makes
// nothing, as a "?" or "*" refused by the caller.
Status makePrintFolder(std::string server, const std::string& os) {
    while (server.size() > 1 && (server.back() == '/' || server.back() == '\\')) server.pop_back();
    FileSystem& fs = fileSystem();
    int64_t bytes = 0;
    if (Status judged = fs.fileSize(server, bytes); judged.code == err::kBadFileName) return judged;
    // The missing folders, the deepest first; a file in the way is the
    // system's "not a folder" for the whole path, as before.
    std::vector<std::string> missing;
    for (std::string at = server; !fs.isFolder(at);) {
        if (fs.exists(at)) return sys::fromErrno(ENOTDIR, sys::Subject::folder, os);
        missing.push_back(at);
        const std::size_t cut = at.find_last_of("/\\");
        if (cut == std::string::npos) break;
        at.resize(cut == 0 ? 1 : cut);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // Another user may make it meanwhile: what counts is that it is there.
        Status s = fs.createFolder(*it);
        if (s.ok() || fs.isFolder(*it)) continue;
        // A failure for the log names the print folder, as the system's own
        // failure to make it did, and then the step.
        if (!s.described) s.detail = utf8ToCp1252(os) + ": " + s.detail;
        return s;
    }
    return Status::Ok();
}

}  // namespace

double textBaseline(const DrawCall& c, double unitsPerMm) { return c.y1 + 0.9 * fontEm(c.font, unitsPerMm); }

std::vector<TextPiece> textPieces(const DrawCall& c, double unitsPerMm) {
    if (c.text.find('\t') == std::string::npos || c.align == 2 || c.align == 3) return {TextPiece{c.x1, c.text}};
    std::vector<TextPiece> pieces;
    double em = fontEm(c.font, unitsPerMm);
    double stop = 12.7 * unitsPerMm;
    double x = c.x1;
    std::size_t start = 0;
    while (start <= c.text.size()) {
        std::size_t tab = c.text.find('\t', start);
        std::string piece = c.text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        pieces.push_back(TextPiece{x, piece});
        if (tab == std::string::npos) break;
        // An em of room at least: the viewer's font may be wider than the
        // estimate.
        double end = x + textWidth(c.font, piece, unitsPerMm) + em;
        x = c.x1 + (std::floor((end - c.x1) / stop) + 1) * stop;
        start = tab + 1;
    }
    return pieces;
}

std::string Surface::svg(std::size_t pageIndex) const {
    const Page& p = page(pageIndex);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width_ / unitsPerMm_) + "mm\" height=\"" +
           num(height_ / unitsPerMm_) + "mm\" viewBox=\"0 0 " + num(width_) + " " + num(height_) + "\">\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + num(width_) + "\" height=\"" + num(height_) + "\" fill=\"white\"/>\n";
    for (const DrawCall& c : p.calls) {
        switch (c.kind) {
            case DrawCall::Kind::Text: out += textElement(c, unitsPerMm_); break;
            case DrawCall::Kind::Line:
                out += "<line x1=\"" + num(c.x1) + "\" y1=\"" + num(c.y1) + "\" x2=\"" + num(c.x2) + "\" y2=\"" +
                       num(c.y2) + "\"" + stroke(c.pen) + "/>\n";
                break;
            case DrawCall::Kind::Box:
                out += "<rect x=\"" + num(std::min(c.x1, c.x2)) + "\" y=\"" + num(std::min(c.y1, c.y2)) +
                       "\" width=\"" + num(std::fabs(c.x2 - c.x1)) + "\" height=\"" + num(std::fabs(c.y2 - c.y1)) +
                       "\" fill=\"" + (c.fill ? colour(*c.fill) : std::string("none")) + "\"" + stroke(c.pen) + "/>\n";
                break;
            case DrawCall::Kind::Picture:
                // Pictures are not embedded: a dashed frame names the file.
                out += "<rect x=\"" + num(std::min(c.x1, c.x2)) + "\" y=\"" + num(std::min(c.y1, c.y2)) +
                       "\" width=\"" + num(std::fabs(c.x2 - c.x1)) + "\" height=\"" + num(std::fabs(c.y2 - c.y1)) +
                       "\" fill=\"none\" stroke=\"#808080\" stroke-dasharray=\"4\"><title>" + xmlText(c.text) +
                       "</title></rect>\n";
                break;
        }
    }
    out += "</svg>\n";
    return out;
}

Status Surface::writeSvg(const std::filesystem::path& folder, const std::string& baseName,
                         std::vector<std::filesystem::path>* written) const {
    // Checked before anything is made: the "?" form of a folder Windows-1252
    // cannot spell is another folder, which nobody would look in, and a
    // real "?" or "*" names no folder to the file layer.
    const std::string os = folder.string();
    if (const auto found = firstUnspellable(os))
        return Status::Described(err::kBadFileName, unspellableText("Der Ordner der Seiten", os, *found) +
                                                        "; dort wird keine Seite geschrieben");
    const std::string server = utf8ToCp1252(os);
    if (holdsWildcard(server))
        return Status::Described(err::kBadFileName, "Der Ordner der Seiten \"" + server +
                                                        "\" enthält ? oder *; dort wird keine Seite geschrieben");
    if (Status s = makePrintFolder(server, os); !s.ok()) return s;
    std::string base = safeFileName(baseName);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        std::string number = std::to_string(i + 1);
        if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
        std::filesystem::path file = folder / (base + "-" + number + ".svg");
        if (Status s = writePage(file, svg(i)); !s.ok()) return s;
        if (written) written->push_back(file);
    }
    return Status::Ok();
}

}  // namespace bau
