// Two programs of one user print lists on one project at the same moment:
// each printed list holds exactly its own lines; and a list that a dead
// program left in the temp folder goes with the next list started there,
// and with it the note of a sort it died in.

#include "tests/keyed/dies_at_write.h"
#include "tests/print/print_list_fixture.h"
#include "tests/support/forked.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>
#include <utility>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bau {
namespace {

using test::ListenAufruf;
using test::PrintListTest;

// The ordinary lines the document printed, in order.
std::vector<std::string> gedruckteZeilen(const Paginor_4& p) {
    std::vector<std::string> out;
    for (const Page& page : p.surface().pages())
        for (const DrawCall& c : page.calls)
            if (c.kind == DrawCall::Kind::Text && c.font.size == 9) out.push_back(c.text);
    return out;
}

class PrintListProcesses : public PrintListTest {
protected:
    void SetUp() override {
        PrintListTest::SetUp();
        projektBasis().AktPrjPfad = "/srv/bau/ANGEBOT";
        projektBasis().PrjDateiName = "ANGEBOT";
    }

    // What went wrong in one program's lists, written where the test reads it.
    struct Fehler {
        int fremde = 0, verloren = 0, leer = 0, gemeldet = 0, listen = 0;
    };
    std::string bericht(int wer) const { return tmp_.folder() + "bericht" + std::to_string(wer); }
};

// Both start, add and print their lists, a few lines each, for a while; the
// lines carry the program and the list they belong to.
TEST_F(PrintListProcesses, EachProgramPrintsExactlyItsOwnLines) {
    const auto bis = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    const std::vector<int> enden = test::runForked(2, [&](int wer) {
        Fehler f;
        for (int runde = 0; std::chrono::steady_clock::now() < bis; ++runde) {
            ++f.listen;
            std::vector<std::string> eigene;
            try {
                liste(1);
                for (int i = 0; i < 2 + runde % 5; ++i) {
                    eigene.push_back("P" + std::to_string(wer) + " L" + std::to_string(runde) + " Z" + std::to_string(i));
                    zeile("K70201", eigene.back());
                }
                ListenAufruf a;
                a.wert = Variant("Liste");
                a.sortieren = Variant(true);
                liste(3, a);
            } catch (const AutomationError& e) {
                if (f.gemeldet++ == 0) std::fprintf(stderr, "program %d: %s\n", wer, e.what());
                continue;
            }
            const auto gemacht = createdPaginors();
            const std::vector<std::string> gedruckt =
                gemacht.empty() ? std::vector<std::string>{} : gedruckteZeilen(*gemacht.back());
            if (gedruckt.empty()) ++f.leer;
            for (const std::string& z : gedruckt)
                if (std::find(eigene.begin(), eigene.end(), z) == eigene.end()) {
                    ++f.fremde;
                    break;
                }
            for (const std::string& z : eigene)
                if (std::find(gedruckt.begin(), gedruckt.end(), z) == gedruckt.end()) {
                    ++f.verloren;
                    break;
                }
        }
        std::ofstream(bericht(wer)) << f.listen << ' ' << f.fremde << ' ' << f.verloren << ' ' << f.leer << ' '
                                    << f.gemeldet;
        return f.fremde + f.verloren + f.leer + f.gemeldet == 0 ? 0 : 1;
    });
    for (int wer = 0; wer < 2; ++wer) {
        Fehler f;
        std::ifstream(bericht(wer)) >> f.listen >> f.fremde >> f.verloren >> f.leer >> f.gemeldet;
        EXPECT_GT(f.listen, 10) << "program " << wer;
        EXPECT_EQ(f.fremde, 0) << "program " << wer << ": lists with another's lines, of " << f.listen;
        EXPECT_EQ(f.verloren, 0) << "program " << wer << ": lists missing own lines, of " << f.listen;
        EXPECT_EQ(f.leer, 0) << "program " << wer << ": empty prints, of " << f.listen;
        EXPECT_EQ(f.gemeldet, 0) << "program " << wer << ": errors raised, of " << f.listen;
    }
    EXPECT_EQ(enden, (std::vector<int>{0, 0}));
    EXPECT_EQ(listFiles(), std::vector<std::string>{});
}

// A program that ends in the middle of its list leaves the file; the next
// list started in the folder removes it, while a list another program still
// holds stays and prints.
TEST_F(PrintListProcesses, ADeadProgramsListGoesALiveOnesStays) {
    EXPECT_EQ(test::runForked([&] {
                  liste(1);
                  zeile("K70201", "nie gedruckt");
                  return 0;  // ends without printing: its files close with it
              }),
              0);
    ASSERT_EQ(listFiles().size(), 1u);

    int bereit[2], weiter[2];
    ASSERT_EQ(::pipe(bereit), 0);
    ASSERT_EQ(::pipe(weiter), 0);
    const pid_t andere = ::fork();
    ASSERT_GE(andere, 0);
    if (andere == 0) {
        ::close(bereit[0]);
        ::close(weiter[1]);
        int code = 1;
        try {
            liste(1);
            zeile("K70201", "lebt");
            (void)!::write(bereit[1], "b", 1);
            char c;
            (void)!::read(weiter[0], &c, 1);  // until the test goes on, or ends
            auto druck = drucken();
            if (druck && gedruckteZeilen(*druck) == std::vector<std::string>{"lebt"}) code = 0;
        } catch (...) {
        }
        ::_exit(code);
    }
    ::close(bereit[1]);
    ::close(weiter[0]);
    // Whatever happens below, the other program is let go and waited for.
    struct Warten {
        pid_t pid;
        int fd;
        int status = -1;
        int ende() {
            if (fd >= 0) ::close(std::exchange(fd, -1));
            const auto bis = std::chrono::steady_clock::now() + test::kForkedLimit;
            while (status == -1) {
                int s = 0;
                if (::waitpid(pid, &s, WNOHANG) == pid) status = WIFEXITED(s) ? WEXITSTATUS(s) : 255;
                else if (std::chrono::steady_clock::now() > bis) ::kill(pid, SIGKILL);
                else std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return status;
        }
        ~Warten() { ende(); }
    } warten{andere, weiter[1]};
    char c;
    ASSERT_EQ(::read(bereit[0], &c, 1), 1);
    ::close(bereit[0]);
    liste(1);  // the dead one's list goes, the live one's stays
    EXPECT_EQ(listFiles().size(), 2u);
    zeile("K70201", "eigene");
    auto druck = drucken();
    ASSERT_NE(druck, nullptr);
    EXPECT_EQ(gedruckteZeilen(*druck), std::vector<std::string>{"eigene"});
    EXPECT_EQ(warten.ende(), 0);
    EXPECT_EQ(listFiles(), std::vector<std::string>{});
}

// Everything in a folder as a user sees it: each name with what it is (a
// file's number, names and bytes; a link's target).
std::map<std::string, std::string> folderSeen(const std::filesystem::path& folder) {
    std::map<std::string, std::string> seen;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        std::string& what = seen[e.path().filename().string()];
        if (S_ISLNK(st.st_mode)) {
            what = "link to " + std::filesystem::read_symlink(e.path()).string();
        } else {
            std::ifstream in(e.path(), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            what = "file " + std::to_string(st.st_ino) + " of " + std::to_string(st.st_nlink) + " names: " +
                   (bytes.size() <= 64 ? bytes : std::to_string(bytes.size()) + " bytes, " +
                                                    std::to_string(std::hash<std::string>{}(bytes)));
        }
    }
    return seen;
}

// A program killed at each write of its list's sort in turn (half way
// through it) leaves the list, and from the sort's first write on its
// note. The next list started in the folder, by another program, leaves
// nothing of them, whether the list is still there or only its note (as a
// removal of the list killed before its note went leaves it); a user's
// files there stay as they were, those at the names of such notes too: a
// link, a second name, and another user's file (a superuser's test alone
// can make one).
TEST_F(PrintListProcesses, NothingOfAListKilledInItsSortStays) {
    const std::filesystem::path ordner = tmp_.path();
    const bool andererNutzer = ::geteuid() == 0;
    constexpr uid_t kAndere = 4242;
    std::ofstream(ordner / "ANGEBOT.TMP") << "eigene Liste";
    std::ofstream(ordner / "ANGEBOT.TMP.shift") << "ihre Notiz";
    std::ofstream(ordner / "mein.txt") << "mein";
    std::ofstream(ordner / "zweiter.txt") << "zweiter";
    std::filesystem::create_symlink("mein.txt", ordner / "ANGEBOT.~aaaaaaaaaaaa.TMP.shift");
    std::filesystem::create_hard_link(ordner / "zweiter.txt", ordner / "ANGEBOT.~bbbbbbbbbbbb.TMP.shift");
    if (andererNutzer) {
        const std::filesystem::path seine = ordner / "ANGEBOT.~cccccccccccc.TMP.shift";
        std::ofstream(seine) << "seine";
        ASSERT_EQ(::chown(seine.c_str(), kAndere, kAndere), 0);
    }
    const std::map<std::string, std::string> nutzers = folderSeen(ordner);

    int notizen = 0, ohneListe = 0, seine = 0;
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 100) << "the sort never ended";
        const int ende = test::runForked([&] {
            liste(1);
            for (int i = 0; i < 40; ++i) zeile("K7" + std::to_string(140 - i), "Zeile");
            setFileSystem(std::make_shared<test::DiesAtWrite>(currentFileSystem(), n, true));
            ListenAufruf a;
            a.sortieren = Variant(true);
            liste(4, a);
            return 0;
        });
        if (ende == 0) break;
        ASSERT_EQ(ende, 9) << "write " << n;
        std::map<std::string, std::string> tot = folderSeen(ordner);
        for (const auto& [name, was] : nutzers) tot.erase(name);
        std::string totListe, notiz;
        for (const auto& [name, was] : tot) (name.ends_with(".TMP") ? totListe : notiz) = name;
        ASSERT_FALSE(totListe.empty()) << "write " << n;
        ASSERT_LE(tot.size(), 2u) << "write " << n;
        // What stays: the user's files, and a file of another user's where
        // the note was.
        std::map<std::string, std::string> bleibt = nutzers;
        if (!notiz.empty()) {
            EXPECT_EQ(notiz, totListe + ".shift") << "write " << n;
            // In turn: the list as the killed sort left it, the list gone
            // before its note, the note's name taken by another user.
            if (++notizen % 3 == 2 && std::filesystem::remove(ordner / totListe)) ++ohneListe;
            if (notizen % 3 == 0 && andererNutzer) {
                ASSERT_EQ(::chown((ordner / notiz).c_str(), kAndere, kAndere), 0);
                bleibt[notiz] = folderSeen(ordner)[notiz];
                ++seine;
            }
        }
        EXPECT_EQ(test::runForked([&] {
                      liste(1);
                      liste(4);
                      return 0;
                  }),
                  0)
            << "write " << n;
        EXPECT_EQ(folderSeen(ordner), bleibt) << "write " << n << (notiz.empty() ? "" : ", a note left");
        for (const auto& [name, was] : bleibt)
            if (!nutzers.contains(name)) std::filesystem::remove(ordner / name);
    }
    EXPECT_GT(notizen, 2) << "no kill left the sort's note";
    EXPECT_GT(ohneListe, 0);
    EXPECT_EQ(seine > 0, andererNutzer);
}

}  // namespace
}  // namespace bau
