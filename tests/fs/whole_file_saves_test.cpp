// Files the server writes whole -- a saved document, the calculation
// sheet's export, a printed page, the hours export of a calculation run --
// hold, whenever their writer dies or a write fails, the old file whole or
// the new one whole; and a copy killed
// half-way leaves nothing beside its target once the next copy has run,
// while a copy under way keeps its file.

#include "base/file_text.h"
#include "base/xml_document.h"
#include "calc/run_results.h"
#include "calc/run_state.h"
#include "core/automation_error.h"
#include "legends/k7_export.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/fs/file_system.h"
#include "platform/printer/surface.h"
#include "records/file_copy.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

// The names in the folder besides `keep`.
std::vector<std::string> othersIn(const stdfs::path& folder, const std::vector<std::string>& keep) {
    std::vector<std::string> out;
    for (const auto& e : stdfs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) out.push_back(name);
    }
    return out;
}

// An exchange document of `count` addresses, each marked with the
// generation, as is the document element with the count.
void fillDocument(XmlDocument& doc, int generation, int count) {
    pugi::xml_node root = doc.dom().append_child("Adressen");
    root.append_attribute("gen") = generation;
    root.append_attribute("n") = count;
    for (int i = 0; i < count; ++i) {
        pugi::xml_node a = root.append_child("Adresse");
        a.append_attribute("g") = generation;
        a.append_child("MATCH").text() = ("KUNDE" + std::to_string(i)).c_str();
        a.append_child("Name").text() = "Baumeister Ges.m.b.H. & Co KG, Hauptstrasse 1, 1010 Wien";
    }
}

// The generation of the document at `path` when it loads and is whole: its
// count of addresses and each address's generation agree with its element.
// -1 for a document that does not load or is cut.
int wholeGeneration(const std::string& path) {
    XmlDocument doc;
    if (!doc.Load(path)) return -1;
    pugi::xml_node root = doc.dom().document_element();
    const int generation = root.attribute("gen").as_int(-1);
    int count = 0;
    for (pugi::xml_node a : root.children("Adresse")) {
        if (a.attribute("g").as_int(-2) != generation) return -1;
        ++count;
    }
    return count == root.attribute("n").as_int(-1) ? generation : -1;
}

class WholeFileSaves : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());  // every dialog closed: Abbrechen
    }
    TempDir dir_;
};

// A writer saves two documents in turn, for ever, over a file that holds a
// whole one, and is killed 1 us to 20 ms after it began; a fresh load then
// finds one document whole. The next save takes away what the dead ones
// left beside the file.
TEST_F(WholeFileSaves, ADocumentSaveKilledAtAnyMomentLeavesTheOldOrTheNewWhole) {
    const std::string path = dir_.folder() + "export.xml";
    {
        XmlDocument first;
        fillDocument(first, 0, 1000);
        ASSERT_TRUE(first.save(path).ok());
    }
    std::mt19937 random(55);
    int broken = 0, afterSaves = 0, rounds = 0;
    // At least 40 kills, and more where a loaded machine let few of them
    // come while the saves went on.
    constexpr int kRounds = 40, kMostRounds = 400;
    for (int round = 0; round < kMostRounds && (round < kRounds || afterSaves < 5); ++round, ++rounds) {
        const bool killed = killAtWork(
            [&](int started) {
                XmlDocument longer, shorter;
                fillDocument(longer, 2 * round + 1, 500);
                fillDocument(shorter, 2 * round + 2, 250);
                (void)!::write(started, "s", 1);
                while (longer.save(path).ok() && shorter.save(path).ok()) {
                }
            },
            std::chrono::microseconds(1 + random() % kKillWindowMicros));
        ASSERT_TRUE(killed) << "the saves never began or stopped by themselves";
        const int generation = wholeGeneration(path);
        if (generation < 0) ++broken;
        // A kill inside a save leaves the file broken or something beside it.
        if (generation > 2 * round) ++afterSaves;
        const std::vector<std::string> left = othersIn(dir_.path(), {"export.xml"});
        // The last one's for the save below to take away.
        const bool last = round + 1 >= kMostRounds || (round + 1 >= kRounds && afterSaves >= 5);
        if (!last)
            for (const std::string& name : left) stdfs::remove(dir_.path() / name);
    }
    EXPECT_EQ(broken, 0) << "of " << rounds << " kills";
    EXPECT_GE(afterSaves, 5) << "of " << rounds << " kills came while the saves went on";
    XmlDocument last;
    fillDocument(last, 999, 10);
    ASSERT_TRUE(last.save(path).ok());
    EXPECT_EQ(wholeGeneration(path), 999);
    EXPECT_EQ(othersIn(dir_.path(), {"export.xml"}), std::vector<std::string>{});
}

