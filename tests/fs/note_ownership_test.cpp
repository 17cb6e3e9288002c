// A note of a save written in place stands for the content its writer
// left beside the file it was written for, and for nothing else: a
// person's copy at the note's name is his, untouched by every reader and
// saver; a note outlived by a change of its file (a restore from a backup,
// another user's channel), met through another name of the file, or beside
// a file that a save beside has since replaced, never puts its old content
// over that change nor refuses a reader; and a refusal over a note the
// reader may not open names it and its owner and advises no removal.

#include "base/file_text.h"
#include "base/ini_file.h"
#include "base/xml_document.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/forwarding.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/in_place_note_format.h"
#include "platform/fs/temporary_names.h"
#include "records/channels.h"
#include "records/error01_form.h"
#include "records/file_copy.h"
#include "tests/fs/channel_opens.h"
#include "tests/fs/interposed_rights.h"
#include "tests/fs/office.h"
#include "tests/fs/rights_not_exact.h"
#include "tests/fs/prr_file.h"
#include "tests/fs/savers.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/support/ext4_image.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

using namespace office;

// A drive on which every lock call takes a round trip (1 ms) before it is
// made: a reader of it holds the file it opened that much longer before it
// looks beside it.
class SlowLocks final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok()) file = std::make_unique<Slow>(std::move(file));
        return s;
    }

private:
    class Slow final : public ForwardingFile {
    public:
        using ForwardingFile::ForwardingFile;
        Status lock(int64_t offset, int64_t length, LockKind kind, std::chrono::milliseconds wait) override {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return ForwardingFile::lock(offset, length, kind, wait);
        }
    };
};

// The name of a save's note beside the target.
stdfs::path noteOf(const stdfs::path& target) { return derivedPath(target.string(), kInPlaceNoteSuffix); }

// The name people give the copy of a file they keep by hand.
constexpr std::string_view kByHand = ".alt";

// What the server's reader of whole files gives: the bytes, or "!" and the
// error's number and text.
std::string readThroughServer(const stdfs::path& file) {
    std::string bytes;
    const Status s = readWholeFile(file.string(), bytes);
    return s.ok() ? bytes : "!" + std::to_string(s.code) + " " + s.detail;
}

// Bytes as a failure shows them: a refusal whole, a content by its length
// and ends.
std::string shown(const std::string& bytes) {
    if (bytes.rfind("!", 0) == 0 || bytes.size() <= 80) return "\"" + bytes + "\"";
    return std::to_string(bytes.size()) + " bytes \"" + bytes.substr(0, 40) + "...\"...\"" +
           bytes.substr(bytes.size() - 40) + "\"";
}

struct stat statOf(const stdfs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) st.st_ino = 0;
    return st;
}

// What a copy from the file gives: the copy's bytes, or "!" and the
// message of the copy's input/output dialog.
std::string copiedHere(const stdfs::path& from, const stdfs::path& to) {
    std::string seen = "!not copied, no dialog";
    keepMessage(seen);
    if (D_FileCopy(from.string(), to.string())) seen = bytesOf(to);
    setDialogHost(std::make_shared<ScriptedDialogHost>());
    return seen;
}

// A save in place killed at its n-th write, for n = 1, 2, ... (the numbers
// are the mechanism's own and change with it): `lay` lays the target down
// anew, `diesAt(n)` runs the save in a child that dies at that write (9),
// else ends (0 saved). The first n whose kill leaves what `left` looks
// for; 0 where a save runs through first.
int firstKill(const std::function<void()>& lay, const std::function<int(int)>& diesAt,
              const std::function<bool()>& left) {
    for (int n = 1; n < 40; ++n) {
        lay();
        const int died = diesAt(n);
        if (died != 9) {
            EXPECT_EQ(died, 0) << "at write " << n << ": 1: refused, 100: no ids";
            return 0;
        }
        if (left()) return n;
    }
    ADD_FAILURE() << "a save that never ends";
    return 0;
}

// Lays the target down and kills the save at the first write whose kill
// leaves what `left` looks for: true once it lies so.
bool killedLeaving(const std::function<void()>& lay, const std::function<int(int)>& diesAt,
                   const std::function<bool()>& left) {
    const int n = firstKill(lay, diesAt, left);
    if (n <= 0) return false;
    lay();
    return diesAt(n) == 9 && left();
}

// Whether `file` holds neither content whole.
std::function<bool()> tornBetween(const stdfs::path& file, const std::string& old, const std::string& fresh) {
    return [=] {
        const std::string now = bytesOf(file);
        return now != old && now != fresh;
    };
}

// The old content a forger puts in the notes he writes by hand.
const std::string kForgedOld = "Wert=gefaelscht\r\n" + std::string(900, 'g');

// A note written by hand for `file` as it lies: a whole head over the
// forger's old content and a piece table that fits the file, which looks
// torn by it (its new content's print is not the file's).
std::string forgedNote(const std::string& file, in_place::HeadState state) {
    in_place::Head head;
    head.state = state;
    head.oldLength = int64_t(kForgedOld.size());
    head.newLength = int64_t(file.size());
    head.oldPrint = in_place::fingerprint(kForgedOld);
    head.newPrint = in_place::fingerprint(file) + 1;
    in_place::PieceTable table(head.oldLength, head.newLength);
    table.add(0, file);
    head.tablePrint = in_place::fingerprint(table.bytes());
    const std::string sealed = in_place::headBytes(head);
    return sealed + sealed + kForgedOld + table.bytes();
}

// The same in the first build's layout ("<file>.alt"), naming the file's
// device and number as that build did.
std::string forgedFirstNote(const std::string& file, const struct stat& st) {
    std::string head("BSI1");
    head.append(4, '\0');
    const auto put = [&head](uint64_t v) {
        for (int i = 0; i < 8; ++i) head.push_back(char((v >> (8 * i)) & 0xff));
    };
    for (const uint64_t v : {uint64_t(kForgedOld.size()), uint64_t(file.size()), uint64_t(st.st_dev),
                             uint64_t(st.st_ino), in_place::fingerprint(kForgedOld), in_place::fingerprint(file) + 1})
        put(v);
    put(in_place::fingerprint(head));
    return head + head + kForgedOld;
}

// The office's shared folders: the setgid one of group U, in which every
// member may make files, and one with the sticky bit.
struct SharedFolder {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
};
const SharedFolder kSharedFolders[] = {{"setgid", kA.uid, kU, 02775}, {"sticky", 0, 0, 01777}};

// A new folder of the kind at `folder`, with the sources of the copies.
void makeShared(const stdfs::path& folder, const SharedFolder& f) {
    stdfs::create_directories(folder);
    putCopySources(folder);
    ASSERT_EQ(::chown(folder.c_str(), f.owner, f.group), 0);
    ASSERT_EQ(::chmod(folder.c_str(), f.mode), 0);
}

// `bytes` written by `p` through the system into `at`, opened with `flags`
// (made with `mode` where O_CREAT): 0 where all of them went in.
int writtenBy(const Person& p, const stdfs::path& at, const std::string& bytes, int flags, mode_t mode = 0) {
    return runForked([&] {
        if (!become(p)) return 100;
        ::umask(0);
        const int fd = ::open(at.c_str(), flags, mode);
        const bool put = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        if (fd >= 0) ::close(fd);
        return put ? 0 : 1;
    });
}

