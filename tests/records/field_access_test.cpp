/*
 * Checks reading and writing of single fields inside fixed-length records, and the check of a
 * chain head against the block count of a side file. The fixture fills record 2 of a file with
 * known bytes; the tests then call the field functions on it, and those that write read the record
 * back to see what changed and what did not. Field positions count from 1, while the string
 * offsets in the checks count from 0. Tests that swap the file system close the channels and open
 * them again, so that later calls run through the new layer.
 */
#include "core/automation_error.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/number_images.h"
#include "records/field_access.h"
#include "records/io_error_dialog.h"
#include "tests/records/channel_fixture.h"

#include <memory>

namespace bau::test {
namespace {

using util::CVL;
using util::MKD;
using util::MKI;
using util::MKL;

// A file of records of 128 bytes (".PDD"): record 2 holds "AB" and ten
// blanks at 1-12, a Long at 13-16 whose highest byte is a blank, and "x"
// everywhere else.
class FieldAccess : public ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        host_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(host_);
        kanal_ = open("F.PDD", access::kRecordsShared).kanal;
        satz_ = std::string(128, 'x');
        satz_.replace(0, 12, "AB          ");
        // MKL stores the low byte first, so 0x20414243 becomes 43 42 41 20 and the blank lands on
        // byte 16, the end of the field, where a trimming read would lose it.
        satz_.replace(12, 4, MKL(0x20414243));
        ASSERT_TRUE(writeRecord(kanal_, 2, satz_).ok());
    }

    // Reads through kanal_, so a test that reopens the file must assign the new channel to kanal_
    // first. A failed read is reported but does not end the test.
    std::string record(int32_t r) {
        std::string data;
        EXPECT_TRUE(readRecord(kanal_, r, data).ok());
        return data;
    }

    std::shared_ptr<ScriptedDialogHost> host_;
    Kanal kanal_;
    std::string satz_;
};

TEST_F(FieldAccess, GetFeldTakesTheFieldAndTrimsItsBlanks) {
    EXPECT_TRUE(DB_GetFeld(Kanal{}, 2, 128, 1, 12).isEmpty());
    // A record length of 300 gives Empty without an error, while the 256 further down raises one,
    // although both exceed the channel's 128.
    EXPECT_TRUE(DB_GetFeld(kanal_, 2, 300, 1, 12).isEmpty());
    EXPECT_EQ(DB_GetFeld(kanal_, 2, 128, 1, 12), Variant("AB"));
    EXPECT_EQ(DB_GetFeld(kanal_, 2, 128, 126, 10), Variant("xxx"));  // the record ends first
    // Byte 129 lies just past the record: the result is an empty string, not Empty.
    EXPECT_EQ(DB_GetFeld(kanal_, 2, 128, 129, 4), Variant(""));
    try {
        DB_GetFeld(kanal_, 2, 256, 1, 4);  // longer than the channel's records
        // Reached only when nothing was thrown. The catch is written out because the error's
        // number is checked too.
        ADD_FAILURE();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kBadRecordLength);
    }
}

TEST_F(FieldAccess, BinaryReadKeepsATrailingBlankOfANumberImage) {
    Variant feld = DB_GetFeldBinaer(kanal_, 2, 128, 13, 4);
    ASSERT_TRUE(feld.isString());
    EXPECT_EQ(feld.toString().size(), 4u);
    // With the blank trimmed, three bytes would be left and the number could not be rebuilt.
    EXPECT_EQ(CVL(feld.toString()), 0x20414243);
    EXPECT_EQ(DB_GetFeldBinaer(kanal_, 2, 128, 1, 12), Variant("AB          "));
    EXPECT_TRUE(DB_GetFeldBinaer(kanal_, 2, 300, 1, 4).isEmpty());
    EXPECT_TRUE(DB_GetFeldBinaer(Kanal{}, 2, 128, 1, 4).isEmpty());
}

