/*
 * Drives LogEvent against a file of 256-byte records in temporary folders and reads the raw bytes
 * back. Record 1 is a header whose bytes 4 to 7 name the record written last; events go round the
 * records from 2 up to the ring size, which a registry setting controls. SetUp adds a registry
 * twin and a project path to the system twin of the base fixture, so the tests choose the values
 * they later expect in the file. Besides the fields and the ring they cover where the file lies,
 * failures, and two processes writing at once.
 */
#include "base/date_value.h"
#include "base/event_log.h"
#include "layouts/event_log_layout.h"
#include "base/project_basics.h"
#include "base/settings.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/registry/keys.h"
#include "platform/registry/registry_twin.h"
#include "platform/utility/dates.h"
#include "platform/utility/number_images.h"
#include "platform/utility/scramble.h"
#include "tests/errorlog/errorlog_fixture.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace bau::test {
namespace {

namespace satz = layout::EreignisSatz;

class EventLog : public ServerFolderTest {
protected:
    void SetUp() override {
        ServerFolderTest::SetUp();
        registry_ = std::make_shared<reg::RegistryTwin>();
        setRegistry(registry_);
        // BAU2024 is the stem of a file name, not a folder: the log lies at this path plus ".INT",
        // as projectLog() spells it.
        projektBasis().AktPrjPfad = project_.folder() + "BAU2024";
    }

    std::string projectLog() const { return project_.folder() + "BAU2024.INT"; }
    void maxLogEntries(const std::string& text) {
        registry_->putText(reg::HKEY_LOCAL_MACHINE, regkeys::kRegCommon, regval::MaxLogEntries, text);
    }
    static Record record(const std::string& file, int number) {
        // Records count from 1, so record 2 starts at byte 256. substr throws when that start lies
        // past the end of the file.
        return Record(file.substr(std::size_t(number - 1) * 256, 256));
    }
    static int32_t lastWritten(const std::string& file) { return util::CVL(file.substr(4, 4)); }
    // The record with its text fields deciphered.
    static Record plain(Record r) {
        // Running Encrypt over a stored text with the log's key gives the plain text back. r is a
        // copy, so the caller's record keeps its enciphered bytes.
        for (Field f : satz::kEnciphered) {
            std::string text = r.text(f);
            util::Encrypt(text, eventLogKey());
            r.setText(f, text);
        }
        return r;
    }
    // A log whose header names `last` as the record written last.
    void headerOnly(int32_t last) {
        std::string header(256, '\0');
        header.replace(4, 4, util::MKL(last));
        spit(projectLog(), header);
    }