class NoteOwnership : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());  // every dialog closed: Abbrechen
    }
    void TearDown() override {
        interposed::rightsCalls() = {};
        ApartmentTest::TearDown();
    }

    // For the tests that take the office's people's ids: false (the test
    // skipped) where they cannot be had.
    bool openOffice() {
        if (const std::string why = unavailable(dir_.path()); !why.empty()) {
            [&] { GTEST_SKIP() << why; }();
            return false;
        }
        return true;
    }

    TempDir dir_;
};

// One use of a file beside which its user keeps his copy: the file's name,
// its content, an older version of it, what it holds after the use, and
// the use, which gives what it found (`gives` where all is well).
struct Use {
    std::string name, file, content, older, after;
    std::function<std::string(const stdfs::path& folder)> use;
    std::string gives;
};

std::vector<Use> usesOfFiles(const stdfs::path& dir) {
    std::vector<Use> all;
    for (const Saver& saver : savers())
        all.push_back({saver.name, saver.file, contentOf(saver, dir, 0), contentOf(saver, dir, 2),
                       contentOf(saver, dir, 1),
                       [&saver](const stdfs::path& folder) {
                           return std::string(saver.save(folder.string() + "/", 1) ? "saved" : "refused");
                       },
                       "saved"});
    const std::string text = "Aufmass Stiege 2\r\nWand 3,20 x 2,75\r\n";
    all.push_back({"readWholeFile", "aufmass.txt", text, "Aufmass Stiege 1\r\n", text,
                   [](const stdfs::path& folder) { return readThroughServer(folder / "aufmass.txt"); }, text});
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Stand Wert=\"neu\">Mauerwerk</Stand>\r\n";
    all.push_back({"XmlDocument::Load", "stand.xml", xml,
                   "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Stand Wert=\"alt\">Mauerwerk</Stand>\r\n",
                   xml,
                   [](const stdfs::path& folder) {
                       XmlDocument doc;
                       return doc.Load((folder / "stand.xml").string()) ? doc.documentElement().getAttribute("Wert")
                                                                        : "!" + doc.parseError().reason;
                   },
                   "neu"});
    const std::string ini = "[Kalkulation]\r\nStundensatz=48,50\r\n";
    all.push_back(
        {"INI_GetValue", "bau.ini", ini, "[Kalkulation]\r\nStundensatz=46,00\r\n", ini,
         [](const stdfs::path& folder) {
             return INI_GetValue("Kalkulation", "Stundensatz", "Vorgabe", (folder / "bau.ini").string()).toString();
         },
         "48,50"});
    const std::string records = prr::recordFile(400, 'r');
    for (const int16_t mode : {access::kBytesShared, access::kBytesReadOnly})
        all.push_back({"DB_Open " + std::to_string(mode), "DATEN.PRR", records, prr::recordFile(300, 'q'), records,
                       [mode](const stdfs::path& folder) { return openedHere(folder / "DATEN.PRR", mode); }, "400"});
    const std::string source(7000, 'v');
    all.push_back({"D_FileCopy from the file", "vorlage.dat", source, std::string(5000, 'u'), source,
                   [](const stdfs::path& folder) { return copiedHere(folder / "vorlage.dat", folder / "abzug.dat"); },
                   source});
    return all;
}

// What `user` finds by `use` in `folder`.
std::string foundBy(const Person& user, const Use& use, const stdfs::path& folder) {
    return toldByChild([&](std::string& seen) {
        if (!become(user)) return 100;
        seen = use.use(folder);
        return 0;
    });
}

// A person's copy beside a file, at the name people give it and at the
// note's name, of each kind: whoever reads the file (whole, as XML, as
// INI, through a channel, to copy it) gets its content, whoever saves it
// (each saver, beside or in place) saves, and the copy stays as it was,
// its mode too.
TEST_F(NoteOwnership, APersonsCopyAtTheNotesNameIsHisForEveryReaderAndSaver) {
    const std::shared_ptr<FileSystem> plain = currentFileSystem();
    const std::shared_ptr<FileSystem> inPlace = std::make_shared<RightsNotExact>(plain);
    const std::vector<Use> uses = usesOfFiles(dir_.path());
    struct Copy {
        const char* name;
        std::function<std::string(const Use&)> bytes;
    };
    const Copy copies[] = {
        {"the file's bytes", [](const Use& u) { return u.content; }},
        {"an older version", [](const Use& u) { return u.older; }},
        {"an unrelated text", [](const Use&) { return std::string("Einkaufsliste: Ziegel, Mörtel, Schalöl\r\n"); }},
        {"an empty file", [](const Use&) { return std::string(); }},
    };
    int cases = 0;
    for (const bool writtenInPlace : {false, true}) {
        if (writtenInPlace && ::geteuid() != 0) {
            GTEST_SKIP() << "saves in place need the superuser, to give the files away";
        }
        // In place: the twin, and for the copy, whose new file the file layer
        // gives its rights itself, a share on which nobody may give a file
        // away and no file keeps a list (the file being A's).
        setFileSystem(writtenInPlace ? inPlace : plain);
        interposed::rightsCalls().noLists = writtenInPlace;
        interposed::rightsCalls().changeOwner = writtenInPlace ? interposed::Failing{EPERM, -1} : interposed::Failing{};
        for (const Copy& copy : copies)
            for (const Use& use : uses) {
                SCOPED_TRACE(testing::Message() << (writtenInPlace ? "saves in place, " : "saves beside, ") << copy.name
                                                << ", " << use.name);
                const stdfs::path folder = dir_.path() / ("fall" + std::to_string(++cases));
                stdfs::create_directories(folder);
                putCopySources(folder);
                const stdfs::path file = folder / use.file;
                putBytes(file, use.content);
                if (writtenInPlace) {
                    EXPECT_EQ(::chown(file.c_str(), kA.uid, kG), 0);
                }
                const ino_t inode = statOf(file).st_ino;
                const std::string kept = copy.bytes(use);
                const std::set<stdfs::path> copyNames = {file.string() + std::string(kByHand), noteOf(file)};
                for (const stdfs::path& name : copyNames) {
                    putBytes(name, kept);
                    EXPECT_EQ(::chmod(name.c_str(), 0640), 0);
                }

                const std::string gives = use.use(folder);
                EXPECT_TRUE(gives == use.gives) << shown(gives);
                EXPECT_TRUE(bytesOf(file) == use.after) << shown(bytesOf(file));
                if (writtenInPlace) {
                    EXPECT_EQ(statOf(file).st_ino, inode) << "the folder's saves go in place";
                }
                for (const stdfs::path& name : copyNames) {
                    SCOPED_TRACE(name.filename().string());
                    if (!stdfs::exists(name)) {
                        ADD_FAILURE() << "the copy is gone";
                        continue;
                    }
                    EXPECT_TRUE(bytesOf(name) == kept) << shown(bytesOf(name));
                    EXPECT_EQ(statOf(name).st_mode & 07777, 0640u);
                }
            }
    }
}

