#pragma once
// `DrawingStorageCls`: drawings (byte arrays) kept in one compound file,
// each the stream "DATA" of a sub-storage named by module code, key and
// number (`BuildElementName`). The file goes through the apartment's
// storage tool (platform/storage); every failure is shown to the user in a
// critical message box titled "Fehler" and the operation returns 0.
//
// Invariants: while a file is open the tool holds it exclusively, and a
// drawing is on disk when PutDrawing returns. PutDrawing, DeleteKey and
// RenameKey each change the file with one rewrite: a process killed at any
// moment leaves the old or the new drawing, never an empty one. Every
// operation before OpenFile returns 0 (KeyExists False) without a message.
// KeyExists never shows anything.

#include "base/basic_types.h"
#include "platform/storage/compound_file.h"

#include <memory>
#include <string>

namespace bau {

class DrawingStorageCls {
public:
    DrawingStorageCls();
    ~DrawingStorageCls();
    DrawingStorageCls(const DrawingStorageCls&) = delete;
    DrawingStorageCls& operator=(const DrawingStorageCls&) = delete;

    Long OpenFile(const std::string& Dateiname);
    void CloseFile();
    Long PutDrawing(const std::string& Modul, const std::string& Key, const std::string& Nr,
                    const stg::Bytes& Daten);
    // The drawing's size; Daten holds its bytes when the size is above 0.
    Long GetDrawing(const std::string& Modul, const std::string& Key, const std::string& Nr, stg::Bytes& Daten);
    Long DeleteKey(const std::string& Modul, const std::string& Key, const std::string& Nr);
    Long RenameKey(const std::string& Modul, const std::string& OldKey, const std::string& OldNr,
                   const std::string& NewKey, const std::string& NewNr);
    bool KeyExists(const std::string& Modul, const std::string& Key, const std::string& Nr);

    static std::string BuildElementName(const std::string& Modul, const std::string& Key, const std::string& Nr);
    // The message ShowStorageError shows for an error number.
    static std::string storageErrorMessage(Long number);

private:
    void ShowStorageError(Long number, const std::string& label, const std::string& fileName);

    std::shared_ptr<stg::StorageTool> tool_;
    std::shared_ptr<stg::Storage> root_;
};

}  // namespace bau
