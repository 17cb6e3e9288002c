/*
 * Reports failures to the error log and to the apartment's newest Fehler. FehlerMelden completes
 * an empty description from the table, appends the log line and then passes the values to
 * raiseErrNr, which calls the handlers one after another. The current object lives in g_fehler,
 * which Fehler::create sets. GlobalErrorMessage is a separate path: it traces and shows a box,
 * without calling FehlerMelden.
 */
#include "base/error_object.h"

#include "core/apartment.h"
#include "core/automation_error.h"
#include "base/error_log.h"
#include "base/trace.h"
#include "platform/dialog/dialog_host.h"
#include "platform/textservice/textdienst.h"

#include <algorithm>

namespace bau {

namespace {

struct FehlerState {
    std::shared_ptr<Fehler> aktFehlerObjekt;
};

PerApartment<FehlerState> g_fehler;

struct TableEntry {
    Long nr;
    const char* text;
};

// The texts of reports that come without a description. The one place with
// non-ASCII literals in this module.
constexpr TableEntry kMeldungen[] = {
    {9, "Index außerhalb des Bereiches"},
    {99001, "Ungültiges Passwort"},
    {99003, "Ungültige Datensatznummer"},
    {99008, "Maximale Anzahl an Datensätzen erreicht - kein weiteres Einfügen möglich"},
    {99009, "korrigierte Zeilen können nicht bearbeitet werden."},
    {99010, "Feld darf nicht leer sein."},
    {99011, "Formel können nicht eingefügt werden."},
    {99012, "unerlaubte Zuweisung von globalen Variablen."},
    {99013, "Der letzte Datensatz wurde gelöscht."},
    {990071, "Einfügen von Positionen nur bei sortierten LV's möglich"},
    {990072, "Key bereits vorhanden"},
    {990073, "Key darf nicht leer sein"},
};

}  // namespace

std::shared_ptr<Fehler> Fehler::create() {
    std::shared_ptr<Fehler> fehler(new Fehler());
    // Drops the apartment's reference to the earlier Fehler, which lives on only while someone
    // else holds it.
    g_fehler->aktFehlerObjekt = fehler;
    return fehler;
}

void Fehler::AddToErrorLog(const Long* ErrorNumber, const std::string* Modul, const std::string* Description) {
    appendToErrorLog(ErrorNumber ? *ErrorNumber : 0, Modul ? *Modul : std::string(),
                     Description ? *Description : std::string());
}

std::string Fehler::GetErrorLog() {
    std::string text;
    Status s = readErrorLog(text);
    // A missing log comes back as success with empty text, so it does not throw.
    if (!s.ok()) throw AutomationError(s.code, "Fehler:GetErrorLog", errorText(s.code));
    return text;
}

Fehler::Subscription Fehler::subscribe(ErrNrHandler handler) {
    // Numbers are not handed out again by this object, so raiseErrNr cannot take a new handler for
    // a removed one.
    Subscription subscription = next_++;
    handlers_.emplace_back(subscription, std::move(handler));
    return subscription;
}

void Fehler::unsubscribe(Subscription subscription) {
    // An unknown or already removed number matches nothing and leaves the list as it is.
    std::erase_if(handlers_, [subscription](const auto& h) { return h.first == subscription; });
}

void Fehler::raiseErrNr(Long nr, const std::string& modul, const std::string& description) {
    // The handlers as they stand now: a handler may subscribe or unsubscribe
    // while the event runs; one that was removed meanwhile is not called.
    const auto handlers = handlers_;
    // One set of copies serves the whole event: a handler that changes argNr changes what the next
    // handler receives, but not the caller's value.
    Long argNr = nr;
    std::string argModul = modul;
    std::string argDescription = description;
    for (const auto& [subscription, handler] : handlers) {
        // Checks the live list before each call; a handler added during the event is not in the
        // copy and first hears the next report.
        bool still = std::any_of(handlers_.begin(), handlers_.end(),
                                 [s = subscription](const auto& h) { return h.first == s; });
        if (!still || !handler) continue;
        try {
            handler(argNr, argModul, argDescription);
        } catch (...) {
            // The client's handler failing does not reach the operation.
        }
    }
}

std::shared_ptr<Fehler> AktFehlerObjekt() { return g_fehler->aktFehlerObjekt; }

std::string fehlerTabellenText(Long nr) {
    for (const TableEntry& e : kMeldungen)
        if (e.nr == nr) return e.text;
    return {};
}

void FehlerMelden(Long& nr, std::string& source, std::string& description) {
    try {
        // Done before logging so that the log line and the event carry the same text. A number
        // outside the table leaves it empty, and the log line then has no description part.
        if (description.empty()) description = fehlerTabellenText(nr);
    } catch (...) {
    }
    appendToErrorLog(nr, source, description);
    // Held for the event: a handler that creates a new Fehler must not end
    // the one that is raising.
    if (std::shared_ptr<Fehler> receiver = AktFehlerObjekt()) {
        try {
            receiver->raiseErrNr(nr, source, description);
        } catch (...) {
        }
    }
}

void FehlerMelden(Long nr, const std::string& source, const std::string& description) {
    try {
        std::string s = source;
        std::string d = description;
        // All three arguments are modifiable variables, so this picks the by-reference overload
        // and does not call itself. The copies take any text filled in from the table, and the
        // outer try also covers a failure while copying.
        FehlerMelden(nr, s, d);
    } catch (...) {
    }
}

std::string fehlerBoxText(Long nr, const std::string& description, const std::string& module) {
    Textdienst& texte = textdienst();
    return texte.GetText(17205) + ":\r\n\r\n" + description + "\r\n\r\n" + texte.GetText(17200) + ": " +
           std::to_string(nr) + "\r\n" + texte.GetText(16775) + ": " + module;
}

void GlobalErrorMessage(Long nr, const std::string& description, const std::string& module) {
    if (TraceLevel1())
        TraceLog3(kTraceModulBasis, "GlobalErrorMessage: ErrorNumber={1}; ErrorDescription={2}; Module={3}",
                  std::to_string(nr), Variant(description), module);
    (void)dialogHost().messageBox(fehlerBoxText(nr, description, module), vbCritical, "Error");
}

}  // namespace bau