// A save in place killed once the file was whole and once half-way, its
// note left; the user then restores the file from a backup over it (the
// same file, its number kept). Whoever comes next finds the backup: a
// reader of the whole file, a channel, a copy from it; the next save
// writes its own content.
TEST_F(NoteOwnership, ARestoreOverAKilledSaveIsWhatTheNextReaderAndSaverFind) {
    setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
    const stdfs::path target = dir_.path() / "DATEN.PRR", copy = dir_.path() / "KOPIE.PRR";
    const stdfs::path backup = dir_.path() / "sicherung" / "DATEN.PRR";
    const std::string old = prr::recordFile(400, 'o'), fresh = prr::recordFile(600, 'n'),
                      restored = prr::recordFile(500, 'b'), next = prr::recordFile(700, 'x');
    stdfs::create_directories(backup.parent_path());
    putBytes(backup, restored);
    const auto lay = [&] {
        stdfs::remove(noteOf(target));
        stdfs::remove(copy);
        putBytes(target, old);
    };
    const auto savedDyingAt = [&](DiesAtWrite::When when) {
        return [&, when](int n) {
            return runForked([&] {
                setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, when));
                return writeWholeFile(target.string(), fresh).ok() ? 0 : 1;
            });
        };
    };
    struct Kill {
        const char* name;
        DiesAtWrite::When when;
        std::function<bool()> left;
    };
    const Kill kills[] = {
        {"killed once the file was whole", DiesAtWrite::When::after,
         [&] { return bytesOf(target) == fresh && stdfs::exists(noteOf(target)); }},
        {"killed half-way", DiesAtWrite::When::half,
         [&] {
             const std::string now = bytesOf(target);
             return now != old && now != fresh;
         }},
    };
    struct Next {
        const char* name;
        std::function<void()> comes;
    };
    const Next nextOnes[] = {
        {"a reader of the whole file",
         [&] { EXPECT_TRUE(readThroughServer(target) == restored) << shown(readThroughServer(target)); }},
        {"a channel", [&] { EXPECT_EQ(openedHere(target, access::kBytesShared), "500"); }},
        {"a copy from it", [&] { EXPECT_TRUE(copiedHere(target, copy) == restored) << shown(bytesOf(copy)); }},
        {"the next save",
         [&] {
             EXPECT_TRUE(writeWholeFile(target.string(), next).ok());
             EXPECT_TRUE(bytesOf(target) == next) << shown(bytesOf(target));
         }},
    };
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.name);
        const int n = firstKill(lay, savedDyingAt(kill.when), kill.left);
        ASSERT_GT(n, 0);
        for (const Next& one : nextOnes) {
            SCOPED_TRACE(one.name);
            lay();
            ASSERT_EQ(savedDyingAt(kill.when)(n), 9);
            ASSERT_TRUE(kill.left());
            const ino_t inode = statOf(target).st_ino;
            stdfs::copy_file(backup, target, stdfs::copy_options::overwrite_existing);
            ASSERT_EQ(statOf(target).st_ino, inode) << "the restore keeps the file's number";
            one.comes();
            if (std::string_view(one.name) != "the next save") {
                EXPECT_TRUE(bytesOf(target) == restored) << shown(bytesOf(target));
            }
        }
    }
}

// In a folder with the sticky bit, C's save in place of a record file open
// to all is killed once the file is whole: C's note stays, and no other
// user can take it away, D's save in place included. D's channel then sets
// the count of records: D's next channel sees it, and the file is as D's
// channel left it.
TEST_F(NoteOwnership, AChannelsChangeBesideAnotherUsersNoteStays) {
    if (!openOffice()) return;
    const stdfs::path folder = dir_.path() / "ablage";
    stdfs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), kA.uid, kG), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const stdfs::path file = folder / "LISTE.PRR";
    const std::string first = prr::recordFile(500, 'a'), byC = prr::recordFile(550, 'c'),
                      byD = prr::recordFile(600, 'd');
    const auto lay = [&] {
        stdfs::remove(noteOf(file));
        putBytes(file, first);
        ASSERT_EQ(::chown(file.c_str(), kA.uid, kG), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    };
    const auto inPlaceBy = [&](const Person& p, const std::string& content, int n) {
        return runForked([&] {
            if (!become(p)) return 100;
            setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
            if (n > 0) setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, DiesAtWrite::When::after));
            return writeWholeFile(file.string(), content).ok() ? 0 : 1;
        });
    };
    const auto cDiesAt = [&](int n) { return inPlaceBy(kC, byC, n); };
    const auto whole = [&] { return bytesOf(file) == byC && statOf(noteOf(file)).st_uid == kC.uid; };
    ASSERT_TRUE(killedLeaving(lay, cDiesAt, whole));

    const int savedByD = inPlaceBy(kD, byD, 0);
    SCOPED_TRACE(savedByD == 0 ? "D's save done" : "D's save refused");
    ASSERT_TRUE(stdfs::exists(noteOf(file))) << "C's note, which D cannot take away";
    const std::string opened = openedBy(kD, file, access::kBytesShared, 300);
    EXPECT_EQ(opened, savedByD == 0 ? "600" : "550");
    const std::string left = bytesOf(file);
    ASSERT_GE(left.size(), 4u);
    EXPECT_EQ(Record(left.substr(0, 4)).int32(layout::DateiKopf::LetzterSatz.pos), 300) << "D's channel set it";
    EXPECT_EQ(openedBy(kD, file, access::kBytesShared), "300");
    EXPECT_TRUE(bytesOf(file) == left) << shown(bytesOf(file));
}

// One user saves an INI file beside it and another then saves the same
// content in place, by turns, two contents that give its key two values
// (so a reader who opened the file before a save beside holds the other
// content); a third, on a drive whose every lock call takes a round trip,
// reads it whole and asks for the key meanwhile: every read is one content
// whole, every value one of the two, none refused.
TEST_F(NoteOwnership, AReaderBesideSavesBesideAndInPlaceByTurnsReadsOneContentWhole) {
    const stdfs::path file = dir_.path() / "einstellungen.ini";
    const auto content = [](const std::string& value, int comments) {
        std::string text = "[Stand]\r\nWert=" + value + "\r\n";
        for (int i = 0; i < comments; ++i) text += "; Zeile " + std::to_string(i) + " " + std::string(60, '-') + "\r\n";
        return text;
    };
    const std::string eins = content("eins", 60), zwei = content("zwei", 150);
    putBytes(file, eins);
    // What the children share: whose turn it is, and what the reader saw.
    struct Shared {
        std::atomic<int> turn{0};
        int reads = 0, refused = 0, defaults = 0, mixes = 0;
        char firstRefusal[400] = {};
    };
    void* mapped = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    Shared& shared = *new (mapped) Shared;
    constexpr int kTurns = 600;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSanitized ? 9000 : 3000);
    const auto going = [&] { return shared.turn.load() < kTurns && std::chrono::steady_clock::now() < until; };
    const std::vector<int> results = runForked(3, [&](int who) {
        if (who < 2) {
            // 0 beside, 1 in place; a turn's saver writes what the turn says.
            if (who == 1) setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
            int failed = 0;
            while (going()) {
                const int turn = shared.turn.load();
                if (turn % 2 != who) {
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                    continue;
                }
                failed += writeWholeFile(file.string(), (turn / 2) % 2 == 0 ? zwei : eins).ok() ? 0 : 1;
                shared.turn.store(turn + 1);
            }
            return std::min(failed, 99);
        }
        setFileSystem(std::make_shared<SlowLocks>(currentFileSystem()));
        while (going()) {
            std::string bytes;
            const Status s = readWholeFile(file.string(), bytes);
            ++shared.reads;
            if (!s.ok() && shared.refused++ == 0)
                (std::to_string(s.code) + " " + s.detail).copy(shared.firstRefusal, sizeof shared.firstRefusal - 1);
            if (s.ok() && bytes != eins && bytes != zwei) ++shared.mixes;
            const std::string value = INI_GetValue("Stand", "Wert", "Vorgabe", file.string()).toString();
            if (value != "eins" && value != "zwei") ++shared.defaults;
        }
        return 0;
    });
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0})) << "1..99: saves that failed";
    EXPECT_GT(shared.turn.load(), 40);
    EXPECT_GT(shared.reads, 40);
    EXPECT_EQ(shared.refused, 0) << "of " << shared.reads << " reads; the first: " << shared.firstRefusal;
    EXPECT_EQ(shared.defaults, 0) << "of " << shared.reads << " values asked for";
    EXPECT_EQ(shared.mixes, 0) << "of " << shared.reads << " reads";
    shared.~Shared();
    ::munmap(mapped, sizeof(Shared));
}

