/*
 * Checks how one error report travels: FehlerMelden completes the description, writes the log line
 * and then raises the event on the current Fehler object, whose handlers run in the order they
 * subscribed. Reports reach the object created last, so a test creates its Fehler and subscribes
 * before it reports. The log file and the recorded events are compared with each other to prove
 * the order of these steps. The last test covers GlobalErrorMessage, which goes to the trace and a
 * message box instead.
 */
#include "core/automation_error.h"
#include "base/error_object.h"
#include "base/trace.h"
#include "tests/errorlog/errorlog_fixture.h"

#include <vector>

namespace bau::test {
namespace {

// One event as the handler saw it. The log is copied during the event, because reading it after
// FehlerMelden returns could not tell whether the line or the event came first.
struct Raised {
    Long nr;
    std::string modul;
    std::string description;
    std::string logAtThatMoment;
    bool operator==(const Raised&) const = default;
};

class ErrorObject : public ServerFolderTest {
protected:
    // Subscribes a handler that records each event and the log as the
    // handler finds it.
    Fehler::Subscription record(Fehler& fehler, std::vector<Raised>& into) {
        // The handler holds the vector by reference, so the vector must outlive the last report to
        // this object. Dropping the returned subscription leaves the handler subscribed.
        return fehler.subscribe([this, &into](Long& nr, std::string& modul, std::string& description) {
            into.push_back({nr, modul, description, slurp(logPath())});
            // Changes a handler makes are not read back.
            nr = -1;
            modul = "geändert";
            description = "geändert";
        });
    }
};

TEST_F(ErrorObject, ReportFillsTheDescriptionWritesTheLineAndRaisesBeforeReturning) {
    auto fehler = Fehler::create();
    std::vector<Raised> raised;
    record(*fehler, raised);

    // Variables instead of literals, so that the checks below can see what FehlerMelden writes
    // back: the table text arrives, the handler's -1 and "geändert" do not.
    Long nr = 99003;
    std::string source = "LV:Move";
    std::string description;
    FehlerMelden(nr, source, description);
    EXPECT_EQ(description, "Ungültige Datensatznummer");  // also in the caller's variable
    EXPECT_EQ(nr, 99003);
    EXPECT_EQ(source, "LV:Move");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].nr, 99003);
    EXPECT_EQ(raised[0].modul, "LV:Move");
    EXPECT_EQ(raised[0].description, "Ungültige Datensatznummer");
    // The handler already found the line in the log.
    EXPECT_TRUE(raised[0].logAtThatMoment.ends_with("Fehler: 99003; Modul: LV:Move; Beschreibung: Ungültige Datensatznummer\r\n"));

    // A number without a table text and without a text of its own keeps an empty description, and
    // its log line ends after the module.
    FehlerMelden(123456, "ABB:DBMove", "");
    FehlerMelden(990072, "ABB:Insert", "eigene Meldung");
    ASSERT_EQ(raised.size(), 3u);
    EXPECT_EQ(raised[1].description, "");
    EXPECT_TRUE(raised[1].logAtThatMoment.ends_with("Fehler: 123456; Modul: ABB:DBMove; \r\n"));
    EXPECT_EQ(raised[2].description, "eigene Meldung");

    fehler->AddToErrorLog();  // a line, no event
    EXPECT_EQ(raised.size(), 3u);
}

TEST_F(ErrorObject, MessageTable) {
    struct Case {
        Long nr;
        const char* text;
    } cases[] = {
        {9, "Index außerhalb des Bereiches"},
        {99008, "Maximale Anzahl an Datensätzen erreicht - kein weiteres Einfügen möglich"},
        {990071, "Einfügen von Positionen nur bei sortierten LV's möglich"},
        {990073, "Key darf nicht leer sein"},
        {99002, ""},
        {0, ""},
    };
    // An unknown number gives an empty text, not an error.
    for (const Case& c : cases) EXPECT_EQ(fehlerTabellenText(c.nr), c.text) << c.nr;
}

