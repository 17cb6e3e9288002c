// A note its next user cannot use refuses his change of the data file: a
// note with content of another user's that he may not open (a killed
// writer's, narrowed), symbolic or hard links at both of a note's names (at
// one, the note goes under the other), an empty note he may not take away
// from a folder with the sticky bit. What he sees
// (the input/output dialog of a sort and of a chain rewrite, the error
// raised by an insert by key) names the note, or what stands at its name,
// and who can complete or remove it, right for its folder; the data file
// and what stands at the note's name stay as they were.

#include "base/project_basics.h"
#include "core/automation_error.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/error01_form.h"
#include "records/keyed_file.h"
#include "records/shift_note_bytes.h"
#include "tests/fs/note_writers.h"
#include "tests/fs/refusal_seen.h"
#include "tests/keyed/keyed_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"

#include <filesystem>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

// The writer killed (whose note is left), the next user, the owner of the
// folder with the sticky bit; each of a group of its own (the id + 1).
constexpr uid_t kDead = 4351;
constexpr uid_t kNext = 4353;
constexpr uid_t kFolderOwner = 4355;

using note_writers::become;

// The user's name as the system knows it, else his number.
std::string nameOf(uid_t user) {
    const struct passwd* p = ::getpwuid(user);
    return p != nullptr ? p->pw_name : std::to_string(user);
}

// What stands at a name: its kind, links, owner and bytes.
std::string standing(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "nothing";
    return std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_nlink) + " " + std::to_string(st.st_uid) +
           " " + (S_ISREG(st.st_mode) ? bytesOf(path) : std::string());
}

class NoteRefusals : public KeyedTest {
protected:
    void SetUp() override {
        KeyedTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root: the notes are other users'";
        for (const stdfs::path& p : {dir_.path(), home_.path(), projekt_.path(), elsewhere_.path()})
            ASSERT_EQ(::chmod(p.c_str(), 0777), 0);
        stdfs::create_directories(dir_.path() / "klebrig");
        ASSERT_EQ(::chown((dir_.path() / "klebrig").c_str(), kFolderOwner, kFolderOwner + 1), 0);
        ASSERT_EQ(::chmod((dir_.path() / "klebrig").c_str(), 01777), 0);
        putBytes(victim(), "gehoert einem anderen Benutzer");
    }
    std::string victim() const { return elsewhere_.folder() + "fremd.dat"; }

    // What `user` sees of the change in a process of his own: the first
    // input/output dialog's message, or the error raised; "" when done.
    std::string seenBy(uid_t user, const std::function<void()>& change) {
        return toldByChild([&](std::string& seen) {
            if (!become(user)) return 100;
            Apartment::reset();
            projektBasis().AktPrjPfad = projekt_.folder() + "PROJEKT";
            seen = refusalSeen([&] {
                change();
                return Status::Ok();
            });
            return 0;
        });
    }

    TempDir elsewhere_;
};

// Each change, in the folder named, over its data file (records A, C, E).
struct Change {
    const char* name;
    const char* file;
    const char* note;
};
const Change kChanges[] = {
    {"a sort", "ZEILEN.DAT", ".shift"},
    {"a chain rewrite", "FOLGE.PLT", ".chain"},
    {"an insert by key", "P.PEL", ".shift"},
};