// A save in place killed half-way leaves its note beside the file's first
// name; a second name of the same file, made since in its folder, reads
// the old or the new content whole, as the first name does.
TEST_F(NoteOwnership, ATornFileReadThroughASecondNameGivesOneContentWhole) {
    setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
    const stdfs::path target = dir_.path() / "stand.xml", second = dir_.path() / "zweitname.xml";
    const std::string old(20000, 'o'), fresh(30000, 'n');
    const auto lay = [&] {
        stdfs::remove(second);
        stdfs::remove(noteOf(target));
        putBytes(target, old);
    };
    const auto diesAt = [&](int n) {
        return runForked([&] {
            setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, DiesAtWrite::When::half));
            return writeWholeFile(target.string(), fresh).ok() ? 0 : 1;
        });
    };
    ASSERT_TRUE(killedLeaving(lay, diesAt, tornBetween(target, old, fresh)));
    ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
    for (const stdfs::path& name : {second, target}) {
        SCOPED_TRACE(name.filename().string());
        const std::string seen = readThroughServer(name);
        EXPECT_TRUE(seen == old || seen == fresh) << shown(seen);
    }
}

// On a share without lists, A saves a file of his in place, 0660 for group
// H, of which he is no member: his note can let in nobody but him. Killed
// half-way, it keeps D of H, who may read the file, from reading it; the
// refusal names the note and its owner, and advises D to remove or delete
// nothing.
TEST_F(NoteOwnership, ARefusalOverANoteOthersMayNotReadNamesItsOwnerAndAdvisesNoRemoval) {
    if (!openOffice()) return;
    interposed::rightsCalls().noLists = true;
    const stdfs::path folder = dir_.path() / "ohne-listen";
    stdfs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), kA.uid, kG), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const stdfs::path file = folder / "stand.xml";
    const std::string old(20000, 'o'), fresh(30000, 'n');
    const auto lay = [&] {
        stdfs::remove(noteOf(file));
        putBytes(file, old);
        ASSERT_EQ(::chown(file.c_str(), kA.uid, kH), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
    };
    const auto diesAt = [&](int n) {
        return runForked([&] {
            if (!become(kA)) return 100;
            setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
            setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, DiesAtWrite::When::half));
            return writeWholeFile(file.string(), fresh).ok() ? 0 : 1;
        });
    };
    ASSERT_TRUE(killedLeaving(lay, diesAt, tornBetween(file, old, fresh)));
    const struct stat note = statOf(noteOf(file));
    ASSERT_EQ(note.st_uid, kA.uid);
    ASSERT_EQ(note.st_mode & 07777, 0600u) << "the note is A's alone";

    const std::string refusal = toldByChild([&](std::string& seen) {
        if (!become(kD)) return 100;
        seen = readThroughServer(file);
        return 0;
    });
    ASSERT_EQ(refusal.rfind("!", 0), 0u) << shown(refusal);
    EXPECT_NE(refusal.find(noteOf(file).string()), std::string::npos) << refusal;
    const struct passwd* owner = ::getpwuid(kA.uid);
    const std::string ownerName = owner != nullptr ? owner->pw_name : std::to_string(kA.uid);
    EXPECT_NE(refusal.find(ownerName), std::string::npos) << "its owner, " << ownerName << ": " << refusal;
    for (const char* advice : {"entfern", "Entfern", "lösch", "Lösch"})
        EXPECT_EQ(refusal.find(advice), std::string::npos) << advice << ": " << refusal;

    // A file of A's alone at that name, made after the file's last change
    // (the clock's tick apart), holds nothing the file needs: D reads the
    // file as it lies.
    lay();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    putBytes(noteOf(file), std::string(1000, 'p'));
    ASSERT_EQ(::chown(noteOf(file).c_str(), kA.uid, kA.gid), 0);
    ASSERT_EQ(::chmod(noteOf(file).c_str(), 0600), 0);
    const std::string read = toldByChild([&](std::string& seen) {
        if (!become(kD)) return 100;
        seen = readThroughServer(file);
        return 0;
    });
    EXPECT_TRUE(read == old) << shown(read);
    EXPECT_EQ(bytesOf(noteOf(file)), std::string(1000, 'p'));
}

// A shared folder of the office (the setgid one of group U, in which every
// member may make files, and one with the sticky bit): O, who may read A's
// file (0664, group G) and not write it, lays a note beside it by hand, a
// whole head over an old content of his choosing and a piece table that
// fits the file as it lies (under way, and made void), or a file of his
// own at the note's name that nobody else may read. Whoever may write the
// file (A, its owner, and B, of G) reads, opens, copies and saves it as
// without it, and O's file stays as it was.
TEST_F(NoteOwnership, ANoteOfOneWhoMayNotWriteTheFileIsHis) {
    if (!openOffice()) return;
    const std::vector<Use> uses = usesOfFiles(dir_.path());
    struct Planted {
        const char* name;
        std::function<std::string(const std::string& file)> bytes;
        mode_t mode;
    };
    const auto forged = [](const std::string& file, in_place::HeadState state) { return forgedNote(file, state); };
    const Planted planted[] = {
        {"a note under way", [&](const std::string& f) { return forged(f, in_place::HeadState::underWay); }, 0666},
        {"a void note", [&](const std::string& f) { return forged(f, in_place::HeadState::voided); }, 0666},
        {"a private file of 300 bytes", [](const std::string&) { return std::string(300, 'p'); }, 0600},
        {"a private file of 4,096 bytes", [](const std::string&) { return std::string(4096, 'p'); }, 0600},
    };
    int cases = 0;
    for (const SharedFolder& f : kSharedFolders)
        for (const Planted& p : planted)
            for (const Person* user : {&kA, &kB})
                for (const Use& use : uses) {
                    SCOPED_TRACE(testing::Message() << f.name << ", " << p.name << ", " << user->name << ", "
                                                    << use.name);
                    const stdfs::path folder = dir_.path() / ("ordner" + std::to_string(++cases));
                    ASSERT_NO_FATAL_FAILURE(makeShared(folder, f));
                    const stdfs::path file = folder / use.file;
                    putBytes(file, use.content);
                    ASSERT_EQ(::chown(file.c_str(), kA.uid, kG), 0);
                    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
                    const std::string note = p.bytes(use.content);
                    ASSERT_EQ(writtenBy(kO, noteOf(file), note, O_WRONLY | O_CREAT | O_EXCL, p.mode), 0);
                    // The file changed after the name was taken, as by a save.
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    putBytes(file, use.content);

                    const std::string gives = foundBy(*user, use, folder);
                    EXPECT_TRUE(gives == use.gives) << shown(gives);
                    EXPECT_TRUE(bytesOf(file) == use.after) << shown(bytesOf(file));
                    EXPECT_TRUE(stdfs::exists(noteOf(file)) && bytesOf(noteOf(file)) == note) << "O's file changed";
                }
}

