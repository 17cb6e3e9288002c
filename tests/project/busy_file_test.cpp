// Another user holds a file of a project that has a password for longer
// than a wait lasts: the open asks once through the input/output error
// dialog, and Abbrechen there ends it with nothing opened. Held at the
// bill, the password cannot be read and the open is refused as for a
// wrong one: the project never opens without the password's prompt, also
// when the hold ends right after the answer.

#include "core/apartment.h"
#include "project/password.h"
#include "tests/project/project_fixture.h"
#include "tests/support/forked.h"
#include "tests/support/hold_wait.h"

#include <chrono>
#include <thread>

namespace bau::test {
namespace {

std::string lesen(const std::filesystem::path& datei) {
    std::ifstream in(datei);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BusyProjectFile : public ProjectTest {
protected:
    std::filesystem::path marke(const std::string& name) const { return dir_.path() / name; }

    // Another user's whole-file lock of a file, as an insert holds it while
    // records move, kept until the opener lets it go; the file is then closed.
    int halten(const std::string& basis, const std::string& endung) const {
        Apartment::reset();
        std::string name = basis + endung;
        Kanal kanal;
        int32_t anz = 0;
        bool offen = false;
        DB_Open(name, access::kRecordsShared, kanal, anz, offen);
        if (kanal.nr < 1) return 1;
        if (!lockRange(kanal).ok()) return 2;
        markieren(marke("gehalten"));
        const bool freigegeben = warten(marke("freigeben"));
        if (!unlockRange(kanal).ok()) return 3;
        DB_Close(kanal, offen);
        markieren(marke("frei"));
        return freigegeben ? 0 : 4;
    }

    // Abbrechen at the dialog; with `holdEnds` the other user lets the file
    // go while the question stands.
    std::vector<FormAction> abbrechen(bool holdEnds) const {
        std::vector<FormAction> antwort;
        if (holdEnds)
            antwort.push_back(FormAction::call(
                [this](FormModel&) {
                    markieren(marke("freigeben"));
                    (void)warten(marke("frei"));
                },
                "the other user lets the file go"));
        antwort.push_back(FormAction::press("Cmd1", 0));
        return antwort;
    }

    // The dialogs shown, the result, the channels left open and the
    // numbers reported, as one line.
    std::string beobachtet(const Variant& ergebnis) const {
        std::string zeile;
        for (const ShownDialog& d : dialogs_->forms()) zeile += d.formName + " ";
        zeile += ergebnis.isEmpty() ? "| leer |" : "| " + ergebnis.toString() + " |";
        zeile += " offen " + std::to_string(openChannels()) + " |";
        for (const Meldung& m : meldungen_) zeile += " " + std::to_string(m.nr);
        return zeile;
    }
};

TEST_F(BusyProjectFile, AbbrechenEndsTheOpenAndNeverSkipsThePassword) {
    const std::string basis = neuesProjektOeffnen("P");
    dialogs_->form({FormAction::setText("SE1", "abc"), FormAction::press("Cmd1", 0)});
    std::string neu = "abc";
    ASSERT_TRUE(DateiPasswortPruefen(2, basis, neu, 1));
    prj_->DBClose();

    struct Fall {
        const char* endung;        // the file held
        bool endetNachDerAntwort;  // the hold ends between the answer and the next step
        const char* erwartet;      // one question, answered Abbrechen, and what the open then did
    };
    const Fall faelle[] = {
        // The password cannot be read: refused as a password not given.
        {".PLV", false, "Error01Frm | leer | offen 0 | 99001"},
        {".PLV", true, "Error01Frm | leer | offen 0 | 99001"},
        // After the prompt: the file reported, no second question at the
        // next file, no project without it.
        {".PK7", false, "frmPWDAbrfage Error01Frm | leer | offen 0 | 75"},
        {".BMM", false, "frmPWDAbrfage Error01Frm | leer | offen 0 | 75"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(std::string(fall.endung) + (fall.endetNachDerAntwort ? ", the hold ends at the answer" : ""));
        for (const char* m : {"gehalten", "freigeben", "frei", "beobachtet"}) std::filesystem::remove(marke(m));
        const std::vector<int> codes = runForked(2, [&](int wer) {
            if (wer == 0) return halten(basis, fall.endung);
            if (!warten(marke("gehalten"))) return 5;
            const ShortHoldWait kurz;
            dialogs_->clear();
            meldungen_.clear();
            // The password is asked before the other files are opened.
            if (std::string(fall.endung) != ".PLV")
                dialogs_->form({FormAction::setText("SE1", "abc"), FormAction::press("Cmd1", 0)});
            dialogs_->form(abbrechen(fall.endetNachDerAntwort));
            std::string name = basis;
            const Variant ergebnis = prj_->DBOpen(name);
            std::ofstream(marke("beobachtet")) << beobachtet(ergebnis);
            markieren(marke("freigeben"));
            return 0;
        });
        ASSERT_EQ(codes, (std::vector<int>{0, 0}));
        EXPECT_EQ(lesen(marke("beobachtet")), fall.erwartet);
    }
}

// The master data's files, opened with the project: a hold past the bound
// is asked once, and Abbrechen ends the open as at the project's own files,
// with the file given up named, not another the open passed over.
TEST_F(BusyProjectFile, AbbrechenAtAMasterFileEndsTheOpen) {
    const std::string projekt = neuesProjektOeffnen("P");
    prj_->DBClose();
    const std::string stamm = stamm_.folder();
    // The master price list in a currency of its own: one not read must not
    // be repaired to the project's.
    std::fstream(stamm_.path() / ".BML", std::ios::binary | std::ios::in | std::ios::out).seekp(70) << "EUR ";

    struct Fall {
        const char* endung;        // the master file held
        bool endetNachDerAntwort;  // the hold ends between the answer and the next step
        const char* ohneOrdner;    // a file of the project with a folder in its place ("" none)
        const char* erwartet;      // the questions and what the open then did
    };
    const Fall faelle[] = {
        // Read first for the price list's currency, then opened with the
        // set. A hold that ends while the user answers leaves the list, never
        // read, as it was.
        {".BML", false, "", "Error01Frm | leer | offen 0 | 75"},
        {".BML", true, "", "Error01Frm | leer | offen 0 | 75"},
        {".BMG", false, "", "Error01Frm | leer | offen 0 | 75"},
        {".BMF", false, "", "Error01Frm | leer | offen 0 | 75"},
        // The project's own store cannot be opened (it is passed over, as
        // always): the master store given up after it is the one named.
        {".BMF", false, ".BMF", "Error01Frm Error01Frm | leer | offen 0 | 75"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(std::string(fall.endung) + (fall.endetNachDerAntwort ? ", the hold ends at the answer" : "") +
                     (*fall.ohneOrdner ? ", a folder for the project's" : ""));
        const std::string vorher = lesen(stamm_.path() / fall.endung);
        for (const char* m : {"gehalten", "freigeben", "frei", "beobachtet", "gemeldet"})
            std::filesystem::remove(marke(m));
        if (*fall.ohneOrdner) {
            std::filesystem::remove(pfad("P") + fall.ohneOrdner);
            std::filesystem::create_directory(pfad("P") + fall.ohneOrdner);
        }
        const std::vector<int> codes = runForked(2, [&](int wer) {
            if (wer == 0) return halten(stamm, fall.endung);
            if (!warten(marke("gehalten"))) return 5;
            const ShortHoldWait kurz;
            dialogs_->clear();
            meldungen_.clear();
            dialogs_->form(abbrechen(fall.endetNachDerAntwort));
            std::string name = projekt;
            const Variant ergebnis = prj_->DBOpen(name);
            std::ofstream(marke("beobachtet")) << beobachtet(ergebnis);
            std::ofstream(marke("gemeldet")) << (meldungen_.empty() ? "" : meldungen_.back().text);
            markieren(marke("freigeben"));
            return 0;
        });
        if (*fall.ohneOrdner) std::filesystem::remove(pfad("P") + fall.ohneOrdner);
        ASSERT_EQ(codes, (std::vector<int>{0, 0}));
        EXPECT_EQ(lesen(marke("beobachtet")), fall.erwartet);
        EXPECT_NE(lesen(marke("gemeldet")).find(stamm + fall.endung), std::string::npos) << lesen(marke("gemeldet"));
        // Given up, the master file is never written.
        EXPECT_EQ(lesen(stamm_.path() / fall.endung), vorher);
    }
}

}  // namespace
}  // namespace bau::test