TEST_F(FieldAccess, WriteByteWritesTheImageIntoTheFieldOnly) {
    // Most expected texts run past the field, to show that the bytes after it keep their "x".
    // Strings are cut or filled with blanks to the width, so "ABC" in 6 bytes gives "ABC   ".
    // Numbers are cut but not filled: a Long in 2 bytes keeps its low half, and an Integer in 4
    // bytes changes just the first 2. Booleans are written as the Integers -1 and 0.
    struct Case {
        Variant wert;
        int16_t start, breite;
        std::string expected;  // bytes from start on, as far as given
        bool written;
    } cases[] = {
        {Variant("ABC"), 20, 6, "ABC   x", true},
        {Variant("ABCDEFGH"), 20, 6, "ABCDEFx", true},
        {Variant(int32_t{0x04030201}), 20, 4, MKL(0x04030201) + "x", true},
        {Variant(int32_t{0x04030201}), 20, 2, MKL(0x04030201).substr(0, 2) + "xx", true},
        {Variant(int16_t{-2}), 20, 4, MKI(-2) + "xx", true},
        {Variant(1.5), 20, 8, MKD(1.5) + "x", true},
        {Variant(true), 20, 2, MKI(-1) + "x", true},
        {Variant(false), 20, 2, MKI(0) + "x", true},
        {Variant(1.5f), 20, 4, "xxxxx", false},   // Single: no image
        {Variant(), 20, 4, "xxxxx", false},       // Empty
        {Variant("YZWV"), 127, 6, "YZ", true},     // cut at the record's end
    };
    for (const Case& c : cases) {
        // Puts the known bytes back, so that one case's write cannot hide or fake the result of
        // the next.
        ASSERT_TRUE(writeRecord(kanal_, 2, satz_).ok());
        EXPECT_EQ(DB_WriteByte(kanal_, 2, 128, c.start, c.breite, c.wert), c.written) << c.expected;
        std::string satz = record(2);
        EXPECT_EQ(satz.substr(std::size_t(c.start - 1), c.expected.size()), c.expected);
        EXPECT_EQ(satz.substr(0, 19), satz_.substr(0, 19));
    }
    EXPECT_EQ(record(3), std::string(128, '\0'));  // nothing spilled into the next record
    EXPECT_FALSE(DB_WriteByte(kanal_, 2, 300, 1, 2, Variant("ab")));
    // The last case of the loop started at 127, so Offset = 1 comes from the refused call: it
    // leaves its context behind even though no dialog follows.
    EXPECT_EQ(FehlerKontext(), "DB_WriteByte | Satznummer = 2 | Offset = 1");
    EXPECT_TRUE(host_->shown().empty());
}

TEST_F(FieldAccess, WriteByteOnAReadOnlyChannelIsSilentButNotReportedAsWritten) {
    Kanal lesen = open("L.PDD", access::kRecordsReadOnly).kanal;
    EXPECT_FALSE(DB_WriteByte(lesen, 1, 128, 20, 2, Variant("ab")));
    EXPECT_TRUE(host_->shown().empty());
    EXPECT_EQ(get("L.PDD").size(), 128u);
}

TEST_F(FieldAccess, FailedWriteAsksWithAllFourButtons) {
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    // The channel from SetUp was opened before the faulty layer was in place. Closing it makes the
    // old kanal_ useless, hence the new assignment.
    DB_CloseAll();
    kanal_ = open("F.PDD", access::kRecordsShared).kanal;
    std::string buttons;
    // Copies the button states while the form is shown; the press must come after it in the
    // script, since that ends the dialog.
    auto look = FormAction::call([&](FormModel& f) {
        for (int16_t k = 0; k < 4; ++k) buttons += f.control("Cmd1", k).Enabled() ? '1' : '0';
    });

    // Makes the next write fail, once. Ignorieren then gives up: the call returns false and the
    // record stays as it was.
    faulty->failAt(FsCall::write, 1, err::kDeviceIo);
    host_->form({look, FormAction::press("Cmd1", 2)});  // Ignorieren
    EXPECT_FALSE(DB_WriteByte(kanal_, 2, 128, 20, 3, Variant("abc")));
    EXPECT_EQ(record(2), satz_);
    EXPECT_EQ(buttons, "1111");

    faulty->failAt(FsCall::write, 1, err::kDeviceIo);
    host_->form({FormAction::press("Cmd1", 1)});  // Wiederholen
    // The first attempt fails, the dialog answers Wiederholen and the second attempt gets through,
    // because the fault is used up by then.
    EXPECT_TRUE(DB_WriteByte(kanal_, 2, 128, 20, 3, Variant("abc")));
    EXPECT_EQ(record(2).substr(19, 3), "abc");

    // A dead channel fails like a closed file and is never written.
    Kanal tot = kanal_;
    DB_CloseAll();
    host_->form({FormAction::press("Cmd1", 0)});
    EXPECT_FALSE(DB_WriteByte(tot, 2, 128, 20, 3, Variant("def")));
    EXPECT_EQ(host_->forms().back().title, "Fehler 52");
}