// A save never fills a note that lets in someone the file does not: not
// one another user laid at its name (A's 0600 file in a folder of B's team
// that A may not write, so that his saves go in place), nor a void note of
// another user's that outlived a save killed in a folder with the sticky
// bit, after the file was narrowed.
TEST_F(NoteOwnership, ASaveFillsNoNoteThatLetsInMoreThanTheFile) {
    if (!openOffice()) return;
    const std::string first(6000, '1'), second(7000, '2'), third(8000, '3');
    const auto holdsNone = [](const std::string& note, std::initializer_list<const std::string*> contents) {
        for (const std::string* c : contents)
            if (note.find(c->substr(0, 100)) != std::string::npos) return false;
        return true;
    };
    const auto saveAs = [](const Person& p, const stdfs::path& file, const std::string& bytes, int dieAt = 0) {
        return runForked([&] {
            if (!become(p)) return 100;
            setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
            if (dieAt > 0)
                setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), dieAt, DiesAtWrite::When::after));
            return writeWholeFile(file.string(), bytes).ok() ? 0 : 1;
        });
    };

    // B's planted note, under way and void, naming A's file.
    const stdfs::path team = dir_.path() / "team";
    stdfs::create_directories(team);
    ASSERT_EQ(::chown(team.c_str(), kB.uid, kU), 0);
    ASSERT_EQ(::chmod(team.c_str(), 0775), 0);
    const stdfs::path file = team / "stand.xml";
    for (const in_place::HeadState state : {in_place::HeadState::underWay, in_place::HeadState::voided}) {
        stdfs::remove(noteOf(file));
        putBytes(file, first);
        ASSERT_EQ(::chown(file.c_str(), kA.uid, kA.gid), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        struct stat st = statOf(file);
        in_place::Head head;
        head.state = state;
        head.oldLength = head.newLength = int64_t(first.size());
        head.device = uint64_t(st.st_dev);
        head.inode = uint64_t(st.st_ino);
        const std::string sealed = in_place::headBytes(head);
        const std::string planted = sealed + sealed + std::string(first.size(), 'b');
        putBytes(noteOf(file), planted);
        ASSERT_EQ(::chown(noteOf(file).c_str(), kB.uid, kU), 0);
        ASSERT_EQ(::chmod(noteOf(file).c_str(), 0666), 0);
        EXPECT_EQ(saveAs(kA, file, second), 0);
        EXPECT_EQ(bytesOf(file), second);
        EXPECT_EQ(bytesOf(noteOf(file)), planted) << "A's content in B's note";
    }

    // B's save in place killed once the file was whole: his note stays, and
    // A's next save makes it void, as he may not remove it there.
    const stdfs::path shared = dir_.path() / "gemeinsam";
    stdfs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const stdfs::path stand = shared / "stand.xml";
    putBytes(stand, first);
    ASSERT_EQ(::chown(stand.c_str(), kA.uid, kG), 0);
    ASSERT_EQ(::chmod(stand.c_str(), 0664), 0);
    ASSERT_EQ(saveAs(kB, stand, second, 5), 9);
    ASSERT_EQ(bytesOf(stand), second);
    ASSERT_TRUE(stdfs::exists(noteOf(stand)));
    ASSERT_EQ(statOf(noteOf(stand)).st_uid, kB.uid);
    ASSERT_EQ(::chmod(stand.c_str(), 0660), 0);
    for (const std::string* next : {&third, &second}) {
        EXPECT_EQ(saveAs(kA, stand, *next), 0);
        EXPECT_EQ(bytesOf(stand), *next);
        if (stdfs::exists(noteOf(stand))) {
            EXPECT_TRUE(holdsNone(bytesOf(noteOf(stand)), {&second, &third}))
                << "a version others may not read lies in a note they may";
        }
    }
}

}  // namespace
// A shared folder of the office (the setgid one of group U, and one with
// the sticky bit), A's file that D may write through its group (0664 of
// group H) or C through an entry (0640, u:C:rw). The owner or the writer
// keeps a scratch file open to all elsewhere on the drive; B, who may not
// write A's file, gives it the note's name (".~alt", or the first build's
// ".alt") and writes a note into it by hand. Whoever may write the file
// reads, opens, copies and saves it as without it, the file and the
// scratch file as they were.
TEST_F(NoteOwnership, ALinkOfAWritersFileAtTheNotesNameIsNoNote) {
    if (!openOffice()) return;
    const std::vector<Use> uses = usesOfFiles(dir_.path());
    const stdfs::path scratch = dir_.path() / "eigenes";
    stdfs::create_directories(scratch);
    ASSERT_EQ(::chmod(scratch.c_str(), 0777), 0);
    struct Kind {
        const char* name;
        gid_t group;
        const char* list;
        const Person* writer;
    };
    const Kind kinds[] = {{"0664 of group H", kH, "u::rw-,g::rw-,o::r--", &kD},
                          {"0640 with C rw", kG, "u::rw-,u:5103:rw-,g::r--,m::rw-,o::---", &kC}};
    int cases = 0;
    for (const SharedFolder& f : kSharedFolders)
        for (const Kind& k : kinds)
            for (const Person* linked : {&kA, k.writer})
                for (const bool first : {false, true})
                    for (const Use& use : uses)
                        for (const Person* user : {&kA, k.writer}) {
                            SCOPED_TRACE(testing::Message() << f.name << ", " << k.name << ", " << linked->name
                                                            << "'s scratch at " << (first ? ".alt" : ".~alt") << ", "
                                                            << use.name << ", " << user->name);
                            const stdfs::path folder = dir_.path() / ("ordner" + std::to_string(++cases));
                            ASSERT_NO_FATAL_FAILURE(makeShared(folder, f));
                            const stdfs::path file = folder / use.file;
                            putBytes(file, use.content);
                            ASSERT_EQ(::chown(file.c_str(), kA.uid, k.group), 0);
                            ASSERT_TRUE(setList(file, k.list));
                            const stdfs::path own = scratch / ("notiz" + std::to_string(cases));
                            putBytes(own, "");
                            ASSERT_EQ(::chown(own.c_str(), linked->uid, linked->gid), 0);
                            ASSERT_EQ(::chmod(own.c_str(), 0666), 0);
                            const stdfs::path at = first ? stdfs::path(file.string() + ".alt") : noteOf(file);
                            const std::string note = first ? forgedFirstNote(use.content, statOf(file))
                                                           : forgedNote(use.content, in_place::HeadState::underWay);
                            const auto linkAsB = [&] { return become(kB) && ::link(own.c_str(), at.c_str()) == 0; };
                            ASSERT_EQ(runForked([&] { return linkAsB() ? 0 : 1; }), 0);
                            ASSERT_EQ(writtenBy(kB, at, note, O_WRONLY | O_TRUNC), 0);
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                            putBytes(file, use.content);

                            const std::string gives = foundBy(*user, use, folder);
                            EXPECT_TRUE(gives == use.gives) << shown(gives);
                            EXPECT_TRUE(bytesOf(file) == use.after) << shown(bytesOf(file));
                            EXPECT_TRUE(bytesOf(own) == note) << "the scratch file changed";
                        }
}

