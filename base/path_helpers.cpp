/*
 * Takes paths apart and joins them purely as text. Most functions rest on two search helpers that
 * return 1-based positions with 0 for "not found", so a position can be tested as a condition and
 * also used as the offset just behind the character found. Lengths and positions count bytes.
 */
#include "base/path_helpers.h"

#include "base/project_basics.h"

#include <algorithm>

namespace bau {

namespace {

// 1-based position of the rightmost c, 0 when there is none.
std::size_t lastPos(const std::string& s, char c) {
    std::size_t p = s.rfind(c);
    return p == std::string::npos ? 0 : p + 1;
}

std::size_t firstPos(const std::string& s, char c) {
    std::size_t p = s.find(c);
    return p == std::string::npos ? 0 : p + 1;
}

}  // namespace

void D_PfadZerlegen(const std::string& pfad, std::string& ordner, std::string& dateiName,
                    std::string& extension, std::string& laufwerk, std::string* basisName) {
    // Cleared first, so a part the path lacks comes back empty. The path must not be the same
    // string as one of the outputs, or it would be emptied before it is read.
    ordner.clear();
    dateiName.clear();
    extension.clear();
    laufwerk.clear();

    // A separator at position 1 or 2 is a root or a share prefix, not a folder.
    std::size_t b = lastPos(pfad, kPathSeparator);
    // For "/p/a.b.c" b is 3: folder "/p/", file name "a.b.c", first "." at 2, so base name "a";
    // the extension below becomes "c".
    if (b > 2) {
        ordner = pfad.substr(0, b);
        dateiName = pfad.substr(b);
        std::size_t punkt = firstPos(dateiName, '.');
        if (punkt >= 2 && basisName) *basisName = dateiName.substr(0, punkt - 1);
    }

    // Taken from the whole path: a "." in a folder name counts too.
    std::size_t e = lastPos(pfad, '.');
    if (e > 0) extension = pfad.substr(e);

    std::size_t c = firstPos(pfad, ':');
    if (c > 1) laufwerk = pfad.substr(0, c - 1);
}

std::string D_PfadKuerzen(const std::string& pfad) {
    if (pfad.size() <= 50) return pfad;
    std::string ordner, dateiName, extension, laufwerk;
    D_PfadZerlegen(pfad, ordner, dateiName, extension, laufwerk);
    // Capped at 50 so that the unsigned 50 - n cannot wrap. A 40-character folder with a
    // 20-character name keeps 30 folder characters: 30 + 5 + 1 + 20 = 56.
    std::size_t n = std::min<std::size_t>(dateiName.size(), 50);
    return ordner.substr(0, 50 - n) + "....." + kPathSeparator + dateiName;
}

std::string D_PfadVerbinden(const std::string& ordner, const std::string& name, char trenner) {
    if (!ordner.empty() && ordner.back() == trenner) return ordner + name;
    return ordner + trenner + name;
}

std::string D_Extension(const std::string& pfad) {
    std::size_t p = lastPos(pfad, '.');
    // In "/a.b/c" the last "." is at 3 and the last separator at 5, so the "." belongs to a folder
    // and there is no extension.
    if (p < 2 || lastPos(pfad, kPathSeparator) >= p) return "";
    return pfad.substr(p - 1);
}

std::string D_OhneExtension(const std::string& pfad) {
    return pfad.substr(0, pfad.size() - D_Extension(pfad).size());
}

std::string D_DateiName(const std::string& pfad) {
    // The two cases differ on purpose of the rule in the header: "/p/a.txt" gives "a.txt", while a
    // bare "a.txt" gives "a".
    if (std::size_t b = lastPos(pfad, kPathSeparator)) return pfad.substr(b);
    if (std::size_t p = lastPos(pfad, '.')) return pfad.substr(0, p - 1);
    return pfad;
}

std::optional<std::string> D_ProjektDokumentOrdner() {
    const std::string& prj = projektBasis().AktPrjPfad;
    if (prj.empty()) return std::nullopt;
    return prj + ".qvdocs";
}

}  // namespace bau
