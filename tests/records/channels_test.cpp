/*
 * Checks how files are opened on numbered channels, from creating the header area of a missing
 * file to what remains when a call of the file layer fails. Most tests open through the fixture,
 * which hands back the channel, the record count and whether the file was already open, and then
 * compare the bytes on disk, read past the channel layer. Channels and file numbers are shared
 * state: a second open can join an existing channel, and the fixture closes everything after each
 * test so that numbering starts at 1 again. Some tests replace the file system or the dialog host
 * to count calls, inject faults or script answers.
 */
#include "core/automation_error.h"
#include "base/project_basics.h"
#include "base/qv4.h"
#include "base/trace.h"
#include "base/settings.h"
#include "base/strings.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/dates.h"
#include "records/file_header.h"
#include "records/file_numbers.h"
#include "records/io_error_dialog.h"
#include "tests/records/channel_fixture.h"

#include <ctime>
#include <filesystem>
#include <optional>

namespace bau::test {
namespace {

namespace K = layout::DateiKopf;

// The current day as the day number the file header stores, taken from local time and not from
// UTC.
int32_t today() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return util::dayNumberFromYmd(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

using Channels = ChannelTest;

TEST_F(Channels, MissingFileIsCreatedWithItsHeaderArea) {
    // Longer than the six characters the header keeps, so the test also covers the cut to
    // "MEIERH"; the company name is shorter than its 40 and gets padded with blanks.
    einstellungen().glUsr = "MEIERHOFER";
    einstellungen().AnwenderFirma = "Bau GmbH";
    Opened o = open("P1.PLV", access::kRecordsShared);
    ASSERT_EQ(o.kanal.nr, 1);
    EXPECT_EQ(o.anz, 40);
    EXPECT_FALSE(o.wasOpen);

    std::string bytes = get("P1.PLV");
    // 40 header records of 384 bytes make 15360 bytes. A new file therefore counts 40 records, and
    // its first data record is 41.
    ASSERT_EQ(bytes.size(), 15360u);
    Record kopf(bytes.substr(0, 64));
    EXPECT_EQ(kopf.int32(K::LetzterSatz.pos), 40);
    EXPECT_EQ(kopf.int32(K::ErsterDatensatz.pos), 41);
    EXPECT_EQ(kopf.int16(K::Formatwert.pos), 400);
    EXPECT_EQ(kopf.int16(K::Satzlaenge.pos), 384);
    EXPECT_EQ(kopf.int16(K::Anlagedatum.pos), today());
    EXPECT_EQ(kopf.text(K::Benutzer), "MEIERH");
    EXPECT_EQ(kopf.text(K::Firmenname), "Bau GmbH" + std::string(32, ' '));
    EXPECT_EQ(kopf.text(K::Reserve), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(64), std::string(15360 - 64, '\0'));

    std::string pfad;
    int16_t satzlaenge = 0, modus = 0, erster = 0, format = 0;
    DB_KanalInfo(1, &pfad, &satzlaenge, &modus, &erster, &format);
    // The path comes back filled with blanks to a fixed 200 characters, so callers have to trim it
    // before use.
    EXPECT_EQ(pfad.size(), 200u);
    EXPECT_EQ(RTrim(pfad), at("P1.PLV"));
    EXPECT_EQ(satzlaenge, 384);
    EXPECT_EQ(modus, 100);
    EXPECT_EQ(erster, 41);
    EXPECT_EQ(format, 400);
}

TEST_F(Channels, HeaderAreaSizesFollowTheExtension) {
    struct Case {
        const char* name;
        std::size_t bytes;
        int32_t anz;
    } cases[] = {
        {"A.PRR", 64, 1},          // the header record alone
        {"b.pvf", 64 * 20, 20},    // the ending is upper-cased for the lookup
        {"C.PAM", 4096, 1},
        {"D.K3R", 896 * 5, 5},
        {"E.PPL", 256 * 40, 40},
    };
    // The byte mode is used here to show that the header area is created there just as in the
    // record modes.
    for (const Case& c : cases) {
        Opened o = open(c.name, access::kBytesShared);
        EXPECT_GT(o.kanal.nr, 0) << c.name;
        EXPECT_EQ(o.anz, c.anz) << c.name;
        EXPECT_EQ(get(c.name).size(), c.bytes) << c.name;
    }
}

TEST_F(Channels, FileShorterThanItsHeaderAreaIsMadeNew) {
    // The 200 bytes fall short of the 256-byte header area, so the content is discarded and not
    // extended: no "x" survives. Two records of 128 bytes give the count 2.
    put("S.PFS", std::string(200, 'x'));  // header area 256 bytes
    Opened o = open("S.PFS", access::kRecordsShared);
    EXPECT_EQ(o.anz, 2);
    std::string bytes = get("S.PFS");
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(Record(bytes.substr(0, 64)).int16(K::Satzlaenge.pos), 128);
    EXPECT_EQ(bytes.substr(64), std::string(192, '\0'));
}

TEST_F(Channels, ExistingFileKeepsItsHeaderRecordLengthAndTheTableFirstRecord) {
    // The header disagrees with the table on purpose. Count 7, format 399 and record length 200
    // are taken from the file, but the first data record is 2 by the extension and not the 5
    // stored here.
    Record kopf(std::size_t(400), '\0');
    kopf.setInt32(K::LetzterSatz.pos, 7);
    kopf.setInt32(K::ErsterDatensatz.pos, 5);
    kopf.setInt16(K::Formatwert.pos, 399);
    kopf.setInt16(K::Satzlaenge.pos, 200);
    put("X.PDD", kopf.bytes());
    Opened o = open("X.PDD", access::kRecordsShared);
    EXPECT_EQ(o.anz, 7);
    int16_t satzlaenge = 0, erster = 0, format = 0;
    DB_KanalInfo(o.kanal.nr, nullptr, &satzlaenge, nullptr, &erster, &format);
    EXPECT_EQ(satzlaenge, 200);
    EXPECT_EQ(erster, 2);
    EXPECT_EQ(format, 399);
    EXPECT_EQ(get("X.PDD").size(), 400u);  // nothing written
}

// An existing file costs one open in the channel's own mode and one read of
// its header: no measuring by name and no open for the header alone, so a
// read-only channel is had while another opener denies writing.
TEST_F(Channels, AnExistingFileIsOpenedOnceInItsModeAndItsHeaderReadOnce) {
    struct Case {
        int16_t mode;
        bool writable;
    } cases[] = {{access::kRecordsReadOnly, false}, {access::kRecordsShared, true},
                 {access::kRecordsDenyWrite, true}, {access::kBytesShared, true}};
    // Creates the file beforehand, so that the loop measures opens of an existing file only.
    open("E.PRR", access::kRecordsShared);
    DB_CloseAll();
    int16_t denier = 0;  // another opener that lets others read only
    ASSERT_TRUE(openFileNumber(at("E.PRR"), OpenMode{Access::read, false, Share::denyWrite}, denier).ok());
    // The read-only case has to come first: the denier still holds the file then, and a writing
    // mode would be refused. The DB_CloseAll at the end of that first turn releases the denier for
    // the others.
    for (const Case& c : cases) {
        // A new counting layer for each mode starts its counts at zero, so the figures below
        // belong to a single open.
        auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
        setFileSystem(faulty);
        Opened o = open("E.PRR", c.mode);
        setFileSystem(nullptr);
        ASSERT_GT(o.kanal.nr, 0) << c.mode;
        EXPECT_EQ(o.anz, 1) << c.mode;
        EXPECT_EQ(channelFile(o.kanal)->writable(), c.writable) << c.mode;
        EXPECT_EQ(faulty->calls(FsCall::open), 1) << c.mode;
        EXPECT_EQ(faulty->calls(FsCall::fileSize), 0) << c.mode;
        EXPECT_EQ(faulty->calls(FsCall::read), 1) << c.mode;
        EXPECT_EQ(faulty->calls(FsCall::write), 0) << c.mode;
        DB_CloseAll();  // the denier's number too: the writing modes come after it
    }
}

TEST_F(Channels, ReuseRules) {
    // Folder and name come to 224 characters. The channel keeps only 200 of them, so the full path
    // never matches the stored one and a second open gets its own channel.
    std::string longName = std::string(220 - dir_.folder().size(), 'n') + ".PRR";
    struct Case {
        int16_t first;
        int16_t second;
        std::string firstName, secondName;
        bool reused;
    } cases[] = {
        {103, 102, "R1.PRR", "R1.PRR", true},
        {100, 100, "R2.PRR", "R2.PRR", true},
        {102, 100, "R3.PRR", "R3.PRR", false},
        {100, 101, "R4.PRR", "R4.PRR", false},
        {200, 200, "R5.PRR", "R5.PRR", true},
        {200, 102, "R6.PRR", "R6.PRR", false},  // a byte channel serves its own mode only
        {100, 100, "R7.PRR", "r7.PRR", false},  // another letter case is another path
        {100, 100, longName, longName, false},  // stored cut to 200 characters
    };
    for (const Case& c : cases) {
        Opened a = open(c.firstName, c.first);
        Opened b = open(c.secondName, c.second);
        ASSERT_GT(a.kanal.nr, 0) << c.firstName;
        ASSERT_GT(b.kanal.nr, 0) << c.secondName;
        EXPECT_EQ(b.kanal == a.kanal, c.reused) << c.first << " " << c.second << " " << c.secondName;
        EXPECT_EQ(b.wasOpen, c.reused) << c.secondName;
        EXPECT_EQ(b.anz, 1);
    }
}

TEST_F(Channels, RefusedRequestsOpenNothing) {
    std::string kurz = "A.PR  ";  // four characters once trimmed
    Opened o;
    // DB_Open trims the caller's own string in place, which is why a variable is passed and
    // compared afterwards.
    DB_Open(kurz, access::kRecordsShared, o.kanal, o.anz, o.wasOpen);
    EXPECT_EQ(kurz, "A.PR");
    EXPECT_EQ(o.kanal.nr, 0);
    EXPECT_EQ(o.anz, 0);

    o = open("Daten.XYZ", access::kRecordsShared);
    EXPECT_EQ(o.kanal.nr, 0);
    EXPECT_FALSE(exists("Daten.XYZ"));

    // An unknown mode is noticed only after a missing file was created.
    o = open("Neu.PRR", 104);
    EXPECT_EQ(o.kanal.nr, 0);
    // The new file stays on disk with its 64-byte header record although the open failed; the
    // channel and its file number are given back.
    EXPECT_EQ(get("Neu.PRR").size(), 64u);
    EXPECT_EQ(openChannels(), 0);
    EXPECT_EQ(freeFileNumber(), 1);
}

TEST_F(Channels, CloseByAReuserKeepsTheChannelAndTheFirstOpenerEndsItForAll) {
    Opened first = open("C.PRR", access::kRecordsDenyWrite);
    Opened second = open("C.PRR", access::kRecordsReadOnly);
    ASSERT_TRUE(second.wasOpen);
    Kanal held = second.kanal;
    // wasOpen is true for the joined open, so this close does nothing and even leaves the caller's
    // channel value as it was. Passing the flag from the matching DB_Open is what keeps the first
    // opener's channel alive.
    DB_Close(second.kanal, second.wasOpen);
    EXPECT_EQ(second.kanal, held);
    EXPECT_EQ(openChannels(), 1);
    std::string data;
    EXPECT_TRUE(readRecord(held, 1, data).ok());

    // The first opener's flag is false, so the channel really ends. Copies such as held are not
    // reset, but each access through them fails with a bad file number.
    DB_Close(first.kanal, first.wasOpen);
    EXPECT_EQ(first.kanal.nr, 0);
    EXPECT_EQ(openChannels(), 0);
    EXPECT_EQ(readRecord(held, 1, data).code, err::kBadFileNumber);
}

TEST_F(Channels, DeadChannelNeverReachesTheFileThatGotItsNumber) {
    Opened a = open("A.PRR", access::kRecordsShared);
    DB_CloseAll();
    EXPECT_EQ(openChannels(), 0);
    Opened b = open("B.PRR", access::kRecordsShared);
    // The precondition of the test: both channels carry the same number, so the number alone
    // cannot tell the dead one from the live one.
    ASSERT_EQ(b.kanal.nr, a.kanal.nr);
    const std::string before = get("B.PRR");

    std::string data;
    EXPECT_EQ(readRecord(a.kanal, 1, data).code, err::kBadFileNumber);
    EXPECT_EQ(writeRecord(a.kanal, 1, std::string(64, 'x')).code, err::kBadFileNumber);
    EXPECT_EQ(writeBytes(a.kanal, 1, "x").code, err::kBadFileNumber);
    EXPECT_EQ(truncateFile(a.kanal, 0).code, err::kBadFileNumber);
    EXPECT_EQ(lockRange(a.kanal).code, err::kBadFileNumber);
    EXPECT_EQ(channelFile(a.kanal), nullptr);
    // The count routine raises an error, whereas the record and byte routines return a code.
    EXPECT_THROW(DB_PutAnz(9, a.kanal), AutomationError);
    // Only the caller's stale value is reset to 0. The checks below make sure that B, now holding
    // that number, is still open and unchanged.
    DB_Close(a.kanal, false);  // closes nothing
    EXPECT_EQ(a.kanal.nr, 0);

    EXPECT_EQ(get("B.PRR"), before);
    EXPECT_EQ(channelFor(b.kanal.nr), b.kanal);
    EXPECT_TRUE(readRecord(b.kanal, 1, data).ok());
}

TEST_F(Channels, RecordAccessChecksLengthsAndPadsPastTheEnd) {
    Opened o = open("R.PBF", access::kRecordsShared);  // F 128
    std::string data;
    // One byte more than the record length of 128 is refused for reading and writing alike, and
    // record numbers start at 1.
    EXPECT_EQ(readRecord(o.kanal, 1, data, 129).code, err::kBadRecordLength);
    EXPECT_EQ(writeRecord(o.kanal, 2, std::string(129, 'x')).code, err::kBadRecordLength);
    EXPECT_EQ(readRecord(o.kanal, 0, data).code, err::kBadRecordNumber);
    // A short record is written as it is, without padding: two full records and 3 bytes give 259.
    // Reading it back fills the missing 125 bytes with zeros.
    ASSERT_TRUE(writeRecord(o.kanal, 3, "abc").ok());
    EXPECT_EQ(get("R.PBF").size(), 2u * 128 + 3);
    ASSERT_TRUE(readRecord(o.kanal, 3, data).ok());
    EXPECT_EQ(data, "abc" + std::string(125, '\0'));
    // A buffer that held a longer read before keeps none of it past the end.
    data.assign(300, 'x');
    // Byte positions count from 1. Record 3 starts at byte 257, so 258 is the "b" of "abc", and
    // the 198 bytes past the end of the file read as zeros.
    ASSERT_TRUE(readBytes(o.kanal, 2 * 128 + 2, 200, data).ok());
    EXPECT_EQ(data, "bc" + std::string(198, '\0'));
    // A number outside the channel table gives a subscript error, while the unset channel 0 counts
    // as a bad file number.
    EXPECT_EQ(readRecord(Kanal{51, 1}, 1, data).code, err::kSubscript);
    EXPECT_EQ(readRecord(Kanal{}, 1, data).code, err::kBadFileNumber);

    Opened r = open("R.PBF", access::kRecordsReadOnly);  // reuses the 100 channel
    EXPECT_TRUE(r.wasOpen);
    // The read-only request for R.PBF was served by the writable channel, so a file not yet open
    // is needed to get a channel that refuses writes.
    Opened ro = open("Q.PBF", access::kRecordsReadOnly);
    EXPECT_EQ(writeRecord(ro.kanal, 2, "x").code, err::kPathFileAccess);
    EXPECT_EQ(writeBytes(ro.kanal, 1, "x").code, err::kPathFileAccess);
}

TEST_F(Channels, CountInTheHeader) {
    Opened o = open("Z.PLT", access::kRecordsShared);
    // Replaces the count in the header only; the record length checked below must survive.
    DB_PutAnz(77, o.kanal);
    int32_t anz = 0;
    DB_GetAnz(anz, o.kanal);
    EXPECT_EQ(anz, 77);
    EXPECT_EQ(Record(get("Z.PLT").substr(0, 64)).int16(K::Satzlaenge.pos), 128);  // the rest stays

    Opened ro = open("Y.PLT", access::kRecordsReadOnly);
    try {
        DB_PutAnz(5, ro.kanal);
        ADD_FAILURE() << "a read-only channel took the count";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::kPathFileAccess);
    }
    // A channel outside 1 to 50 is error 9 for every routine without a trap.
    EXPECT_EQ(raisedError([] { DB_KanalInfo(51); }), err::kSubscript);
    // Here channel 0 is a subscript error too, unlike in readRecord, where it is a bad file
    // number.
    for (Kanal k : {Kanal{}, Kanal{-1, 0}, Kanal{51, 1}}) {
        EXPECT_EQ(raisedError([&] { DB_GetAnz(anz, k); }), err::kSubscript) << k.nr;
        EXPECT_EQ(raisedError([&] { DB_PutAnz(3, k); }), err::kSubscript) << k.nr;
    }

    // Through the open project: a missing file is created and closed again.
    projektBasis().AktPrjPfad = at("PROJ");
    // With the flag set the channel is ignored and the path is built from the project path and the
    // extension. The missing PROJ.PSA is created with 20 header records of 128 bytes, and its
    // channel is closed again before the call returns.
    DB_GetAnz(anz, Kanal{}, true, "PSA");
    EXPECT_EQ(anz, 20);
    EXPECT_EQ(get("PROJ.PSA").size(), 128u * 20);
    EXPECT_EQ(openChannels(), 2);  // Z.PLT and Y.PLT only
}

TEST_F(Channels, KillFile) {
    Opened a = open("K1.PRR", access::kRecordsShared);
    Opened b = open("K2.PRR", access::kRecordsShared);
    // The higher number goes first, so that the entry of channel 2 can be looked at while channel
    // 1 is still open.
    DB_KillFile(2, at("K2.PRR"), b.kanal);
    EXPECT_FALSE(exists("K2.PRR"));
    int16_t modus = -1;
    DB_KanalInfo(2, nullptr, nullptr, &modus);
    EXPECT_EQ(modus, 0);  // the entry goes with the number

    DB_KillFile(1, at("K1.PRR"), a.kanal);
    EXPECT_FALSE(exists("K1.PRR"));
    EXPECT_EQ(a.kanal.nr, 0);
    EXPECT_EQ(openChannels(), 0);

    put("Leer.PRR", "");
    Kanal none;
    // With file number 0 nothing is deleted, even though the file exists and is empty.
    DB_KillFile(0, at("Leer.PRR"), none);
    EXPECT_TRUE(exists("Leer.PRR"));
}

TEST_F(Channels, SharedModeFallsBackToReadWhenWritingIsRefused) {
    // The file must exist before the fault is set; otherwise the first open counted would be the
    // one that finds it missing.
    open("F.PRR", access::kRecordsReadOnly);  // creates it
    DB_CloseAll();
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    // Only the first open fails. The second attempt, for reading, succeeds, so the caller gets a
    // channel that looks normal but refuses each write with a path/file access error.
    faulty->failAt(FsCall::open, 1, err::kPathFileAccess);  // the open for writing
    Opened o = open("F.PRR", access::kRecordsShared);
    ASSERT_GT(o.kanal.nr, 0);
    EXPECT_FALSE(channelFile(o.kanal)->writable());
    EXPECT_EQ(writeRecord(o.kanal, 2, "x").code, err::kPathFileAccess);
}

TEST_F(Channels, AbortedCreateLeavesNoChannelAndNoHalfWrittenHeader) {
    // Every failing call of the file layer is answered with Abbrechen; after
    // each run the file is as it was before or has its whole header area.
    struct Case {
        const char* name;
        std::optional<std::string> before;  // nothing: the file is missing
        std::size_t area;
    } cases[] = {{"F.PLV", std::nullopt, 15360}, {"S.PFS", std::string(200, 'x'), 256}};
    for (const Case& c : cases) {
        // Puts the starting state back before the first run and after each later one, so that no
        // run builds on what the one before left behind.
        auto reset = [&] {
            std::filesystem::remove(dir_.path() / c.name);
            if (c.before) put(c.name, *c.before);
        };
        reset();
        int completed = 0;
        int runs = runWithFaults(
            [&] {
                if (open(c.name, access::kRecordsShared).kanal.nr > 0) ++completed;
            },
            [&](const FaultRun& run) {
                std::string bytes = get(c.name);
                // A missing file reads as empty text, so value_or("") lets the same comparison
                // serve both cases. If the bytes differ from the start, the header area has to be
                // there in full, with its format value.
                if (bytes != c.before.value_or("")) {
                    ASSERT_EQ(bytes.size(), c.area) << c.name << " run " << run.run;
                    EXPECT_EQ(Record(bytes.substr(0, 64)).int16(K::Formatwert.pos), 400) << c.name << " run " << run.run;
                }
                // A run may have ended with an open channel. After closing, number 1 must be free
                // again, which shows that an aborted open kept no file number.
                DB_CloseAll();
                EXPECT_EQ(freeFileNumber(), 1) << c.name << " run " << run.run;
                reset();
            });
        EXPECT_GT(runs, 5) << c.name;
        EXPECT_GE(completed, 1) << c.name;  // faults of the size query or the close do not stop it
    }
}

TEST_F(Channels, WiederholenRepeatsTheFailedStepUntilTheFaultIsGone) {
    auto host = std::make_shared<ScriptedDialogHost>();
    setDialogHost(host);
    (void)textdienst().GetText(1110);  // the dialog's texts are read before the calls are counted
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    // Only the first attempt to create the file fails, so a single repeat is enough and exactly
    // one dialog is expected.
    faulty->failAt(FsCall::createWhole, 1, err::kDiskFull);  // the new file with its header area
    // Index 1 of Cmd1 is the repeat button; the script answers one dialog only.
    host->form({FormAction::press("Cmd1", 1)});
    logEventHook() = [](int32_t, const std::string&, const std::string&, int16_t) {};  // no event log calls counted

    Opened o = open("W.PLV", access::kRecordsShared);
    ASSERT_EQ(o.kanal.nr, 1);
    EXPECT_EQ(o.anz, 40);
    EXPECT_EQ(get("W.PLV").size(), 15360u);
    ASSERT_EQ(host->forms().size(), 1u);
    EXPECT_EQ(host->forms()[0].title, "Fehler 61");
    // The context names the routine, the full path and the access mode, joined by bars.
    EXPECT_EQ(FehlerKontext(), "DB_Open | " + at("W.PLV") + " | 100");
    // Only the failed step ran again.
    EXPECT_EQ(faulty->calls(FsCall::createWhole), 2);
    EXPECT_EQ(faulty->calls(FsCall::open), 2);  // the one that finds it missing, the channel's
    EXPECT_EQ(freeFileNumber(), 2);
}

TEST_F(Channels, RefusalsAndAChannelAboveFiftyAreShownInTheDialog) {
    auto host = std::make_shared<ScriptedDialogHost>();
    setDialogHost(host);
    std::vector<std::string> messages;
    // Records the caption and the message line of a dialog before the next scripted action answers
    // it.
    auto note = [&] {
        return FormAction::call([&](FormModel& f) { messages.push_back(f.Caption() + ": " + f.control("L1", 4).Caption()); });
    };
    // Whatever the answer to an internal error, the open gives up.
    for (int i = 0; i < 3; ++i) host->form({note(), FormAction::press("Cmd1", 1)});
    Opened o;
    std::string kurz = "x.ab";
    DB_Open(kurz, access::kRecordsShared, o.kanal, o.anz, o.wasOpen);
    open("Daten.XYZ", access::kRecordsShared);
    open("Neu.PRR", 104);
    // Other file users hold 1 to 50: the channel would be 51.
    for (int i = 0; i < 50; ++i) {
        int16_t nr = 0;
        ASSERT_TRUE(openFileNumber(at("Neu.PRR"), OpenMode{Access::read}, nr).ok());
    }
    host->form({note(), FormAction::press("Cmd1", 0)});
    Opened hoch = open("Hoch.PRR", access::kRecordsShared);
    EXPECT_EQ(hoch.kanal.nr, 0);
    // Number 51 is free again, so the refused open did not keep the file number it had been given.
    EXPECT_EQ(freeFileNumber(), 51);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Fehler: Der Dateiname ist zu kurz.",
                            "Fehler: Open Fehler (unbekanter Dateityp)",
                            "Fehler 104: Unbekannte Zugriffsart.",
                            "Fehler 9: " + errorText(err::kSubscript),
                        }));
}

