#pragma once
// The gallery's look at a page as a reader sees it: every caption measured
// with the metrics of the font a viewer sets it in (the metric twins of the
// named fonts, Liberation Sans and Liberation Mono, read with FreeType), and
// every caption that runs into its neighbour on the same line, off the
// paper or left of the page frame is reported.
//
// A caption's extent is its inked part: blanks at its ends move it (a
// right-aligned text with trailing blanks ends before its anchor) but take
// no room of their own.

#include "platform/printer/surface.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bau::galerie {

class Schriftmetrik {
public:
    // Opens the faces from `ordner` (the Liberation 2 fonts' folder);
    // ok() is false when one is missing.
    explicit Schriftmetrik(const std::string& ordner = "/usr/share/fonts/truetype/liberation2");
    ~Schriftmetrik();
    Schriftmetrik(const Schriftmetrik&) = delete;
    Schriftmetrik& operator=(const Schriftmetrik&) = delete;

    bool ok() const;
    const std::string& fehler() const { return fehler_; }
    // Advance width of a Windows-1252 text in em of the font.
    double breiteEm(const Font& font, std::string_view text) const;

private:
    struct Faces;
    std::unique_ptr<Faces> faces_;
    std::string fehler_;
};

// What a page shows of one text piece: its inked extent in page units and
// the band of its line.
struct Beschriftung {
    std::string text;  // Windows-1252
    double links = 0, rechts = 0, oben = 0, unten = 0;
};

std::vector<Beschriftung> beschriftungen(const Page& seite, double unitsPerMm, const Schriftmetrik& m);

// One finding per caption that reaches into the next on its line, left of
// `rahmenLinks`, or off the paper (0 to `papierBreite`); a text of the
// finding names the captions (Windows-1252) and the units by which they overlap.
std::vector<std::string> beschriftungsFehler(const Page& seite, double unitsPerMm, double rahmenLinks,
                                             double papierBreite, const Schriftmetrik& m);

}  // namespace bau::galerie
