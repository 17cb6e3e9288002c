// The print list is the server's own scratch: nobody opens it after a power
// cut, so its making, its sort and its removal take no sync. A user's file
// beside it in the same folder, sorted and deleted by the same routines,
// keeps every sync (tests/keyed/power_cut_sort_test.cpp: his sort survives
// a power cut at every write).

#include "records/file_sort.h"
#include "tests/print/print_list_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/syncs_heard.h"

#include <algorithm>

namespace bau {
namespace {

using test::ListenAufruf;
using test::PrintListTest;
using test::SyncsHeard;

class PrintListSyncs : public PrintListTest {
protected:
    // Lines out of order, so that the sort moves records.
    void durcheinander() {
        zeile("K70301", "Kosten unter Kostenart 12000 nicht gebucht.");
        zeile("K703", "NICHT GEBUCHTE BETRAEGE");
        zeile("K70201", "4711 in Position 01.02 fehlt.");
        zeile("K702", "FEHLENDE BETRIEBSMITTEL");
    }
};

TEST_F(PrintListSyncs, AListMadeSortedPrintedAndDeletedSyncsNothing) {
    struct Case {
        const char* what;
        int16_t aktion;  // 3 print as a document, 4 delete
        bool sortieren;
    };
    const Case cases[] = {
        {"sorted out of order and printed", 3, true},
        {"sorted out of order and deleted unprinted", 4, true},
        {"deleted unsorted", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyncsHeard heard;
        liste(1);
        durcheinander();
        ListenAufruf a;
        a.wert = Variant("Kalkulationsblatt");
        a.sortieren = Variant(c.sortieren);
        liste(c.aktion, a);
        EXPECT_EQ(listFiles(), std::vector<std::string>{});
        EXPECT_EQ(heard.count(), 0u) << heard.list();
    }
    // The sort did move the lines: the heading came first.
    ASSERT_FALSE(createdPaginors().empty());
    const auto& zeilen = createdPaginors().front()->log().lines();
    const auto kopf = std::find_if(zeilen.begin(), zeilen.end(),
                                   [](const std::string& z) { return z.find("FEHLENDE") != std::string::npos; });
    const auto spaeter = std::find_if(zeilen.begin(), zeilen.end(),
                                      [](const std::string& z) { return z.find("NICHT GEBUCHTE") != std::string::npos; });
    EXPECT_LT(kopf, spaeter);
}

// The same routines on a user's file in the same folder: every sync stays.
TEST_F(PrintListSyncs, AUsersFileBesideItKeepsItsSyncs) {
    const std::filesystem::path datei = tmp_.path() / "EIGENE.TMP";
    std::string bytes(kTmpListeSatz, ' ');
    for (const char* s : {"K70301", "K703  ", "K70201", "K702  "}) bytes += std::string(s) + std::string(122, 'x');
    test::putBytes(datei, bytes);
    // A list under way meanwhile: its note does not reach the user's file.
    liste(1);
    durcheinander();
    SyncsHeard heard;
    int32_t erster = 2, letzter = 5;
    DB_ShellSort(datei.string(), kTmpListeSatz, erster, letzter, 1, 6, 1, "");
    ASSERT_EQ(letzter, 5);
    EXPECT_EQ(test::bytesOf(datei).substr(kTmpListeSatz, 6), "K702  ");
    EXPECT_GE(heard.files().size(), 1u) << heard.list();
    EXPECT_GE(heard.folders().size(), 1u) << heard.list();
    heard.clear();
    Kanal keiner;
    DB_KillFile(0, datei.string(), keiner);
    EXPECT_FALSE(std::filesystem::exists(datei));
    EXPECT_EQ(heard.folders().size(), 1u) << heard.list();
    heard.clear();
    liste(4);
    EXPECT_EQ(heard.count(), 0u) << heard.list();
}

}  // namespace
}  // namespace bau
