#pragma once
// `DrawingStorageCls`: drawings (byte arrays) kept in one compound file,
// each the stream "DATA" of a sub-storage named by module code, key and
// number (`BuildElementName`). The file goes through the apartment's
// storage tool (platform/storage); every failure is shown to the user in a
// critical message box titled "Fehler" and the operation returns 0.
//
// Invariants: while a file is open the tool holds it exclusively, and a
// drawing is on disk when PutDrawing returns. A refusal of the file (not of
// the tree) names the user's file. A change the file took but the disk did
// not confirm (its folder's sync failed) answers 1 with a message saying
// so: the open store shows what the file holds. A new store is made only
// where no file has the name, so two makers at once share one store. PutDrawing, DeleteKey and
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
    void ShowStorageError(Long number, const std::string& label, const std::string& fileName,
                          const char* note = nullptr);
    // Shows a refused change; its answer (1 where it is in the file all the same).
    Long changeRefused(int32_t e, const std::string& label);

    std::shared_ptr<stg::StorageTool> tool_;
    std::shared_ptr<stg::Storage> root_;
    std::string fileName_;  // the open store's, as the user named it
};

}  // namespace bau
