/*
 * Stores controlling entries without using the classes under test and reads them back the same
 * way, so that tests can compare whole entries byte for byte. `eintragBytes` turns an `Eintrag`
 * into its stored image; `ketteSchreiben` does this for a list and hands the images to
 * `ketteSchreibenRoh`, which writes the chain and then its head. `kette` goes back through the
 * same channels of `projektZustand()`, so a project has to be open for both directions.
 */
#pragma once
// An open project with controlling chains written directly into ".PK7":
// entries of 117 bytes built field by field, and the stored chains read
// back as they are.

#include "calc/controlling_chains.h"
#include "layouts/controlling_layout.h"
#include "records/field_access.h"
#include "tests/run/run_fixture.h"

#include <string>
#include <vector>

namespace bau::test {

namespace CE = layout::COEintrag;

// One entry: the fields the server reads; the carried bytes are a pattern
// of their own so that a write that loses them shows.
struct Eintrag {
    // The defaults let a test name only the leading fields: {20, "Polier"} has zero amounts and
    // blank assignment and account.
    Eintrag(int16_t n, std::string b, double s = 0, double i = 0, std::string z = "", std::string k = "")
        : nr(n), bez(std::move(b)), soll(s), ist(i), zuordnung(std::move(z)), konto(std::move(k)) {}
    int16_t nr = 0;
    std::string bez;
    double soll = 0;
    double ist = 0;
    std::string zuordnung;  // positions 47 to 49
    std::string konto;
};

// Positions count from 1, hence the `p - 1`. The pattern depends on the position, for example 'd'
// at 3 and 'b' at 53, so shifted bytes show as well as lost ones. The fields are set after it.
inline std::string eintragBytes(const Eintrag& e) {
    std::string b(117, ' ');
    for (int p : {3, 4, 5, 6, 53, 60, 77, 90, 101, 104, 112, 117}) b[std::size_t(p - 1)] = char('a' + p % 26);
    Record r(std::move(b));
    r.setInt16(CE::nummer.pos, e.nr);
    r.setText(CE::bezeichnung, e.bez);
    r.setText(CE::gruppenzuordnung, e.zuordnung);
    r.setText(CE::kontonummer, e.konto);
    r.setDbl(CE::soll.pos, e.soll);
    r.setDbl(CE::ist.pos, e.ist);
    return r.bytes();
}

class ControllingTest : public RunTest {
protected:
    // `d` and `b` are used from index 1, so both are longer than the list. A failing ASSERT
    // returns from this helper only, and the calling test goes on.
    void ketteSchreibenRoh(controlling::KettenArt art, const std::vector<std::string>& eintraege) {
        ProjektZustand& p = projektZustand();
        std::vector<std::string> d(eintraege.size() + 1);
        std::vector<int32_t> b(eintraege.size() + 2, 0);
        for (std::size_t i = 0; i < eintraege.size(); ++i) d[i + 1] = eintraege[i];
        int16_t n = int16_t(eintraege.size());
        std::string pfad = AktPrjPfad() + ".PK7";
        ASSERT_EQ(DB_Folgedaten(folgemodus::kSchreiben, pfad, 117, std::string(1, art.art), "", p.PK7Kan, p.PK7Ind,
                                d, b, n),
                  ChainResult::Complete);
        // The head goes into record 4 of the project file, at the position belonging to the kind
        // of chain. It has to follow the chain write, after which `b[1]` is read.
        ASSERT_TRUE(DB_WriteByte(p.PLVKan, 4, 384, art.kopf, 4, Variant(int32_t(b[1]))));
    }
    void ketteSchreiben(controlling::KettenArt art, const std::vector<Eintrag>& eintraege) {
        std::vector<std::string> roh;
        for (const Eintrag& e : eintraege) roh.push_back(eintragBytes(e));
        ketteSchreibenRoh(art, roh);
    }
    // The stored chain as it is now.
    std::vector<std::string> kette(controlling::KettenArt art) {
        // Failures are EXPECTs because ASSERT cannot be used in a function that returns a value.
        // Element 0 of `daten` is not an entry, so the copy starts at 1.
        ProjektZustand& p = projektZustand();
        controlling::Kette k;
        EXPECT_TRUE(controlling::ketteLesen(p.PLVKan, p.PK7Kan, p.PK7Ind, art, k).ok());
        EXPECT_EQ(k.gelesen, ChainResult::Complete);
        return std::vector<std::string>(k.daten.begin() + 1, k.daten.begin() + 1 + k.n);
    }
    static int16_t nr(const std::string& e) { return Record(e).int16(CE::nummer.pos); }
    static double soll(const std::string& e) { return Record(e).dbl(CE::soll.pos); }
    static double ist(const std::string& e) { return Record(e).dbl(CE::ist.pos); }
    // Cuts only the blanks that pad the field on the right; a leading blank stays visible to the
    // test.
    static std::string bez(const std::string& e) { return RTrim(Record(e).text(CE::bezeichnung)); }
    std::vector<int16_t> nummern(controlling::KettenArt art) {
        std::vector<int16_t> out;
        for (const std::string& e : kette(art)) out.push_back(nr(e));
        return out;
    }
    bool gemeldet(Long nummer, const std::string& quelle) const { return reported(nummer, quelle); }
};

}  // namespace bau::test
