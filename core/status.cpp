/*
 * Maps an error number to its German message through one switch, without state or side effects.
 * `Record::at`, for example, passes number 9 and puts the returned text into the error it throws
 * as the description.
 */
#include "core/status.h"

namespace bau {

// Each constant of `err` has a case here. The parameter is a plain integer, so the compiler does
// not warn when a new constant is left out: it would silently get the general text at the end. Two
// constants with the same number would stop the build, since case labels must differ.
std::string errorText(int32_t number) {
    switch (number) {
    // Success gives an empty text, so 0 does not fall through to the general error message.
    case 0: return "";
    case err::kIllegalCall: return "Unzulässiger Prozeduraufruf oder ungültiges Argument";
    case err::kOverflow: return "Überlauf";
    case err::kOutOfMemory: return "Nicht genügend Speicher";
    case err::kSubscript: return "Index außerhalb des gültigen Bereichs";
    case err::kDivisionByZero: return "Division durch Null";
    case err::kTypeMismatch: return "Typen unverträglich";
    case err::kBadFileNumber: return "Dateiname oder -nummer falsch";
    case err::kFileNotFound: return "Datei nicht gefunden";
    case err::kBadFileMode: return "Dateimodus falsch";
    case err::kFileAlreadyOpen: return "Datei bereits geöffnet";
    // One text serves reading and writing alike; which of them failed has to be told by the status
    // detail.
    case err::kDeviceIo: return "Fehler beim Lesen von/Schreiben auf Gerät";
    case err::kFileExists: return "Datei existiert bereits";
    case err::kBadRecordLength: return "Falsche Datensatzlänge";
    case err::kDiskFull: return "Datenträger voll";
    case err::kInputPastEnd: return "Einlesen hinter Dateiende";
    case err::kBadRecordNumber: return "Falsche Datensatznummer";
    case err::kBadFileName: return "Dateiname falsch";
    case err::kTooManyFiles: return "Zu viele Dateien";
    case err::kDeviceUnavailable: return "Gerät nicht verfügbar";
    case err::kPermissionDenied: return "Zugriff verweigert";
    case err::kDiskNotReady: return "Datenträger nicht bereit";
    case err::kRenameAcrossDisks: return "Umbenennen auf anderes Laufwerk nicht möglich";
    case err::kPathFileAccess: return "Fehler beim Zugriff auf Pfad/Datei";
    case err::kPathNotFound: return "Pfad nicht gefunden";
    case err::kObjectNotSet: return "Objektvariable oder With-Blockvariable nicht festgelegt";
    case err::kInvalidUseOfNull: return "Unzulässige Verwendung von Null";
    case err::kInvalidPropertyValue: return "Ungültiger Eigenschaftswert";
    case err::kInvalidArrayIndex: return "Ungültiger Index für Eigenschaftenfeld";
    case err::kNoSuchMember: return "Objekt unterstützt diese Eigenschaft oder Methode nicht";
    case err::kWrongArgumentCount: return "Falsche Anzahl an Argumenten oder ungültige Zuweisung zu einer Eigenschaft";
    case err::kPrinterError: return "Druckerfehler";
    case err::kControlNotFound: return "Steuerelement nicht gefunden";
    // Any other number, negative ones included, ends here, so a caller gets a text for every value
    // and needs no check of its own.
    default: return "Anwendungs- oder objektdefinierter Fehler";
    }
}

}  // namespace bau
