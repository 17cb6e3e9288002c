// The home folder comes from outside (BAUSERVER_HOME, else the login
// home). One Windows-1252 cannot spell, or with "?" or "*" (which the file
// layer refuses in every name), is refused at the first object the client
// creates: nothing lands in the current directory or in the folder of the
// home's "?" form, and no folder or hive is made. A home it spells
// starts as ever. Each case runs in a child of its own: the current
// directory and a relative home are the process's.

#include "base/error_object.h"
#include "base/qv4.h"
#include "core/automation_error.h"
#include "project/prj.h"
#include "tests/errorlog/errorlog_fixture.h"
#include "tests/support/told_to_log.h"

#include <filesystem>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

bool leer(const stdfs::path& ordner) { return stdfs::is_empty(ordner); }

class HomeSpelling : public ServerFolderTest {};

TEST_F(HomeSpelling, AHomeWindows1252CannotSpellIsRefusedAtTheFirstObject) {
    struct Fall {
        const char* was;
        const char* heim;          // below the case's folder; UTF-8 unless said
        bool anmeldung;            // the login home, BAUSERVER_HOME unset
        const char* zeichen;       // how the refusal names the character; nullptr: started
        const char* fragezeichen;  // the home's "?" form
        const char* ungemacht;     // the folder a refusal leaves unmade
        const char* soWeit;        // the home as far as the refusal names it, below the case's folder
    };
    const Fall faelle[] = {
        {"l with stroke", "d\xC5\x82/home", false, "U+0142", "d?/home", "d\xC5\x82", "d"},
        {"a byte that starts no UTF-8 character", "d\xE4/home", false, "0xE4", "d?/home", "d\xE4", "d"},
        {"in the login home", "\xC5\x82ukasz", true, "U+0142", "?ukasz/.config/bauserver",
         "\xC5\x82ukasz/.config", ""},
        // Spelled, but a name the file layer refuses: named whole.
        {"an asterisk", "ho*me", false, "\"*\"", "ho?me", "ho*me", "ho*me"},
        {"a question mark", "da?/home", false, "\"?\"", "daX/home", "da?", "da?/home"},
        // Windows-1252 has both, the euro sign among its codes 0x80-0x9F.
        {"a umlaut", "d\xC3\xA4/home", false, nullptr, "d?/home", "", ""},
        {"the euro sign", "d\xE2\x82\xAC/home", false, nullptr, "d?/home", "", ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        TempDir t;
        const stdfs::path arbeit = t.path() / "arbeit", fragezeichen = t.path() / f.fragezeichen;
        stdfs::create_directories(arbeit);
        stdfs::create_directories(fragezeichen);
        stdfs::remove(logPath());
        const std::string heim = t.path().string() + "/" + f.heim;
        if (f.anmeldung) stdfs::create_directories(heim);  // a login home is there
        const std::string gesagt = toldByChild([&](std::string& gesagt) {
            if (::chdir(arbeit.c_str()) != 0) return 2;
            if (f.anmeldung) {
                unsetenv("BAUSERVER_HOME");
                setenv("HOME", heim.c_str(), 1);
            } else {
                setenv("BAUSERVER_HOME", heim.c_str(), 1);
            }
            auto fehler = Fehler::create();
            std::string gemeldet;
            fehler->subscribe([&](Long& nr, std::string& modul, std::string&) {
                gemeldet += " " + std::to_string(nr) + " " + modul;
            });
            try {
                PRJ prj;
                QV4 qv4;
                std::string name = qv4.PrjPf() + "P";
                gesagt = "offen " + prj.DBOpen(name).toString();
            } catch (const AutomationError& e) {
                gesagt = "verweigert " + std::to_string(e.number()) + " " + e.source() + ": " + e.description();
            }
            gesagt += " | gemeldet:" + gemeldet;
            return 0;
        });
        EXPECT_TRUE(leer(arbeit)) << gesagt;
        EXPECT_TRUE(leer(fragezeichen)) << gesagt;
        if (!f.zeichen) {
            // As ever: a new project without master data yet (53), and nothing else.
            EXPECT_EQ(gesagt, "offen -1 | gemeldet: 53 BMDateienOeffnen");
            EXPECT_TRUE(stdfs::is_regular_file(heim + "/Projekte/P.PLV"));
            continue;
        }
        const std::string nennt = f.anmeldung ? "BAUSERVER_HOME ist nicht gesetzt" : "BAUSERVER_HOME nennt";
        const std::string soWeit = "\"" + t.path().string() + "/" + f.soWeit + "\"";
        EXPECT_TRUE(gesagt.starts_with("verweigert 64 G_Init: ")) << gesagt;
        for (const std::string& teil : {nennt, soWeit, std::string(f.zeichen), std::string("gemeldet: 64 G_Init")})
            EXPECT_NE(gesagt.find(teil), std::string::npos) << teil << " in " << gesagt;
        // No folder made, so no hive either.
        EXPECT_FALSE(stdfs::exists(t.path() / f.ungemacht)) << gesagt;
        // The log beside the server's file says what the client was told.
        const std::vector<std::string> log = toldToLog(logPath(), "G_Init");
        const std::string kopf = "Fehler: 64; Modul: G_Init; Beschreibung: ";
        ASSERT_EQ(log.size(), 1u) << gesagt;
        EXPECT_TRUE(log[0].starts_with(kopf)) << log[0];
        EXPECT_NE(gesagt.find("G_Init: " + log[0].substr(kopf.size()) + " | "), std::string::npos) << log[0];
    }
}

// A relative home in a process started in a folder already removed names
// no folder: refused at the first object (76), naming it, and nothing is
// made anywhere, "/" least of all.
TEST_F(HomeSpelling, ARelativeHomeWithoutACurrentFolderIsRefusedAtTheFirstObject) {
    TempDir t;
    const stdfs::path weg = t.path() / "weg";
    const std::string heim = "heim-" + std::to_string(::getpid());
    stdfs::remove(logPath());
    const std::string gesagt = toldByChild([&](std::string& gesagt) {
        stdfs::create_directories(weg);
        if (::chdir(weg.c_str()) != 0 || ::rmdir(weg.c_str()) != 0) return 2;
        setenv("BAUSERVER_HOME", heim.c_str(), 1);
        try {
            QV4 qv4;
            gesagt = "gestartet " + qv4.PrjPf();
        } catch (const AutomationError& e) {
            gesagt = "verweigert " + std::to_string(e.number()) + " " + e.source() + ": " + e.description();
        }
        return 0;
    });
    EXPECT_TRUE(gesagt.starts_with("verweigert 76 G_Init: BAUSERVER_HOME nennt den relativen Pfad \"" + heim + "\""))
        << gesagt;
    EXPECT_FALSE(stdfs::exists("/" + heim)) << gesagt;
    EXPECT_TRUE(leer(t.path())) << gesagt;
    const std::vector<std::string> log = toldToLog(logPath(), "G_Init");
    ASSERT_EQ(log.size(), 1u) << gesagt;
    EXPECT_TRUE(log[0].starts_with("Fehler: 76; Modul: G_Init; ")) << log[0];
}

}  // namespace
}  // namespace bau::test