// A file layer on which "another user" changes byte 1 of the file just
// before each write of this process reaches the disk.
class ConcurrentChange : public ForwardingFileSystem {
public:
    ConcurrentChange(std::shared_ptr<FileSystem> target, std::function<void()> change)
        : ForwardingFileSystem(std::move(target)), change_(std::move(change)) {}
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        // Files are wrapped when they are opened, so those opened before this layer was installed
        // write without triggering the change.
        if (s.ok()) file = std::make_unique<Writer>(std::move(file), change_);
        return s;
    }

private:
    struct Writer : ForwardingFile {
        Writer(std::unique_ptr<File> f, std::function<void()> change)
            : ForwardingFile(std::move(f)), change(std::move(change)) {}
        Status writeAt(int64_t offset, std::string_view data) override {
            // Runs after the caller has done its reading and before its bytes land, so a caller
            // that wrote back a whole record read earlier would wipe out the change.
            change();
            return ForwardingFile::writeAt(offset, data);
        }
        std::function<void()> change;
    };
    std::function<void()> change_;
};

TEST_F(FieldAccess, ChangeOfAnotherFieldBetweenReadAndWriteSurvives) {
    std::unique_ptr<File> other;
    // Must be opened before the layer below is installed: a wrapped `other` would call the change
    // again from within its own write, without end.
    ASSERT_TRUE(fileSystem().open(at("F.PDD"), OpenMode{}, other).ok());
    // Offset 128 + 40 is byte 41 of record 2, well clear of the field at 20 to 22 that the test
    // writes.
    setFileSystem(std::make_shared<ConcurrentChange>(currentFileSystem(),
                                                     [&] { (void)other->writeAt(128 + 40, "OTHER"); }));
    DB_CloseAll();
    kanal_ = open("F.PDD", access::kRecordsShared).kanal;
    ASSERT_TRUE(DB_WriteByte(kanal_, 2, 128, 20, 3, Variant("abc")));
    std::string satz = record(2);
    EXPECT_EQ(satz.substr(19, 3), "abc");
    EXPECT_EQ(satz.substr(40, 5), "OTHER");
}

TEST_F(FieldAccess, ChainHeadIsCheckedAgainstTheSideFileCount) {
    auto texte = std::make_shared<ScriptedTextService>();
    setTextdienst(texte);
    Kanal seite = open("F.BMF", access::kBytesShared).kanal;
    // Sets the side file's count to 10, the figure that the cases with `seite` are measured
    // against.
    DB_PutAnz(10, seite);
    // `kopf` is the head stored in the record, `anz` the count the caller believes in. The count
    // itself is still a valid head, so 10 of 10 passes. Zero and negative heads pass unchanged.
    // With a side file given, its own count decides: 9 against a stale 5 is kept because 9 <= 10,
    // while 11 is still refused. Head 1 is refused either way.
    struct Case {
        int32_t kopf;
        int32_t anz;
        const Kanal* seitenDatei;
        int32_t result;
        bool repaired;
    } cases[] = {
        {1, 10, nullptr, 0, true},     // the side file's header
        {11, 10, nullptr, 0, true},    // beyond the last block
        {10, 10, nullptr, 10, false},
        {0, 10, nullptr, 0, false},    // no chain
        {-3, 10, nullptr, -3, false},
        {9, 5, &seite, 9, false},      // the caller's count is stale: the side file has 10
        {11, 5, &seite, 0, true},
        {1, 5, &seite, 0, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeInRecord(kanal_, 2, 13, MKL(c.kopf)).ok());
        // Remembered so that a message left by an earlier case is not taken for one from this
        // call.
        std::size_t before = texte->calls().size();
        int32_t v = DB_GetFolgePtr(c.anz, kanal_, 2, 128, 13, 4, 128, Variant(" für ´Zuschlagsätze´ "),
                                   c.seitenDatei ? *c.seitenDatei : Kanal{});
        EXPECT_EQ(v, c.result) << c.kopf << " " << c.anz;
        // A refused head is also set to 0 in the record itself, not just in the result; an
        // accepted one stays as stored.
        EXPECT_EQ(CVL(record(2).substr(12, 4)), c.repaired ? 0 : c.kopf) << c.kopf;
        bool told = texte->calls().size() > before && texte->calls().back() == "MeldungZeigen 14270 19015";
        EXPECT_EQ(told, c.repaired) << c.kopf;
    }
    ASSERT_FALSE(host_->messageBoxes().empty());
    // The last case is a refused one, so a message box must exist, and it carries the text the
    // caller passed in.
    EXPECT_NE(host_->messageBoxes().back().text.find(" für ´Zuschlagsätze´ "), std::string::npos);
}

}  // namespace
}  // namespace bau::test