// Each writer with its n-th call of the file layer failing, a write cut
// short half-way: after every run the target holds the old bytes or the new
// ones, and nothing else is left in the folder.
TEST_F(WholeFileSaves, AWriterFailingAtAnyCallLeavesTheOldOrTheNewWhole) {
    const stdfs::path target = dir_.path() / "ziel.txt";
    const std::string old = std::string(70000, 'a') + "\n";

    XmlDocument doc;
    fillDocument(doc, 7, 300);
    Surface page(210, 297, 10);
    for (int i = 0; i < 200; ++i) page.line(10, 10 + i, 200, 10 + i, Pen{});
    struct Writer {
        const char* name;
        std::function<void()> write;  // throws or returns; a failure leaves the target
    };
    const Writer writers[] = {
        {"a document's save", [&] { (void)doc.save(target.string()); }},
        {"the calculation sheet's export",
         [&] {
             try {
                 K7ExportDateiOeffnen(target.string());
                 K7Zeile z;
                 z.BNr.assign("LLOHN1");
                 z.Erg = 2;
                 for (int i = 0; i < 40; ++i) k7ExportSchreiben(z, 1.0);
             } catch (const AutomationError&) {
             }
             try {
                 K7ExportDateiSchliessen();
             } catch (const AutomationError&) {
             }
         }},
        {"a printed page", [&] { (void)page.writeSvg(dir_.path(), "ziel"); }},
        {"the hours export of a calculation run",
         [&] {
             rechenlauf::StundenExport stunden;
             std::vector<double>& h = rechenlaufZustand().COStunden;
             h.assign(10000, 0.0);
             for (int b = 0; b < 40; ++b) h[std::size_t(b * 7)] = 1.5 + b;
             try {
                 if (!stunden.oeffnen(target.string())) return;
                 stunden.summen();
                 stunden.abschliessen();
             } catch (const AutomationError&) {
             }
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const stdfs::path written = std::string(w.name) == "a printed page" ? dir_.path() / "ziel-001.svg" : target;
        putBytes(written, old);
        w.write();
        const std::string fresh = bytesOf(written);
        ASSERT_NE(fresh, old);
        int torn = 0;
        const int runs = runWithFaults(
            [&] {
                putBytes(written, old);  // outside the file layer: not counted, never failed
                w.write();
            },
            [&](const FaultRun& r) {
                const std::string now = bytesOf(written);
                if (now != old && now != fresh) {
                    ++torn;
                    ADD_FAILURE() << "call " << r.run << " failing left " << now.size() << " bytes";
                }
                EXPECT_EQ(othersIn(dir_.path(), {written.filename().string()}), std::vector<std::string>{})
                    << "call " << r.run;
            },
            FaultLoop{FsCall::any, err::kDeviceIo, false, true});
        EXPECT_EQ(torn, 0) << "of " << runs << " runs";
        std::error_code ec;
        stdfs::remove(written, ec);
    }
}

// A copy over an existing file killed at a random moment: the target is the
// old file or the copy whole, and whatever the dead copy left beside it is
// gone once the next copy that meets it has run: one to a new name, whose
// lookup sees the folder's names (a copy over an existing file does not
// list the folder again).
TEST_F(WholeFileSaves, TheNextCopyRemovesWhatAKilledCopyLeft) {
    const stdfs::path source = dir_.path() / "quelle.bin", target = dir_.path() / "ziel.bin";
    const std::string fresh(1 << 20, 'n'), old(3 << 19, 'o');
    putBytes(source, fresh);
    std::mt19937 random(7);
    int left = 0, torn = 0;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        putBytes(target, old);
        const bool killed = killAtWork(
            [&](int started) {
                (void)!::write(started, "s", 1);
                while (D_FileCopy(source.string(), target.string())) {
                }
            },
            std::chrono::microseconds(1 + random() % kKillWindowMicros));
        ASSERT_TRUE(killed) << "the copies never began or stopped by themselves";
        const std::string now = bytesOf(target);
        if (now != old && now != fresh) ++torn;
        // The next copy, to another name in the same folder.
        const std::string other = "andere" + std::to_string(round) + ".bin";
        ASSERT_TRUE(D_FileCopy(source.string(), dir_.folder() + other));
        if (!othersIn(dir_.path(), {"quelle.bin", "ziel.bin", other}).empty()) ++left;
        for (const std::string& name : othersIn(dir_.path(), {"quelle.bin", "ziel.bin"}))
            stdfs::remove(dir_.path() / name);
    }
    EXPECT_EQ(torn, 0) << "of " << kRounds << " kills";
    EXPECT_EQ(left, 0) << "of " << kRounds << " kills";
}

// Two users copy into one folder at the same time, each starting copies
// while the other's are under way: every copy succeeds whole, since a copy
// that is still running keeps its file from the other's clean-up.
TEST_F(WholeFileSaves, CopiesUnderWayKeepTheirFilesFromEachOthersCleanUp) {
    const stdfs::path source = dir_.path() / "quelle.bin";
    const std::string fresh(2 << 20, 'n');
    putBytes(source, fresh);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    const std::vector<int> ends = runForked(2, [&](int who) {
        int failed = 0;
        for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
            const std::string target = dir_.folder() + "ziel" + std::to_string(who) + "-" + std::to_string(i % 3);
            if (!D_FileCopy(source.string(), target) || bytesOf(target) != fresh) ++failed;
        }
        return std::min(failed, 200);
    });
    EXPECT_EQ(ends, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace bau::test