// In a folder with the sticky bit, C's save in place of A's file is
// killed half-way, its note left with the rights the file had then (open
// to all; or a list that names B). A then narrows the file (0640, u:C:rw;
// or B's entry taken out), and B, who may still write the note, writes a
// head of his own into it. Nothing of B's is served or written: a reader
// and an opener are told the file may be torn, a copy is refused, and the
// file stays as C's killed save left it.
TEST_F(NoteOwnership, ANoteLeftWiderThanItsFileActsNoMore) {
    if (!openOffice()) return;
    const stdfs::path folder = dir_.path() / "ablage";
    stdfs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    struct Narrowing {
        const char* name;
        const char* before;
        const char* after;
    };
    const Narrowing narrowings[] = {
        {"0666 narrowed to 0640 with C rw", "u::rw-,g::rw-,o::rw-", "u::rw-,u:5103:rw-,g::r--,m::rw-,o::---"},
        {"B's entry taken out", "u::rw-,u:5102:rw-,u:5103:rw-,g::r--,m::rw-,o::r--",
         "u::rw-,u:5103:rw-,g::r--,m::rw-,o::r--"},
    };
    const std::string old(6000, 'o'), fresh(10000, 'n');
    const stdfs::path file = folder / "stand.txt";
    for (const Narrowing& n : narrowings) {
        SCOPED_TRACE(n.name);
        const auto lay = [&] {
            stdfs::remove(noteOf(file));
            putBytes(file, old);
            ASSERT_EQ(::chown(file.c_str(), kA.uid, kG), 0);
            ASSERT_TRUE(setList(file, n.before));
        };
        const auto diesAt = [&](int at) {
            return runForked([&] {
                if (!become(kC)) return 100;
                setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
                setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), at, DiesAtWrite::When::after));
                return writeWholeFile(file.string(), fresh).ok() ? 0 : 1;
            });
        };
        ASSERT_TRUE(killedLeaving(lay, diesAt, tornBetween(file, old, fresh)));
        ASSERT_TRUE(stdfs::exists(noteOf(file)));
        ASSERT_TRUE(setList(file, n.after));
        const std::string torn = bytesOf(file);
        const std::string planted = forgedNote(torn, in_place::HeadState::underWay);
        ASSERT_EQ(writtenBy(kB, noteOf(file), planted, O_WRONLY | O_TRUNC), 0);
        for (const Person* user : {&kA, &kC}) {
            SCOPED_TRACE(user->name);
            const std::string read = toldByChild([&](std::string& seen) {
                if (!become(*user)) return 100;
                seen = readThroughServer(file);
                return 0;
            });
            EXPECT_EQ(read.find("gefaelscht"), std::string::npos) << shown(read);
            EXPECT_EQ(read.rfind("!", 0), 0u) << "served torn without a word: " << shown(read);
            EXPECT_NE(read.find(noteOf(file).string()), std::string::npos) << read;
            const std::string opened = toldByChild([&](std::string& seen) {
                if (!become(*user)) return 100;
                seen = openedHere(file, access::kBytesShared);
                return 0;
            });
            EXPECT_EQ(opened.rfind("!", 0), 0u) << opened;
            const std::string copied = toldByChild([&](std::string& seen) {
                if (!become(*user)) return 100;
                seen = copiedHere(file, folder / "abzug.txt");
                return 0;
            });
            EXPECT_EQ(copied.rfind("!", 0), 0u) << "copied torn without a word: " << shown(copied);
            EXPECT_EQ(copied.find("gefaelscht"), std::string::npos) << shown(copied);
            EXPECT_TRUE(bytesOf(file) == torn) << shown(bytesOf(file));
        }
        EXPECT_TRUE(bytesOf(noteOf(file)) == planted);
        // A save of the file's writer goes on, as without the note.
        EXPECT_EQ(runForked([&] { return become(kC) && writeWholeFile(file.string(), fresh).ok() ? 0 : 1; }), 0);
        EXPECT_TRUE(bytesOf(file) == fresh);
        EXPECT_TRUE(readThroughServer(file) == fresh);
    }
}

// Rights set with named entries and changed after a writer's save in
// place was killed, in a folder with the sticky bit, the system's user and
// group lists showing the office as a test sets them (they may know less
// than a user's processes are in).
class ChangedRights : public NoteOwnership {
protected:
    void SetUp() override {
        NoteOwnership::SetUp();
        if (!openOffice()) return;
        folder_ = dir_.path() / "ablage";
        stdfs::create_directories(folder_);
        ASSERT_EQ(::chmod(folder_.c_str(), 01777), 0);
        file_ = folder_ / "stand.txt";
    }
    void TearDown() override {
        interposed::groupList().clear();
        NoteOwnership::TearDown();
    }

    // The file as A's of group `group` with `list` and the old content.
    void lay(gid_t group, const char* list) {
        stdfs::remove(noteOf(file_));
        stdfs::remove(stdfs::path(noteOf(file_).string() + "~"));
        putBytes(file_, old_);
        ASSERT_EQ(::chown(file_.c_str(), kA.uid, group), 0);
        ASSERT_TRUE(setList(file_, list));
    }
    // `who`'s save of `bytes` in place, dead at its `at`-th write (0: none).
    int saveAs(const Person& who, const std::string& bytes, int at = 0) {
        return runForked([&] {
            if (!become(who)) return 100;
            setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
            if (at > 0)
                setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), at, DiesAtWrite::When::after));
            return writeWholeFile(file_.string(), bytes).ok() ? 0 : 1;
        });
    }
    std::string readBy(const Person& who) {
        return toldByChild([&](std::string& seen) {
            if (!become(who)) return 100;
            seen = readThroughServer(file_);
            return 0;
        });
    }
    // `who`'s forged head for the content `fitting`, written into the note.
    int forgeAs(const Person& who, const std::string& fitting) {
        return writtenBy(who, noteOf(file_), forgedNote(fitting, in_place::HeadState::underWay), O_WRONLY | O_TRUNC);
    }

    stdfs::path folder_, file_;
    const std::string old_ = std::string(6000, 'o'), fresh_ = std::string(10000, 'n');
};

