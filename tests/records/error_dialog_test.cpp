/*
 * Checks the error dialog Error01Frm and the functions that show it: its buttons, texts, answers,
 * event log, help key and printed report. A test first queues a script of form actions on the
 * scripted host, then makes the call that raises the dialog; the script plays against the form and
 * the call returns the answer. Scripts are used up in the order queued, one per dialog. A script
 * that runs out without ending the dialog yields kAbbrechen, which several tests lean on. Where
 * just the form's own state matters, the form is loaded directly, without the host.
 */
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/printer/print_output.h"
#include "platform/utility/number_images.h"
#include "records/error01_form.h"
#include "records/io_error_dialog.h"
#include "tests/records/channel_fixture.h"

#include <memory>

namespace bau::test {
namespace {

class ErrorDialog : public ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        host_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(host_);
    }

    // A form action that copies the dialog's state while it is shown.
    static FormAction look(std::function<void(Error01Frm&)> fn) {
        // The cast is to a reference, so a form of another type throws std::bad_cast instead of
        // being misread. `fn` is copied into the action, but whatever it captures by reference
        // must live until the dialog has been shown.
        return FormAction::call([fn](FormModel& f) { fn(dynamic_cast<Error01Frm&>(f)); }, "look");
    }

    std::shared_ptr<ScriptedDialogHost> host_;
};

// Gives one digit per button in index order, the notation setButtons takes, so the two can be
// compared directly.
std::string enabledButtons(Error01Frm& f) {
    std::string s;
    for (int16_t k = 0; k < 4; ++k) s += f.control("Cmd1", k).Enabled() ? '1' : '0';
    return s;
}

TEST_F(ErrorDialog, ButtonsFollowThePaddedButtonsText) {
    struct Case {
        const char* buttons;
        // A short text is filled with zeros on the right, so "11" gives 1100; of a longer one the
        // first four digits count, so "011111" gives 0111.
        const char* enabled;
    } cases[] = {{"1101", "1101"}, {"1111", "1111"}, {"11", "1100"}, {"011111", "0111"}, {"", "0000"}};
    for (const Case& c : cases) {
        Error01Frm f;
        f.setButtons(c.buttons);
        f.Load();
        EXPECT_EQ(enabledButtons(f), c.enabled) << c.buttons;
        EXPECT_EQ(f.Buttons().size(), 4u);
    }
}

TEST_F(ErrorDialog, CaptionAndMessageOfEachKindOfError) {
    std::string caption0, caption203, captionRun, message203, messageRun, proc;
    // Three scripts for three dialogs: their order must match the order of the calls below. None
    // of them presses a button.
    host_->form({look([&](Error01Frm& f) { caption0 = f.Caption(); })});
    host_->form({look([&](Error01Frm& f) {
        captionRun = f.Caption();
        messageRun = f.control("L1", 4).Caption();
        proc = f.control("L1", 7).Caption();
    })});
    host_->form({look([&](Error01Frm& f) {
        caption203 = f.Caption();
        message203 = f.control("L1", 4).Caption();
    })});

    EXPECT_EQ(askAfterInternalError(0, "intern", "1101"), antwort::kAbbrechen);
    // The context has to be set before the call that shows it. The dialog turns each bar into a
    // line break and keeps the blanks around it.
    FehlerKontext() = "DB_Open | a.PRR | 100";
    askAfterIoError(Status::Error(err::kFileNotFound), "1101");
    // An internal error shown after a run-time error shows its own message.
    askAfterInternalError(203, "Unbekannte Zugriffsart.", "1101");

    // Error number 0 leaves the caption without a number; other numbers are appended to it.
    EXPECT_EQ(caption0, "Fehler");
    EXPECT_EQ(captionRun, "Fehler 53");
    EXPECT_EQ(messageRun, errorText(err::kFileNotFound));
    EXPECT_EQ(proc, "DB_Open \r\n a.PRR \r\n 100");
    EXPECT_EQ(caption203, "Fehler 203");
    EXPECT_EQ(message203, "Unbekannte Zugriffsart.");
}

