#include "documents/drawing_storage.h"

#include "platform/dialog/dialog_host.h"

#include <utility>

namespace bau {

namespace {

constexpr int32_t kRootMode = stg::STGM_READWRITE | stg::STGM_SHARE_EXCLUSIVE;  // 18
constexpr int32_t kCreateMode = stg::STGM_CREATE | kRootMode;                  // 4114
constexpr int32_t kReadMode = stg::STGM_READ | stg::STGM_SHARE_EXCLUSIVE;      // 16
// A drawing's sub-storage is built whole before it replaces the old one.
constexpr int32_t kHeldMode = stg::STGM_TRANSACTED | kCreateMode;
const std::string kData = "DATA";

std::string padded(const std::string& part, std::size_t width) {
    return part.size() >= width ? part : part + std::string(width - part.size(), '0');
}

struct StorageMessage {
    Long number;
    const char* text;
};

// The wording stays as the users know it, slips included.
constexpr StorageMessage kMessages[] = {
    {30002, "Datei oder Stream nicht gefunden!"},
    {30003, "Pfad nicht gefunden!"},
    {30004, "Zu viele Dateien sind offen!"},
    {30005, "Zugriff verweigert!"},
    {30006, "Ungüliger Handle!"},
    {30008, "Zu wenig Speicher!"},
    {30009, "Ungültiger Pointer!"},
    {30018, "Medium ist schreibgeschützt!"},
    {30025, "Fehlerhafte Dateiposition (Grenze überschritten)!"},
    {30029, "Allgemeiner Schreibfehler!"},
    {30030, "Allgemeiner Lesefehler!"},
    {30032, "Zugriffsverletzung. Datei wird bereits verwendet!"},
    {30033, "Datei ist gesperrt!"},
    {30080, "Datei existiert bereits!"},
    {30087, "Ungültiger Parameter!"},
    {30112, "Medium ist voll!"},
    {30250, "OLE-Fehler!"},
    {30251, "Ungültiger Datei-Header! Die Datei ist beschädigt!"},
    {30252, "Ungültiger Name!"},
    {30253, "Unbekannter Storage-Tool-Fehler!"},
    {30255, "Ungültiges Flag!"},
    {30257, "STG_E_NOTCURRENT"},
    {30258, "STG_E_REVERTED"},
    {30259, "Datei kann nicht gespeichert werden!"},
    {30260, "Altes OLE 1.0 Dateiformat!"},
    {30261, "Die OLE-Systemdateien sind veraltert!"},
};

// Errors of the tree rather than of the file: shown without its name.
bool fileError(Long number) {
    switch (number) {
        case stg::kFileNotFound:
        case stg::kFileAlreadyExists:
        case stg::kInvalidParameter:
        case stg::kInvalidName:
        case stg::kInvalidFlag:
        case stg::kReverted: return false;
        default: return true;
    }
}

// Said where a change reached the file but the disk did not confirm it.
const char* const kUnconfirmed =
    "Die Änderung steht in der Datei, der Datenträger hat ihr Schreiben aber nicht bestätigt. "
    "Bitte prüfen Sie den Datenträger.";

}  // namespace

DrawingStorageCls::DrawingStorageCls() : tool_(stg::storageTool()) {}

// The root goes without a commit, then the component.
DrawingStorageCls::~DrawingStorageCls() = default;

std::string DrawingStorageCls::BuildElementName(const std::string& Modul, const std::string& Key,
                                                const std::string& Nr) {
    return padded(Modul, 4) + padded(Key, 20) + padded(Nr, 4);
}

std::string DrawingStorageCls::storageErrorMessage(Long number) {
    for (const StorageMessage& m : kMessages)
        if (m.number == number) return m.text;
    return "Unbekannter interner Fehler!";
}

void DrawingStorageCls::ShowStorageError(Long number, const std::string& label, const std::string& fileName,
                                         const char* note) {
    const std::string crlf = "\r\n";
    std::string text = "Der folgende unerwartete Fehler ist aufgetreten: " + crlf + crlf +
                       storageErrorMessage(number) + crlf + crlf;
    if (note) text += std::string(note) + crlf + crlf;
    if (!fileName.empty()) text += "Datei: " + fileName + crlf;
    if (!label.empty()) text += "Modul: " + label;
    dialogHost().messageBox(text, vbCritical | vbOKOnly, "Fehler");
}

Long DrawingStorageCls::OpenFile(const std::string& Dateiname) {
    std::shared_ptr<stg::Storage> root;
    // A new store is made only where no file has the name: a store another
    // maker made after the look is opened, never replaced by an empty one.
    int32_t e = stg::kFileAlreadyExists;
    if (!stg::storageFileExists(Dateiname)) e = tool_->CreateStorageFile(Dateiname, kRootMode, root);
    if (e == stg::kFileAlreadyExists) e = tool_->OpenStorageFile(Dateiname, kRootMode, root);
    if (e != 0) {
        ShowStorageError(e, "DrawingStorage::OpenFile", Dateiname);
        return 0;
    }
    root_ = std::move(root);
    fileName_ = Dateiname;
    return 1;
}

Long DrawingStorageCls::changeRefused(int32_t e, const std::string& label) {
    // The change is in the file all the same: the store shows it, and says
    // that the disk did not confirm it.
    if (fileError(e) && root_->LastChangeKept()) {
        ShowStorageError(e, label, fileName_, kUnconfirmed);
        return 1;
    }
    ShowStorageError(e, label, fileError(e) ? fileName_ : "");
    return 0;
}

void DrawingStorageCls::CloseFile() {
    if (!root_) return;
    if (int32_t e = root_->Commit(0)) {
        // The file stays open: nothing of it is let go.
        ShowStorageError(e, "DrawingStorage::CloseFile", "");
        return;
    }
    root_.reset();
}

Long DrawingStorageCls::PutDrawing(const std::string& Modul, const std::string& Key, const std::string& Nr,
                                   const stg::Bytes& Daten) {
    if (!root_) return 0;
    std::shared_ptr<stg::Storage> sub;
    std::shared_ptr<stg::Stream> stream;
    // The sub-storage, its stream and the bytes reach the file together at
    // the Commit: a process killed on the way leaves the old drawing.
    int32_t e = root_->CreateStorage(BuildElementName(Modul, Key, Nr), kHeldMode, sub);
    if (e == 0) e = sub->CreateStream(kData, kCreateMode, stream);
    if (e == 0) e = stream->Put(0, Daten);
    if (e == 0) e = sub->Commit(0);
    if (e != 0) return changeRefused(e, "DrawingStorageCls::PutDrawing");
    return 1;
}

Long DrawingStorageCls::GetDrawing(const std::string& Modul, const std::string& Key, const std::string& Nr,
                                   stg::Bytes& Daten) {
    if (!root_ || !KeyExists(Modul, Key, Nr)) return 0;
    std::shared_ptr<stg::Storage> sub;
    std::shared_ptr<stg::Stream> stream;
    int64_t size = 0;
    int32_t e = root_->OpenStorage(BuildElementName(Modul, Key, Nr), kReadMode, sub);
    if (e == 0) e = sub->OpenStream(kData, kReadMode, stream);
    if (e == 0) e = stream->GetSize(size);
    if (e == 0 && size > 0) {
        stg::Bytes bytes(static_cast<std::size_t>(size));
        e = stream->Get(0, bytes);
        if (e == 0) Daten = std::move(bytes);
    }
    if (e != 0) {
        ShowStorageError(e, "DrawingStorageCls::GetDrawing", "");
        return 0;
    }
    return static_cast<Long>(size);
}

Long DrawingStorageCls::DeleteKey(const std::string& Modul, const std::string& Key, const std::string& Nr) {
    if (!root_ || !KeyExists(Modul, Key, Nr)) return 0;
    if (int32_t e = root_->DestroyElement(BuildElementName(Modul, Key, Nr)))
        return changeRefused(e, "DrawingStorageCls::DeleteKey");
    return 1;
}

Long DrawingStorageCls::RenameKey(const std::string& Modul, const std::string& OldKey, const std::string& OldNr,
                                  const std::string& NewKey, const std::string& NewNr) {
    if (!root_) return 0;
    if (int32_t e = root_->RenameElement(BuildElementName(Modul, OldKey, OldNr),
                                         BuildElementName(Modul, NewKey, NewNr)))
        return changeRefused(e, "DrawingStorageCls::RenameKey");
    return 1;
}

bool DrawingStorageCls::KeyExists(const std::string& Modul, const std::string& Key, const std::string& Nr) {
    if (!root_) return false;
    std::shared_ptr<stg::Storage> sub;
    return root_->OpenStorage(BuildElementName(Modul, Key, Nr), kReadMode, sub) == 0;
}

}  // namespace bau