TEST_F(ErrorObject, NewestObjectTakesOverAndIsKeptAlive) {
    FehlerMelden(9, "QV4:UsrPrj", "");  // no object yet: the line is still written
    EXPECT_TRUE(slurp(logPath()).ends_with("Fehler: 9; Modul: QV4:UsrPrj; Beschreibung: Index außerhalb des Bereiches\r\n"));
    EXPECT_EQ(AktFehlerObjekt(), nullptr);

    std::vector<Raised> first, second;
    auto erstes = Fehler::create();
    record(*erstes, first);
    FehlerMelden(99010, "LV:Put", "");
    // Weak, so that the test itself does not keep the second object alive.
    std::weak_ptr<Fehler> zweitesWeak;
    {
        auto zweites = Fehler::create();
        record(*zweites, second);
        zweitesWeak = zweites;
    }  // the client lets go of it; the apartment keeps it
    FehlerMelden(99011, "LV:Put", "");
    FehlerMelden(99012, "LV:Put", "");
    // The first object saw only 99010; 99011 and 99012 went to the second, although the first
    // still exists.
    EXPECT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].nr, 99012);
    EXPECT_FALSE(zweitesWeak.expired());
    EXPECT_EQ(AktFehlerObjekt(), zweitesWeak.lock());
}

TEST_F(ErrorObject, HandlersInOrderAFailingOneDoesNotStopTheReport) {
    auto fehler = Fehler::create();
    std::vector<std::string> calls;
    Fehler::Subscription second = 0;
    fehler->subscribe([&](Long&, std::string&, std::string& d) {
        calls.push_back("eins " + d);
        throw AutomationError(5, "Client", "Fehler im Ereignis");
    });
    second = fehler->subscribe([&](Long&, std::string&, std::string& d) {
        // The condition ends the recursion, since the nested report carries "innen".
        calls.push_back("zwei " + d);
        // A handler that reports again: the nested report runs through too.
        if (d == "aussen") FehlerMelden(1, "Client", "innen");
    });
    fehler->subscribe([&](Long&, std::string&, std::string&) {
        calls.push_back("drei");
        // Runs first inside the nested report, while the outer one is still going through its
        // handlers, and again in the outer one, so removing a subscription twice must do no harm.
        fehler->unsubscribe(second);
    });
    EXPECT_NO_THROW(FehlerMelden(1, "Client", "aussen"));
    // The nested report finishes completely, including its "drei", before the outer one reaches
    // its own.
    EXPECT_EQ(calls, (std::vector<std::string>{"eins aussen", "zwei aussen", "eins innen", "zwei innen", "drei",
                                               "drei"}));
    calls.clear();
    FehlerMelden(1, "Client", "danach");
    // The throwing handler stays subscribed; only the removed one is gone.
    EXPECT_EQ(calls, (std::vector<std::string>{"eins danach", "drei"}));
}

TEST_F(ErrorObject, GlobalErrorMessageTracesAndShowsTheBox) {
    auto dialogs = scriptedBoxes();
    const std::string trace = server_.folder() + "trace.log";

    for (Integer level : {0, 1}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(traceSwitchOnForTest(trace, false, level));
        GlobalErrorMessage(53, "Datei nicht gefunden", "TakeOverPrevVersionUserSettings");
        traceSwitchOff();
    }
    // Only the run with trace level 1 wrote the line.
    const std::string lines = slurp(trace);
    EXPECT_TRUE(lines.ends_with("BIBModul01: GlobalErrorMessage: ErrorNumber=53; ErrorDescription=Datei nicht "
                                "gefunden; Module=TakeOverPrevVersionUserSettings\r\n"))
        << lines;
    // First and last occurrence coincide, so the name stands in the trace exactly once.
    EXPECT_EQ(lines.find("GlobalErrorMessage"), lines.rfind("GlobalErrorMessage"));

    auto boxes = dialogs->messageBoxes();
    // The box appears at both trace levels.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, "Error");
    EXPECT_EQ(boxes[1].style, 16);
    EXPECT_EQ(boxes[1].text,
              "Fehler:\r\n\r\nDatei nicht gefunden\r\n\r\nNummer: 53\r\n"
              "Modul: TakeOverPrevVersionUserSettings");
}

}  // namespace
}  // namespace bau::test