    TempDir project_;
    std::shared_ptr<reg::RegistryTwin> registry_;
};

TEST_F(EventLog, FirstEventGoesToRecordTwoWithEveryFieldAndTheTextsEnciphered) {
    system_->user = "   " + std::string(40, 'U');  // trimmed, then cut to 30
    system_->computer = "BAUPC17";
    system_->version = {4, 5, 12};
    system_->windows = {2, 10, 0, 19045};
    system_->ticks = 123456;
    system_->administrator = true;
    system_->instances = 3;
    einstellungen().glInstallationsKennung = "INST000042";
    const std::string origin = "Form_Load" + std::string(61, 'x');
    // The day is taken before and after the event, so that a run across midnight still passes.
    const DateParts before = splitDate(Now());

    // LogEvent answers -1 when the event was written and 0 when it was lost.
    ASSERT_EQ(LogEvent(705, origin, "Zusatz", 0), -1);

    const std::string file = slurp(projectLog());
    ASSERT_EQ(file.size(), 512u);
    EXPECT_EQ(lastWritten(file), 2);
    EXPECT_EQ(file.substr(0, 4) + file.substr(8, 248), std::string(252, '\0'));

    const Record stored = record(file, 2);
    const Record r = plain(stored);
    EXPECT_EQ(r.int32(satz::eventNumber.pos), 705);
    const DateParts after = splitDate(Now());
    const int32_t day = r.int32(satz::date.pos);
    EXPECT_GE(day, util::dayNumberFromYmd(before.year, before.month, before.day));
    EXPECT_LE(day, util::dayNumberFromYmd(after.year, after.month, after.day));
    EXPECT_GE(r.int32(satz::time.pos), 0);
    EXPECT_LT(r.int32(satz::time.pos), 86400);
    EXPECT_EQ(r.int32(satz::tickCount.pos), 123456);
    EXPECT_EQ(r.int32(satz::flags.pos), 3);
    EXPECT_EQ(r.int32(satz::platform.pos), 2);
    EXPECT_EQ(r.int32(satz::major.pos), 10);
    EXPECT_EQ(r.int32(satz::minor.pos), 0);
    EXPECT_EQ(r.int32(satz::build.pos), 19045);
    EXPECT_EQ(r.int16(satz::instances.pos), 3);
    // The origin of 9 + 61 = 70 characters is cut to 60. Shorter texts are padded with blanks:
    // "Zusatz" takes 6 of 50, the version 10 of 14, the computer name 7 of 16.
    EXPECT_EQ(r.text(satz::origin), origin.substr(0, 60));
    EXPECT_EQ(r.text(satz::detail), "Zusatz" + std::string(44, ' '));
    EXPECT_EQ(r.text(satz::installation), "INST000042");
    EXPECT_EQ(r.text(satz::version), "V 4.05.012    ");
    EXPECT_EQ(r.text(satz::user), std::string(30, 'U'));
    EXPECT_EQ(r.text(satz::computer), "BAUPC17" + std::string(9, ' '));
    EXPECT_EQ(stored.bytes().substr(222), std::string(34, '\0'));
    // The check value is compared with one computed from the deciphered record, not from the
    // stored bytes.
    EXPECT_EQ(r.int32(satz::checkValue.pos), eventCheckValue(r));

    // Nothing of the texts is readable in the file.
    for (const char* plainText : {"Form_Load", "Zusatz", "INST000042", "V 4.05", "UUUU", "BAUPC17"})
        EXPECT_EQ(file.find(plainText), std::string::npos) << plainText;
    const std::string key = eventLogKey();
    EXPECT_EQ(key.size(), 511u);
    EXPECT_EQ(file.find(key.substr(0, 8)), std::string::npos);
}

TEST_F(EventLog, RingSizeFromTheMachineSetting) {
    struct Case {
        const char* stored;  // nullptr: missing
        Long size;
    } cases[] = {
        {nullptr, 2000}, {"", 2000}, {"500", 1000}, {"1500", 1500}, {"x", 1000}, {"-3", 1000},
        {"1E999", 1000},  // too large for a number: damaged, reads as 0
    };
    // A missing or empty setting gives 2000; other texts give their number, but at least 1000, and
    // "x" counts as 0. The missing case must stay first, because the loop never removes a stored
    // value.
    for (const Case& c : cases) {
        if (c.stored) maxLogEntries(c.stored);
        EXPECT_EQ(eventLogSize(), c.size) << (c.stored ? c.stored : "missing");
    }
    registry_->put(reg::HKEY_LOCAL_MACHINE, regkeys::kRegCommon, regval::MaxLogEntries, reg::REG_DWORD,
                   reg::dwordData(1200));
    EXPECT_EQ(eventLogSize(), 1200);
}

TEST_F(EventLog, NextRecordFollowsTheHeader) {
    struct Case {
        int32_t last;
        const char* maxEntries;
        int32_t next;
    } cases[] = {
        {1, nullptr, 2},     {1999, nullptr, 2000}, {2000, nullptr, 2}, {1500, "1000", 2},
        {0, nullptr, 2},     {-7, nullptr, 2},  // a header naming no event record never gets overwritten
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        // A new registry for each case, or the "1000" of the fourth would still hold for the two
        // after it.
        registry_ = std::make_shared<reg::RegistryTwin>();
        setRegistry(registry_);
        if (c.maxEntries) maxLogEntries(c.maxEntries);
        headerOnly(c.last);
        ASSERT_EQ(LogEvent(305, "AR01Bas", "", 0), -1);
        const std::string file = slurp(projectLog());
        EXPECT_EQ(lastWritten(file), c.next);
        // The file starts with the header alone, so writing record 2000 stretches it to 2000 * 256
        // = 512000 bytes.
        ASSERT_EQ(file.size(), std::size_t(c.next) * 256);
        EXPECT_EQ(record(file, c.next).int32(satz::eventNumber.pos), 305);
    }
}

TEST_F(EventLog, RingWrapsAtItsSizeAndReadsBackInOrder) {
    maxLogEntries("1000");
    // A ring of 1000 records holds 999 events. Event 999 lands in record 1000, event 1000 goes
    // back to record 2 and event 1001 to record 3, so events 1 and 2 are overwritten.
    for (Long nr = 1; nr <= 1001; ++nr) ASSERT_EQ(LogEvent(nr, "Cmd1_Click 1", "", 0), -1) << nr;
    const std::string file = slurp(projectLog());
    ASSERT_EQ(file.size(), 1000u * 256);
    ASSERT_EQ(lastWritten(file), 3);
    // From the record after the last written one round the ring: oldest first.
    Long expected = 3;
    for (int i = 0; i < 999; ++i) {
        // With record 3 written last, i = 0 gives 2 + 2 % 999 = 4, which holds event 3; i = 997
        // wraps to record 2 and i = 998 ends at record 3 with event 1001.
        int number = 2 + (lastWritten(file) - 2 + 1 + i) % 999;
        EXPECT_EQ(record(file, number).int32(satz::eventNumber.pos), expected++) << "record " << number;
    }
}

TEST_F(EventLog, WhereTheLogLies) {
    EXPECT_EQ(eventLogPath(false), projectLog());
    EXPECT_EQ(eventLogPath(true), server_.folder() + "QV4_4.INT");
    einstellungen().glProduktCode = "QV4_4X";
    EXPECT_EQ(eventLogPath(true), server_.folder() + "QV4_4X.INT");
    // No project opened yet: the project's log is the server-wide one.
    projektBasis().AktPrjPfad.clear();
    // The last argument 0 asks for the project's log, 1 for the server-wide one. Here 0 ends up in
    // the server-wide file because the project path is empty.
    ASSERT_EQ(LogEvent(706, "Cmd1_Click 2", "", 0), -1);
    EXPECT_EQ(lastWritten(slurp(server_.folder() + "QV4_4X.INT")), 2);
    // No server folder (one Windows-1252 cannot spell): the home, never that
    // name in the current folder.
    system_->folder = "";
    EXPECT_EQ(eventLogPath(true), home_.folder() + "QV4_4X.INT");
    ASSERT_EQ(LogEvent(707, "Cmd1_Click 3", "", 1), -1);
    EXPECT_EQ(lastWritten(slurp(home_.folder() + "QV4_4X.INT")), 2);
}

TEST_F(EventLog, AFailureLosesTheEventAndShowsItOnlyInDebugMode) {
    auto dialogs = scriptedBoxes();
    auto helper = std::make_shared<RecordingHelperService>();
    setHilfsdienst(helper);
    // The folder "fehlt" does not exist, so the log cannot be opened and error 76 arises.
    projektBasis().AktPrjPfad = project_.folder() + "fehlt/BAU2024";

    EXPECT_EQ(LogEvent(705, "Form_Load", "", 0), 0);
    EXPECT_TRUE(dialogs->shown().empty());

    // Debug mode adds the box but leaves the result at 0.
    helper->setDebugModus(true);
    EXPECT_EQ(LogEvent(705, "Form_Load", "", 0), 0);
    auto boxes = dialogs->messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Debug-Only-Fehlermeldung");
    EXPECT_EQ(boxes[0].style, 16);
    EXPECT_EQ(boxes[0].text, "Fehler:\r\n\r\n" + errorText(err::kPathNotFound) + "\r\n\r\nNummer: 76\r\nModul: LogEvent");
}

TEST_F(EventLog, ALinkInThePlaceOfTheLogIsRefused) {
    TempDir elsewhere;
    const std::string victim = elsewhere.folder() + "fremd.txt";
    std::ofstream(victim) << "nicht anfassen";
    // Following the link would write the event into the file it points to; neither that file nor
    // the link may change.
    std::filesystem::create_symlink(victim, projectLog());
    EXPECT_EQ(LogEvent(705, "Form_Load", "", 0), 0);  // the event is lost, as any failure loses it
    EXPECT_EQ(slurp(victim), "nicht anfassen");
    EXPECT_TRUE(std::filesystem::is_symlink(projectLog()));
}

TEST_F(EventLog, TwoProcessesNeverTakeTheSameRecord) {
    // 600 events fit into the 999 places, so the ring does not wrap and no event may be missing
    // afterwards.
    maxLogEntries("1000");
    constexpr int kEach = 300;
    // Writer 0 logs the numbers from 10000, writer 1 those from 20000, so a number tells who wrote
    // it: 20005 / 10000 - 1 = 1.
    ASSERT_EQ(runForked(2, [](int writer) {
        for (int i = 0; i < kEach; ++i)
            if (LogEvent((writer + 1) * 10000 + i, "Form_Load", "", 0) != -1) return 1;
        return 0;
    }), (std::vector<int>{0, 0}));
    const std::string file = slurp(projectLog());
    ASSERT_EQ(lastWritten(file), 1 + 2 * kEach);
    std::set<int32_t> seen;
    std::vector<int32_t> nextOf = {0, 0};
    for (int number = 2; number <= 1 + 2 * kEach; ++number) {
        int32_t nr = record(file, number).int32(satz::eventNumber.pos);
        ASSERT_TRUE(seen.insert(nr).second) << nr;
        int writer = nr / 10000 - 1;
        ASSERT_TRUE(writer == 0 || writer == 1) << nr;
        EXPECT_EQ(nr % 10000, nextOf[writer]++);  // each writer's events in its order
    }
}

}  // namespace
}  // namespace bau::test
