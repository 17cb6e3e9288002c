/*
 * Measures the captions of a gallery page with the real font files and reports those that stick
 * out or collide. Schriftmetrik loads the faces once and gives a text's width in em;
 * beschriftungen scales those widths to page units and turns each text piece into a box around its
 * visible characters. beschriftungsFehler then tests the boxes against the frame's left edge, the
 * paper's right edge and one another. An empty result means something only if ok() held first,
 * since a face that failed to load measures every text as zero wide.
 */
#include "gallery/caption_check.h"

#include "platform/codepage/codepage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace bau::galerie {

namespace {

// The line band of a caption in em around its baseline: the capitals' top
// and the descenders' bottom of the Liberation fonts.
constexpr double kOberkante = 0.73;
constexpr double kUnterkante = 0.21;
// Less than half a unit (a twentieth of a millimetre) is no overlap a reader
// could see.
constexpr double kToleranz = 0.5;

// Sans and Mono, each regular, bold, italic, bold italic.
constexpr std::array<const char*, 8> kDateien = {
    "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
    "LiberationSans-BoldItalic.ttf", "LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf",
    "LiberationMono-Italic.ttf", "LiberationMono-BoldItalic.ttf"};

// Rounds to whole units; an excess above kToleranz therefore never prints as 0.
std::string zahl(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

}  // namespace

struct Schriftmetrik::Faces {
    FT_Library bibliothek = nullptr;
    std::array<FT_Face, 8> face{};
    // Faces go before the library, because FT_Done_FreeType frees the faces still open and a later
    // FT_Done_Face would touch freed memory.
    ~Faces() {
        for (FT_Face f : face)
            if (f) FT_Done_Face(f);
        if (bibliothek) FT_Done_FreeType(bibliothek);
    }
};

Schriftmetrik::Schriftmetrik(const std::string& ordner) : faces_(std::make_unique<Faces>()) {
    if (FT_Init_FreeType(&faces_->bibliothek) != 0) {
        faces_->bibliothek = nullptr;
        fehler_ = "FreeType nicht bereit";
        return;
    }
    for (std::size_t i = 0; i < kDateien.size(); ++i) {
        const std::string pfad = ordner + "/" + kDateien[i];
        if (FT_New_Face(faces_->bibliothek, pfad.c_str(), 0, &faces_->face[i]) != 0) {
            faces_->face[i] = nullptr;
            // Only the first missing file is named, but the loop goes on so that the other faces
            // stay usable.
            if (fehler_.empty()) fehler_ = "Schrift fehlt: " + pfad;
        }
    }
}

// Defined here because the unique_ptr can delete Faces only where that type is complete.
Schriftmetrik::~Schriftmetrik() = default;

bool Schriftmetrik::ok() const { return fehler_.empty(); }

double Schriftmetrik::breiteEm(const Font& font, std::string_view text) const {
    // The sum follows the order of kDateien: fixed pitch, bold and italic give 4 + 1 + 2 = 7, the
    // last file.
    const std::size_t i = (isFixedPitch(font.name) ? 4 : 0) + (font.bold ? 1 : 0) + (font.italic ? 2 : 0);
    FT_Face face = faces_->face[i];
    if (!face) return 0;
    double einheiten = 0;
    FT_UInt vorher = 0;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The page shows a control character as a blank.
        const FT_UInt glyphe = FT_Get_Char_Index(face, byte < 0x20 ? U' ' : cp1252ToUnicode(byte));
        FT_Fixed vorschub = 0;
        if (FT_Get_Advance(face, glyphe, FT_LOAD_NO_SCALE, &vorschub) == 0) einheiten += double(vorschub);
        // Glyph 0 stands for both the start of the text and a character the font lacks, so neither
        // is kerned with what follows.
        if (vorher && FT_HAS_KERNING(face)) {
            FT_Vector k{};
            if (FT_Get_Kerning(face, vorher, glyphe, FT_KERNING_UNSCALED, &k) == 0) einheiten += double(k.x);
        }
        vorher = glyphe;
    }
    // Advances and kerning were both taken unscaled, in font units: a sum of 3072 at 2048 units
    // per em is 1.5 em.
    return einheiten / double(face->units_per_EM);
}

std::vector<Beschriftung> beschriftungen(const Page& seite, double unitsPerMm, const Schriftmetrik& m) {
    std::vector<Beschriftung> out;
    for (const DrawCall& c : seite.calls) {
        if (c.kind != DrawCall::Kind::Text) continue;
        const double em = fontEm(c.font, unitsPerMm);
        const double grund = textBaseline(c, unitsPerMm);
        for (const TextPiece& p : textPieces(c, unitsPerMm)) {
            std::string sichtbar = p.text;
            for (char& ch : sichtbar)
                if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
            const std::size_t a = sichtbar.find_first_not_of(' ');
            if (a == std::string::npos) continue;
            const std::size_t e = sichtbar.find_last_not_of(' ') + 1;
            const double ganz = m.breiteEm(c.font, sichtbar) * em;
            // Blanks at either end count for the alignment: with p.x 100 and a full width of 40,
            // align 2 starts at 60 and align 3 at 80.
            const double start = c.align == 2 ? p.x - ganz : c.align == 3 ? p.x - ganz / 2 : p.x;
            Beschriftung b;
            b.text = sichtbar.substr(a, e - a);
            // Both edges are measured as prefixes from the same start, so leading blanks shift the
            // box without widening it.
            b.links = start + m.breiteEm(c.font, std::string_view(sichtbar).substr(0, a)) * em;
            b.rechts = start + m.breiteEm(c.font, std::string_view(sichtbar).substr(0, e)) * em;
            b.oben = grund - kOberkante * em;
            b.unten = grund + kUnterkante * em;
            out.push_back(std::move(b));
        }
    }
    return out;
}

std::vector<std::string> beschriftungsFehler(const Page& seite, double unitsPerMm, double rahmenLinks,
                                             double papierBreite, const Schriftmetrik& m) {
    const std::vector<Beschriftung> alle = beschriftungen(seite, unitsPerMm, m);
    std::vector<std::string> fehler;
    auto name = [](const Beschriftung& b) { return "\"" + b.text + "\""; };
    for (std::size_t i = 0; i < alle.size(); ++i) {
        const Beschriftung& a = alle[i];
        if (a.links < rahmenLinks - kToleranz)
            fehler.push_back(name(a) + " reicht " + zahl(rahmenLinks - a.links) + " links über den Rahmen");
        if (a.rechts > papierBreite + kToleranz)
            fehler.push_back(name(a) + " reicht " + zahl(a.rechts - papierBreite) + " über das Papier");
        for (std::size_t j = i + 1; j < alle.size(); ++j) {
            const Beschriftung& b = alle[j];
            // Bands that merely touch share no height and are passed over.
            if (std::min(a.unten, b.unten) <= std::max(a.oben, b.oben)) continue;
            // Negative when the boxes lie apart; 10 to 60 against 55 to 90 gives 5.
            const double ueber = std::min(a.rechts, b.rechts) - std::max(a.links, b.links);
            if (ueber > kToleranz) fehler.push_back(name(a) + " und " + name(b) + " überlappen um " + zahl(ueber));
        }
    }
    return fehler;
}

}  // namespace bau::galerie