// The server's own refusal shows the description it gave the error, which
// names the file and what happened; an error of the platform shows its
// number's standard text, whatever detail it carries for the log. The
// refusal: a data file whose header says a killed change left its note,
// beside a side file that holds none.
TEST_F(ErrorDialog, AnErrorWithADescriptionOfItsOwnShowsIt) {
    // Opening and closing leaves a well-formed file on disk, of which one byte is then changed
    // while no channel holds it.
    ASSERT_EQ(open("A.PLV", access::kRecordsShared).kanal.nr, 1);
    DB_CloseAll();
    std::string bytes = get("A.PLV");
    bytes[60] = 'V';  // `Reserve`: a change's note is there
    put("A.PLV", bytes);
    put("A.PLV.shift", "kein Protokoll");
    std::vector<std::string> messages;
    // The first script serves askAfterIoError, the second the dialog that open() itself raises.
    for (int i = 0; i < 2; ++i)
        host_->form({look([&](Error01Frm& f) { messages.push_back(f.control("L1", 4).Caption()); })});

    askAfterIoError(Status::Error(err::kFileNotFound, "open " + at("B.PLV") + ": No such file or directory"), "1101");
    // The script presses nothing, so the open is given up with channel number 0 rather than tried
    // again.
    EXPECT_EQ(open("A.PLV", access::kRecordsShared).kanal.nr, 0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], errorText(err::kFileNotFound));
    EXPECT_EQ(host_->forms()[1].title, "Fehler 62");
    EXPECT_NE(messages[1], errorText(err::kInputPastEnd));
    EXPECT_NE(messages[1].find(at("A.PLV.shift")), std::string::npos) << messages[1];
    // A refused open must leave the data file untouched, the mark at offset 60 included.
    EXPECT_EQ(get("A.PLV"), bytes);
}

TEST_F(ErrorDialog, AnswersByButtonAndCloseBox) {
    std::vector<std::pair<std::vector<FormAction>, int16_t>> cases;
    cases.push_back({{FormAction::press("Cmd1", 0)}, antwort::kAbbrechen});
    cases.push_back({{FormAction::press("Cmd1", 1)}, antwort::kWiederholen});
    cases.push_back({{FormAction::press("Cmd1", 2)}, antwort::kIgnorieren});
    cases.push_back({{FormAction::close()}, antwort::kAbbrechen});
    for (auto& [script, expected] : cases) {
        host_->form(script);
        EXPECT_EQ(askAfterIoError(Status::Error(err::kDeviceIo), "1111"), expected) << script[0].describe();
    }
    // Ignorieren is not offered to an open: the press does not reach it.
    host_->form({FormAction::press("Cmd1", 2)});
    // The third digit of "1101" is 0, so Cmd1(2) is disabled. The host records the press as
    // unreachable, the script ends there and the answer falls back to kAbbrechen.
    EXPECT_EQ(askAfterIoError(Status::Error(err::kDeviceIo), "1101"), antwort::kAbbrechen);
    EXPECT_EQ(host_->forms().back().actions.front(), "press Cmd1(2) (nicht erreichbar)");
}

TEST_F(ErrorDialog, EventLogAndHelp) {
    std::vector<std::string> events;
    // Joins the four arguments so that one comparison covers them: number 705, text Form_Load, an
    // empty source and flag 0 become "705 Form_Load||0".
    logEventHook() = [&](int32_t nr, const std::string& text, const std::string& quelle, int16_t flag) {
        events.push_back(std::to_string(nr) + " " + text + "|" + quelle + "|" + std::to_string(flag));
    };
    auto hilfe = std::make_shared<RecordingHelperService>();
    setHilfsdienst(hilfe);
    // Key 112 calls the help service with the form's name and leaves the dialog open, so the press
    // after it still lands. The key itself adds no event.
    host_->form({FormAction::key(112), FormAction::press("Cmd1", 1)});
    askAfterIoError(Status::Error(err::kDeviceIo), "1111");
    EXPECT_EQ(events, (std::vector<std::string>{"705 Form_Load||0", "706 Cmd1_Click 1||0"}));
    EXPECT_EQ(hilfe->calls(), std::vector<std::string>{"KontextHilfe Error01Frm"});
}