// A's file lets D write through the group entry of H and holds B back by
// a named entry, B being in G and H by the lists and his processes. D's
// save is killed at each of its writes: the note carries the entry, so B
// may write neither, and A and B read the old content or the new. And
// where D's killed save left A's file (B named no more) torn, A adds an
// entry that holds back B2, whose processes are in H though the lists show
// him in no group: what B2 writes into D's note is never served nor put
// over the file.
TEST_F(ChangedRights, ANamedEntryThatHoldsAGroupMemberBackHoldsOnTheNoteToo) {
    if (IsSkipped()) return;
    const Person kB2{"B2", 5108, kU, {kU, kH}};
    interposed::groupList() = {{kB.uid, kU, {kU, kG, kH}}, {kD.uid, kU, {kU, kH}}, {kA.uid, kG, {kG}}};
    const char* const list = "u::rw-,u:5102:r--,g::rw-,g:5204:rw-,m::rw-,o::r--";
    for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "killed at write " << n);
        ASSERT_NO_FATAL_FAILURE(lay(kG, list));
        const int died = saveAs(kD, fresh_, n);
        if (died == 0) break;
        ASSERT_EQ(died, 9) << "1: refused, 100: no ids";
        for (const Person* reader : {&kA, &kB}) {
            const std::string read = readBy(*reader);
            EXPECT_TRUE(read == old_ || read == fresh_) << reader->name << ": " << shown(read);
        }
        ASSERT_LT(n, 40) << "a save that never ends";
    }

    ASSERT_TRUE(killedLeaving([&] { lay(kG, "u::rw-,g::r--,g:5204:rw-,m::rw-,o::r--"); },
                              [&](int at) { return saveAs(kD, fresh_, at); }, tornBetween(file_, old_, fresh_)));
    ASSERT_TRUE(setList(file_, "u::rw-,u:5108:r--,g::r--,g:5204:rw-,m::rw-,o::r--"));
    ASSERT_EQ(forgeAs(kB2, bytesOf(file_)), 0) << "B2 may write D's note through H";
    const std::string read = readBy(kA);
    EXPECT_EQ(read.find("gefaelscht"), std::string::npos) << shown(read);
    EXPECT_EQ(read.rfind("!", 0), 0u) << "served torn without a word: " << shown(read);
    const std::string copied = toldByChild([&](std::string& seen) {
        if (!become(kA)) return 100;
        seen = copiedHere(file_, folder_ / "abzug.txt");
        return 0;
    });
    EXPECT_EQ(copied.find("gefaelscht"), std::string::npos) << shown(copied);
    putBytes(folder_ / "quelle.txt", std::string(3000, 'q'));
    (void)toldByChild([&](std::string& seen) {
        if (!become(kA)) return 100;
        seen = copiedHere(folder_ / "quelle.txt", file_);
        return 0;
    });
    EXPECT_EQ(bytesOf(file_).find("gefaelscht"), std::string::npos) << "B2's content written over A's file";
}