TEST_F(Channels, EndOfAQV4ObjectClosesEveryChannel) {
    Opened o = open("Q.PRR", access::kRecordsShared);
    { QV4 qv4; }
    // The channel was opened before the QV4 object existed and not through it, yet the end of that
    // object closes it as well.
    EXPECT_EQ(openChannels(), 0);
    EXPECT_EQ(channelFile(o.kanal), nullptr);
}

TEST_F(Channels, OpenAndCloseAreTraced) {
    std::string log = at("trace.log");
    ASSERT_TRUE(traceSwitchOnForTest(log, true, 3));
    Opened o = open("T.PRR", access::kRecordsShared);
    // Joins the channel of the first open, which the trace has to show as KanWasOpen = Wahr.
    Opened again = open("T.PRR", access::kRecordsReadOnly);
    EXPECT_EQ(again.kanal, o.kanal);
    DB_Close(o.kanal, o.wasOpen);
    traceSwitchOff();
    std::string text = get("trace.log");
    std::vector<std::string> expected = {
        "BIBModul01: DB_Open()",
        "BIBModul01: Name = '" + at("T.PRR") + "'; Accessmode = 100",
        "BIBModul01: Kanal = 1; KanWasOpen = Falsch",
        "BIBModul01: ~DB_Open()",
        "BIBModul01: Kanal = 1; KanWasOpen = Wahr",
        "BIBModul01: DB_Close()",
        "BIBModul01: ~DB_Close()",
    };
    // Each search starts behind the previous hit, so the lines must appear in this order, while
    // other trace output may stand between them.
    std::size_t from = 0;
    for (const std::string& line : expected) {
        std::size_t at = text.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
        from = at + line.size();
    }
}

}  // namespace
}  // namespace bau::test
