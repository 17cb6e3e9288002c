// The copier of global variables between projects.

#include "calc/ka_cls.h"

#include "base/strings.h"
#include "base/variant.h"
#include "core/apartment.h"
#include "records/field_access.h"

#include <algorithm>

namespace bau {

namespace {

// Carries the global variables that copied calculation lines refer to from one project's table
// into another's. Both tables are read into the object first, the references in the shared copied
// lines are then gathered as names, and the last step appends the source rows whose names the
// target lacks and writes the target back. Channels, chain head and both tables stay in the object
// between the calls, so each step works on what the one before left.
PerApartment<std::vector<K7Zeile>> g_kopierteZeilen;

constexpr int32_t kSatz = 4;
constexpr int16_t kSatzLaenge = 384;
constexpr int16_t kKopiertStart = 305;  // Integer -1: rows were copied into the project
constexpr int16_t kKopiertBreite = 2;
constexpr std::string_view kZeilenarten = "LMGAR#";

// A row's name: the text before its first "=", trimmed, in upper case.
std::string zeilenName(const GlobVarZeile& z) {
    // Without a "=" the search gives npos and the whole text is the name: "&a = 3" and "&A" both
    // give "&A".
    const std::string_view text = z.text.view();
    return UCase(Trim(text.substr(0, text.find('='))));
}

}  // namespace

std::vector<K7Zeile>& KopierteK7Zeilen() { return g_kopierteZeilen.get(); }

void KACls::GlobVarTabsRead(const Kanal& QLVKan, const Kanal& QK7Kan, int32_t& QK7Ind, const Kanal& ZLVKan,
                            const Kanal& ZK7Kan, int32_t& ZK7Ind) {
    ZLVKan_ = ZLVKan;
    ZK7Kan_ = ZK7Kan;
    ZK7Ind_ = &ZK7Ind;
    GlobVarLesen(QLVKan, QK7Kan, QK7Ind, quelle_);
    // The target is read last, so the block list is the target's.
    GlobVarLesen(ZLVKan, ZK7Kan, ZK7Ind, ziel_);
    // Counted before the resize below pads the table with blank rows: the count marks where the
    // next row goes, the padding gives it a slot.
    zielAnzahl_ = static_cast<int16_t>(ziel_.size());
    ziel_.resize(std::size_t(kMaxGlobVarZeilen));
}

void KACls::LookForGlobK7VarsInAnsatz(int16_t AnzK7Rows) {
    if (quelle_.empty()) return;
    const std::vector<K7Zeile>& zeilen = KopierteK7Zeilen();
    // A negative count would turn huge as a size_t, hence the lower bound of 0; a count beyond the
    // table stops at its end.
    for (std::size_t i = 1; i <= std::size_t(std::max<int16_t>(AnzK7Rows, 0)) && i < zeilen.size(); ++i) {
        const std::string_view ans = zeilen[i].Ans.view();
        if (ans.find('&') == std::string_view::npos) continue;
        if (kZeilenarten.find(zeilen[i].BNr.view()[0]) == std::string_view::npos) continue;
        std::vector<std::string> gefunden;
        GlobVarVerweiseListen(std::string(ans), gefunden);
        for (const std::string& name : gefunden)
            if (!name.empty() && std::find(namen_.begin(), namen_.end(), name) == namen_.end())
                namen_.push_back(name);
    }
}

void KACls::CopyVarRowIfDefined(std::size_t zielZeile, std::size_t quellZeile) {
    if (quelle_[quellZeile].text.view().find('=') != std::string_view::npos) ziel_[zielZeile] = quelle_[quellZeile];
}

void KACls::UpdateGlobZielTabelle() {
    if (quelle_.empty() || namen_.empty() || ZK7Ind_ == nullptr) return;
    for (const std::string& name : namen_) {
        const std::string gesucht = UCase(Trim(name));
        const auto q = std::find_if(quelle_.begin(), quelle_.end(),
                                    [&](const GlobVarZeile& z) { return zeilenName(z) == gesucht; });
        if (q == quelle_.end()) continue;
        // Taken afresh for each name, so rows added by this loop count as present: names are
        // gathered case-sensitively, yet "&a" and "&A" together add one row.
        const auto ende = ziel_.begin() + zielAnzahl_;
        if (std::any_of(ziel_.begin(), ende, [&](const GlobVarZeile& z) { return zeilenName(z) == gesucht; }))
            continue;
        if (zielAnzahl_ >= kMaxGlobVarZeilen) continue;  // a full target takes no more, without a message
        ++zielAnzahl_;
        CopyVarRowIfDefined(std::size_t(zielAnzahl_ - 1), std::size_t(q - quelle_.begin()));
    }
    DB_WriteByte(ZLVKan_, kSatz, kSatzLaenge, kKopiertStart, kKopiertBreite, Variant(int16_t(-1)));
    // Trimmed on a copy: blank rows at the end are not stored, while `ziel_` keeps its full size.
    std::vector<GlobVarZeile> zeilen = ziel_;
    while (!zeilen.empty() && Trim(zeilen.back().text.view()).empty()) zeilen.pop_back();
    GlobVarSchreiben(ZLVKan_, ZK7Kan_, *ZK7Ind_, zeilen);
}

}  // namespace bau