TEST_F(NoteRefusals, ARefusalAtANoteNobodyCanUseNamesItAndWhoCanAct) {
    const std::vector<note_writers::Writer> writers = note_writers::writers(40);
    const std::string dead = "\"" + nameOf(kDead) + "\"";
    struct Situation {
        const char* name;
        const char* folder;  // "" or "klebrig/": the sticky one
        std::function<void(const std::string& note)> plant;
        std::vector<std::string> said;  // besides the note's name
        bool both = false;              // planted at the second name as well: that one is named
    };
    const std::string sticky = "\"" + dir_.folder() + "klebrig\"";
    const Situation situations[] = {
        {"a killed writer's note with content, which the next user may not open", "",
         [](const std::string& note) {
             putBytes(note, std::string(300, 'n'));
             ASSERT_EQ(::chown(note.c_str(), kDead, kDead + 1), 0);
             ASSERT_EQ(::chmod(note.c_str(), 0600), 0);
         },
         {"kann von Ihnen nicht geöffnet werden", "Eigentümer " + dead, "Systemverwalter"}},
        {"symbolic links at both of the note's names", "",
         [this](const std::string& note) { stdfs::create_symlink(victim(), note); },
         {"symbolischer Link", "Schreibrecht im Ordner \"" + dir_.path().string() + "\"", "entfernen"},
         true},
        {"hard links at both of the note's names, in a folder with the sticky bit", "klebrig/",
         [this](const std::string& note) { stdfs::create_hard_link(victim(), note); },
         {"harter Link", "Eigentümer \"" + nameOf(0) + "\"", "Eigentümer \"" + nameOf(kFolderOwner) + "\" des Ordners " + sticky,
          "entfernen"},
         true},
        {"an empty note of a killed writer, in a folder with the sticky bit", "klebrig/",
         [](const std::string& note) {
             putBytes(note, "");
             ASSERT_EQ(::chown(note.c_str(), kDead, kDead + 1), 0);
             ASSERT_EQ(::chmod(note.c_str(), 0600), 0);
         },
         {"ist leer", "Eigentümer " + dead, "Eigentümer \"" + nameOf(kFolderOwner) + "\" des Ordners " + sticky,
          "löschen"}},
    };
    for (const Situation& s : situations) {
        for (const Change& c : kChanges) {
            SCOPED_TRACE(std::string(c.name) + ", " + s.name);
            const std::string name = std::string(s.folder) + c.file, path = at(name), note = path + c.note;
            std::error_code ec;
            const std::string named = s.both ? note + "~" : note;
            stdfs::remove(note, ec);
            stdfs::remove(named, ec);
            std::function<void()> change;
            if (std::string(c.file) == "P.PEL") {
                DB_CloseAll();
                stdfs::remove(path, ec);
                makeFile(name, 70, {"A", "C", "E"});
                change = [this, name] {
                    Opened o = open(name, access::kRecordsShared);
                    std::string key = "B";
                    int32_t anz = 0, position = 0;
                    bool ok = false;
                    DB_NewKey(at(name), key, 70, o.kanal, anz, position, ok);
                };
            } else {
                const note_writers::Writer& w = writers[std::string(c.file) == "FOLGE.PLT" ? 2 : 0];
                w.make(path);
                change = [&w, path] { (void)w.change(path); };
            }
            ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
            s.plant(note);
            if (s.both) s.plant(named);
            const std::string dataBefore = bytesOf(path), noteBefore = standing(note), namedBefore = standing(named);

            const std::string seen = seenBy(kNext, change);
            if (s.both && std::string(c.file) == "ZEILEN.DAT") {
                // A sort that holds its records goes on without a note
                // where users' files hold both names.
                EXPECT_EQ(seen, "");
                EXPECT_TRUE(bytesOf(path) != dataBefore) << "not sorted";
            } else {
                EXPECT_NE(seen.find("\"" + named + "\""), std::string::npos) << seen;
                for (const std::string& part : s.said)
                    EXPECT_NE(seen.find(part), std::string::npos) << part << "\n" << seen;
                EXPECT_EQ(bytesOf(path), dataBefore);
            }
            EXPECT_EQ(standing(note), noteBefore);
            EXPECT_EQ(standing(named), namedBefore);
            stdfs::remove(note, ec);
            stdfs::remove(named, ec);
        }
    }
    EXPECT_EQ(bytesOf(victim()), "gehoert einem anderen Benutzer");
}

// The word of a killed shift stands in the data file and its note is one
// the next user may not open: his open and insert by key leave the word, so
// the note still counts (the killed shift is undone) when one who may open
// it comes.
TEST_F(NoteRefusals, ANoteTheNextUserCannotOpenKeepsItsWord) {
    makeFile("P.PEL", 70, {"A", "C", "E"});
    DB_CloseAll();
    const std::string path = at("P.PEL"), note = path + ".shift";
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    std::string bytes = bytesOf(path);
    bytes[std::size_t(shift_note::kWordAt)] = shift_note::kFlag;  // a note counts, whatever its marks
    putBytes(path, bytes);
    putBytes(note, std::string(300, 'n'));
    ASSERT_EQ(::chown(note.c_str(), kDead, kDead + 1), 0);
    ASSERT_EQ(::chmod(note.c_str(), 0600), 0);
    const std::string seen = seenBy(kNext, [this] {
        Opened o = open("P.PEL", access::kRecordsShared);
        std::string key = "B";
        int32_t anz = 0, position = 0;
        bool ok = false;
        DB_NewKey(at("P.PEL"), key, 70, o.kanal, anz, position, ok);
    });
    EXPECT_NE(seen.find(note), std::string::npos) << seen;
    EXPECT_EQ(bytesOf(path), bytes) << "the word of the note went";
}

}  // namespace
}  // namespace bau::test