TEST_F(ErrorDialog, EventsReachTheProjectsEventLog) {
    host_->form({FormAction::press("Cmd1", 0)});
    askAfterIoError(Status::Error(err::kDeviceIo), "1111");
    std::ifstream in(projekt_.path() / "PROJEKT.INT", std::ios::binary);
    const std::string log(std::istreambuf_iterator<char>(in), {});
    // The log has records of 256 bytes: a leading one, then one per event. Loading the form and
    // the click give records 2 and 3, at offsets 256 and 512.
    ASSERT_EQ(log.size(), 3u * 256);
    EXPECT_EQ(util::CVL(log.substr(4, 4)), 3);  // the record written last
    EXPECT_EQ(util::CVL(log.substr(256, 4)), 705);
    EXPECT_EQ(util::CVL(log.substr(512, 4)), 706);
}

TEST_F(ErrorDialog, ReportListsTheOpenChannels) {
    ASSERT_EQ(open("A.PLV", access::kRecordsShared).kanal.nr, 1);
    ASSERT_EQ(open("B.BMF", access::kBytesShared).kanal.nr, 2);
    auto drucker = std::make_shared<Printer>();
    setCurrentPrinter(drucker);

    Error01Frm f;
    f.setIntErrMld("Meldung");
    f.setErrInProc("DB_Open | x | 1");
    f.Load();
    std::vector<std::string> lines = f.reportLines();
    // Seven fixed lines, the last of them empty, then one line for each of the two open channels
    // in order of their numbers.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Fehlerprotokoll");
    EXPECT_EQ(lines[2], "Fehler       \t\tMeldung");
    EXPECT_EQ(lines[5], "Prozedur \t\tDB_Open \r\n x \r\n 1");
    EXPECT_EQ(lines[6], "");
    // The fifth column is one more than the sixth divided by the fourth: 15360 / 384 + 1 = 41
    // here, 128 / 128 + 1 = 2 in the next line.
    EXPECT_EQ(lines[7], at("A.PLV") + "  |  1  |  100  |  384  |  41  |  15360");
    EXPECT_EQ(lines[8], at("B.BMF") + "  |  2  |  200  |  128  |  2  |  128");

    // Printing does not end the dialog, so a second press is needed to answer it.
    host_->form({FormAction::press("Cmd1", 3), FormAction::press("Cmd1", 0)});
    askAfterIoError(Status::Error(err::kDeviceIo), "1101");
    ASSERT_EQ(drucker->documents().size(), 1u);
    std::vector<std::string> printed = drucker->log().calls("Print");
    ASSERT_EQ(printed.size(), 9u);
    // This dialog is about another error than the form above, but the same channels are open, so
    // the channel line is the same.
    EXPECT_EQ(printed[7], "Print(\"" + lines[7] + "\", True)");
}

TEST_F(ErrorDialog, ReportWithoutChannelsAndAFailingPrinterKeepsTheDialogUsable) {
    Error01Frm f;
    f.Load();
    EXPECT_EQ(f.reportLines().size(), 7u);  // headings and the empty line

    auto drucker = std::make_shared<Printer>();
    drucker->setAvailable(false);
    setCurrentPrinter(drucker);
    // Both print presses fail and must leave the dialog open. kWiederholen proves that the third
    // press was reached, since a script that merely ran out would give kAbbrechen.
    host_->form({FormAction::press("Cmd1", 3), FormAction::press("Cmd1", 3), FormAction::press("Cmd1", 1)});
    EXPECT_EQ(askAfterIoError(Status::Error(err::kDeviceIo), "1101"), antwort::kWiederholen);
}

}  // namespace
}  // namespace bau::test