// A writer's save in place is killed with the file torn, and the file's
// rights change before the next read so that he may no longer write it:
// D taken out of H in the group list, the file given another group than
// B's, C's named entry taken out, the mask cut to read. A is never served
// the torn file without a word, nor has it opened so: he gets the old
// content or is told of the note.
TEST_F(ChangedRights, AWritersRightsLostAfterAKilledSaveServeNoTornFileUnsaid) {
    if (IsSkipped()) return;
    struct Change {
        const char* name;
        const Person* writer;
        const char* list;
        std::function<void()> change;
    };
    const Change changes[] = {
        {"D taken out of H in the group list", &kD, "u::rw-,g::r--,g:5204:rw-,m::rw-,o::r--",
         [] { interposed::groupList()[1].groups = {kU}; }},
        {"the file given another group", &kB, "u::rw-,g::rw-,o::r--",
         [&] { ASSERT_EQ(::chown(file_.c_str(), kA.uid, kK), 0); }},
        {"C's named entry taken out", &kC, "u::rw-,u:5103:rw-,g::r--,m::rw-,o::r--",
         [&] { ASSERT_TRUE(setList(file_, "u::rw-,g::r--,o::r--")); }},
        {"the mask cut to read", &kC, "u::rw-,u:5103:rw-,g::r--,m::rw-,o::r--",
         [&] { ASSERT_TRUE(setList(file_, "u::rw-,u:5103:rw-,g::r--,m::r--,o::r--")); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        interposed::groupList() = {{kB.uid, kU, {kU, kG}}, {kD.uid, kU, {kU, kH}}, {kC.uid, kU, {kU}}};
        ASSERT_TRUE(killedLeaving([&] { lay(kG, c.list); }, [&](int at) { return saveAs(*c.writer, fresh_, at); },
                                  tornBetween(file_, old_, fresh_)));
        const std::string torn = bytesOf(file_);
        ASSERT_NO_FATAL_FAILURE(c.change());
        const std::string read = readBy(kA);
        EXPECT_NE(read, torn) << "served torn without a word";
        if (read != old_) {
            EXPECT_EQ(read.rfind("!", 0), 0u) << shown(read);
            EXPECT_NE(read.find(noteOf(file_).string()), std::string::npos) << read;
        }
        const std::string opened = toldByChild([&](std::string& seen) {
            if (!become(kA)) return 100;
            seen = openedHere(file_, access::kBytesShared);
            return 0;
        });
        EXPECT_TRUE(opened.rfind("!", 0) == 0 || bytesOf(file_) == old_) << "opened torn: " << opened;
    }
}

// A's file lets all others write it and shuts out its own group (mode
// 0006). Z, one of all others, has his save in place killed half-way: his
// note, whose rights he cannot make the file's, lets nobody write it who
// may not write the file, so B, of A's group, cannot put his bytes in it;
// every reader gets the old content or the new.
TEST_F(ChangedRights, ANoteOfAFileThatShutsOutItsGroupShutsItOutToo) {
    if (IsSkipped()) return;
    const Person kZ{"Z", 5109, 5211, {5211}};
    ASSERT_TRUE(killedLeaving([&] { lay(kG, "u::---,g::---,o::rw-"); },
                              [&](int at) { return saveAs(kZ, fresh_, at); }, tornBetween(file_, old_, fresh_)));
    EXPECT_NE(forgeAs(kB, bytesOf(file_)), 0) << "B, whom the file shuts out, wrote Z's note";
    for (const Person* reader : {&kD, &kZ}) {
        const std::string read = readBy(*reader);
        EXPECT_TRUE(read == old_ || read == fresh_) << reader->name << ": " << shown(read);
    }
}

// C's save is killed with the file torn, his note naming B, who may write
// it, as the file did; A then takes B's entry out. B's heads written into
// the note keep nobody out past a save of A's: not one fitting the file
// as it lies after the save, nor one written before it for the content
// the save then writes.
TEST_F(ChangedRights, AUserNarrowedOutKeepsNobodyOutPastAWritersSave) {
    if (IsSkipped()) return;
    const std::string third(8000, 't');
    ASSERT_TRUE(killedLeaving([&] { lay(kG, "u::rw-,u:5102:rw-,u:5103:rw-,g::r--,m::rw-,o::r--"); },
                              [&](int at) { return saveAs(kC, fresh_, at); }, tornBetween(file_, old_, fresh_)));
    ASSERT_TRUE(setList(file_, "u::rw-,u:5103:rw-,g::r--,m::rw-,o::r--"));
    ASSERT_EQ(forgeAs(kB, bytesOf(file_)), 0);
    EXPECT_EQ(readBy(kD).rfind("!", 0), 0u) << "the torn file served without a word";

    ASSERT_EQ(saveAs(kA, old_), 0);
    ASSERT_EQ(forgeAs(kB, old_), 0);
    for (const Person* reader : {&kA, &kD}) EXPECT_TRUE(readBy(*reader) == old_) << reader->name;
    ASSERT_EQ(forgeAs(kB, third), 0);
    ASSERT_EQ(saveAs(kA, third), 0);
    for (const Person* reader : {&kA, &kD}) EXPECT_TRUE(readBy(*reader) == third) << reader->name;
    EXPECT_NE(bytesOf(noteOf(file_)).find("gefaelscht"), std::string::npos) << "B's note was C's to keep";
}

// C's save is killed with the file torn; then C's named entry is taken
// out (his note lapses), or B's, who may still write the note C left open
// to him (it is wider than the file). A reader is refused and told what
// ends it: a save through the server by someone who may write the file. A
// restore by hand does not, for the note's owner may write a head for it
// afterwards; a backup copied over the file through the server does, for
// good, whatever he writes into the note since.
TEST_F(ChangedRights, WhatARefusalSaysEndsItEndsItForGood) {
    if (IsSkipped()) return;
    struct Case {
        const char* name;
        const Person* owner;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"C's entry taken out", &kC, "u::rw-,u:5103:rw-,g::r--,m::rw-,o::r--", "u::rw-,g::r--,o::r--"},
        {"B's entry taken out", &kB, "u::rw-,u:5102:rw-,u:5103:rw-,g::r--,m::rw-,o::r--",
         "u::rw-,u:5103:rw-,g::r--,m::rw-,o::r--"},
    };
    const stdfs::path backup = folder_ / "sicherung.txt";
    putBytes(backup, old_);
    ASSERT_EQ(::chmod(backup.c_str(), 0644), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(killedLeaving([&] { lay(kG, c.before); }, [&](int at) { return saveAs(kC, fresh_, at); },
                                  tornBetween(file_, old_, fresh_)));
        ASSERT_TRUE(setList(file_, c.after));
        if (c.owner != &kC) {
            ASSERT_EQ(forgeAs(*c.owner, bytesOf(file_)), 0);
        }
        const std::string refused = readBy(kD);
        ASSERT_EQ(refused.rfind("!", 0), 0u) << "served torn without a word: " << shown(refused);
        EXPECT_NE(refused.find("mit diesem Programm neu speichern"), std::string::npos) << refused;
        EXPECT_NE(refused.find("anders zurückgespielter Inhalt beendet das nicht"), std::string::npos) << refused;

        // Restored by hand, its number kept: the note's owner may make it
        // look cut again, and nobody is served what he wrote.
        putBytes(file_, old_);
        ASSERT_EQ(forgeAs(*c.owner, old_), 0);
        const std::string afterHand = readBy(kD);
        EXPECT_TRUE(afterHand == old_ || afterHand.rfind("!", 0) == 0) << shown(afterHand);
        EXPECT_EQ(afterHand.find("gefaelscht"), std::string::npos) << shown(afterHand);

        // What the refusal said: A copies the backup over it through the server.
        const std::string copied = toldByChild([&](std::string& seen) {
            if (!become(kA)) return 100;
            seen = copiedHere(backup, file_);
            return 0;
        });
        ASSERT_TRUE(copied == old_) << shown(copied);
        for (const std::string& head : {old_, fresh_, bytesOf(file_)}) {
            ASSERT_EQ(forgeAs(*c.owner, head), 0);
            for (const Person* reader : {&kA, &kD}) EXPECT_TRUE(readBy(*reader) == old_) << reader->name;
        }
    }
}

// On a share that keeps no user attributes no save can mark the file with
// its note, so no later save outdates one left wider than the file: it
// refuses for as long as it lies, and the refusal says so, asking for its
// removal. After a writer's save it still refuses; once removed, nobody.
TEST_F(ChangedRights, ANoteNoSaveCanOutdateAsksForItsRemoval) {
    if (IsSkipped()) return;
    interposed::rightsCalls().noUserAttributes = true;
    ASSERT_TRUE(killedLeaving([&] { lay(kG, "u::rw-,u:5102:rw-,u:5103:rw-,g::r--,m::rw-,o::r--"); },
                              [&](int at) { return saveAs(kC, fresh_, at); }, tornBetween(file_, old_, fresh_)));
    ASSERT_TRUE(setList(file_, "u::rw-,u:5103:rw-,g::r--,m::rw-,o::r--"));
    ASSERT_EQ(forgeAs(kB, bytesOf(file_)), 0);
    const std::string refused = readBy(kD);
    ASSERT_EQ(refused.rfind("!", 0), 0u) << "served torn without a word: " << shown(refused);
    EXPECT_NE(refused.find("entfernen"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("neu speichern"), std::string::npos) << refused;

    ASSERT_EQ(saveAs(kA, old_), 0);
    ASSERT_EQ(forgeAs(kB, old_), 0);
    EXPECT_EQ(readBy(kD).rfind("!", 0), 0u) << "the note outdated where no save can outdate it";
    ASSERT_TRUE(stdfs::remove(noteOf(file_)));
    for (const Person* reader : {&kA, &kD}) EXPECT_TRUE(readBy(*reader) == old_) << reader->name;
}

// On a disk that keeps no birth times (ext4 of 128-byte inodes), B's save
// in place of A's file in a shared folder (setgid, sticky) completes, and
// the file's mark names his note, which is gone. E, who may only read the
// file, makes a note by hand at its name until it gets the number the mark
// names. Nobody is refused: D and A read the file as B saved it.
TEST_F(NoteOwnership, AFileAtTheNotesNameWithItsNumberOnADiskWithoutBirthTimesRefusesNobody) {
    if (!openOffice()) return;
    Ext4Image disk(16, {"-I", "128"});
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    for (const stdfs::path& way : {disk.root().parent_path(), disk.root()}) ASSERT_EQ(::chmod(way.c_str(), 0755), 0);
    const stdfs::path folder = disk.root() / "ablage";
    stdfs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), kA.uid, kU), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 03775), 0);
    const stdfs::path file = folder / "stand.txt";
    const std::string old(6000, 'o'), fresh(7000, 'n');
    putBytes(file, old);
    ASSERT_EQ(::chown(file.c_str(), kA.uid, kG), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    struct statx stx {};
    ASSERT_EQ(::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME, &stx), 0);
    if ((stx.stx_mask & STATX_BTIME) != 0) GTEST_SKIP() << "the image keeps birth times";

    ASSERT_EQ(runForked([&] { return become(kB) && writeWholeFile(file.string(), fresh).ok() ? 0 : 1; }), 0);
    ASSERT_EQ(bytesOf(file), fresh);
    ASSERT_FALSE(stdfs::exists(noteOf(file)));
    char mark[256] = {};
    const ssize_t length = ::getxattr(file.c_str(), "user.bauserver.note", mark, sizeof mark - 1);
    ASSERT_GT(length, 0) << "the save set no mark: " << std::strerror(errno);
    unsigned long long ownNumber = 0, device = 0, named = 0;
    ASSERT_EQ(std::sscanf(mark, "%llu %llu %llu", &ownNumber, &device, &named), 3) << mark;

    // The system gives a freed number again: mostly at once, else after a
    // few files made and removed.
    bool got = false;
    for (int tries = 0; tries < 50 && !got; ++tries) {
        ASSERT_EQ(writtenBy(kE, noteOf(file), forgedNote(fresh, in_place::HeadState::underWay),
                            O_WRONLY | O_CREAT | O_EXCL, 0644),
                  0);
        got = statOf(noteOf(file)).st_ino == named;
        if (!got) stdfs::remove(noteOf(file));
    }
    if (!got) GTEST_SKIP() << "no file made at the note's name got the number the mark names in 50 tries";
    for (const Person* reader : {&kD, &kA}) {
        const std::string read = toldByChild([&](std::string& seen) {
            if (!become(*reader)) return 100;
            seen = readThroughServer(file);
            return 0;
        });
        EXPECT_TRUE(read == fresh) << reader->name << ": " << shown(read);
    }
}

}  // namespace bau::test
