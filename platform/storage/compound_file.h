#pragma once
// Compound files (structured storage): a root storage holding storages and
// streams by name, as the suite's storage component `StorageTool` offers
// them. The apartment's tool is a file-backed one on libgsf; tests set a
// twin that fails the n-th call (faulty_storage_tool.h).
//
// Invariants of the file-backed tool:
// - Every failure is an error number 30000 + the low 16 bits of the
//   structured-storage status; 0 is success. The file layer's refusals are
//   mapped in one place (storage_errors.cpp).
// - The file goes through the file layer (platform/fs): its name is
//   resolved there, and a link, a second name or anything but a regular
//   file at it is refused (30005), as is a name with "?" or "*" (30252).
// - A root opened for writing holds the file exclusively (the layer's
//   share mode denying readers and writers) until the last handle of it is
//   released; another opener, in this process or another, gets 30032. The
//   hold moves with each rewrite.
// - Direct mode: a change is on disk when its call returns. The whole file
//   is saved anew as the layer saves a file (platform/fs/written_beside.h:
//   beside the old one, synced and renamed over it, or in place with a
//   note), so a process killed at any moment leaves the old or the new
//   file, never a broken one; the file lets in whom it let in before, with
//   its access list and attributes (its owner kept where the saver may
//   give it, else a named entry of the list). A full disk or a size limit refuses the
//   change (30112) with the file as it was. Commit of a direct storage has
//   nothing left to do.
// - A new file is made whole in one step, only where no file has the name
//   in any letter case (else 30080, the file untouched); STGM_CREATE then
//   replaces it as a change does.
// - Transacted: a storage made by CreateStorage with STGM_TRANSACTED is
//   held in memory with everything made inside it, and reaches the file
//   (replacing an element of its name) with one rewrite at its Commit. A
//   handle let go without Commit leaves the store as it was, so a writer
//   killed before the Commit leaves the old element, after it the new one.
// - Element names compare without case. A name that is empty, longer than
//   31 characters or holds "/", "\", ":" or "!" is refused with 30252
//   before anything is written.
// - An existing file that is no compound file is refused with 30251 and
//   never written.
// Names and paths are Windows-1252 server texts.

#include "core/status.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bau::stg {

using Bytes = std::vector<uint8_t>;

// Access modes (the standard flags).
inline constexpr int32_t STGM_READ = 0x0;
inline constexpr int32_t STGM_WRITE = 0x1;
inline constexpr int32_t STGM_READWRITE = 0x2;
inline constexpr int32_t STGM_SHARE_EXCLUSIVE = 0x10;
inline constexpr int32_t STGM_CREATE = 0x1000;
inline constexpr int32_t STGM_TRANSACTED = 0x10000;

// Error numbers: 30000 + the status's low 16 bits.
inline constexpr int32_t kFileNotFound = 30002;
inline constexpr int32_t kPathNotFound = 30003;
inline constexpr int32_t kTooManyOpenFiles = 30004;
inline constexpr int32_t kAccessDenied = 30005;
inline constexpr int32_t kInsufficientMemory = 30008;
inline constexpr int32_t kWriteProtected = 30018;
inline constexpr int32_t kWriteFault = 30029;
inline constexpr int32_t kReadFault = 30030;
inline constexpr int32_t kShareViolation = 30032;
inline constexpr int32_t kLockViolation = 30033;
inline constexpr int32_t kFileAlreadyExists = 30080;
inline constexpr int32_t kInvalidParameter = 30087;
inline constexpr int32_t kMediumFull = 30112;
inline constexpr int32_t kInvalidHeader = 30251;
inline constexpr int32_t kInvalidName = 30252;
inline constexpr int32_t kUnknownError = 30253;
inline constexpr int32_t kInvalidFlag = 30255;
inline constexpr int32_t kReverted = 30258;

// The longest element name the format keeps.
inline constexpr std::size_t kMaxNameLength = 31;

class Stream {
public:
    virtual ~Stream() = default;
    // Writes data at offset; the stream then ends after the written bytes.
    [[nodiscard]] virtual int32_t Put(int64_t offset, const Bytes& data) = 0;
    // Reads data.size() bytes from offset; data is cut to what the stream holds.
    [[nodiscard]] virtual int32_t Get(int64_t offset, Bytes& data) = 0;
    [[nodiscard]] virtual int32_t GetSize(int64_t& size) = 0;
};

class Storage {
public:
    virtual ~Storage() = default;
    [[nodiscard]] virtual int32_t Commit(int32_t flags) = 0;
    // With STGM_CREATE an element of the name is replaced; without it an
    // existing one gives 30080.
    [[nodiscard]] virtual int32_t CreateStorage(const std::string& name, int32_t mode,
                                                std::shared_ptr<Storage>& out) = 0;
    [[nodiscard]] virtual int32_t CreateStream(const std::string& name, int32_t mode,
                                               std::shared_ptr<Stream>& out) = 0;
    [[nodiscard]] virtual int32_t OpenStorage(const std::string& name, int32_t mode,
                                              std::shared_ptr<Storage>& out) = 0;
    [[nodiscard]] virtual int32_t OpenStream(const std::string& name, int32_t mode,
                                             std::shared_ptr<Stream>& out) = 0;
    [[nodiscard]] virtual int32_t DestroyElement(const std::string& name) = 0;
    [[nodiscard]] virtual int32_t RenameElement(const std::string& oldName, const std::string& newName) = 0;
    // Whether the change the last call refused is in the file all the same
    // (written, but the disk did not confirm its name): it then shows here
    // too, as the file holds it.
    virtual bool LastChangeKept() { return false; }
    // The names of the elements, in stored order (for readers of a whole store).
    [[nodiscard]] virtual int32_t ElementNames(std::vector<std::string>& names, std::vector<bool>& isStorage) = 0;
};

class StorageTool {
public:
    virtual ~StorageTool() = default;
    [[nodiscard]] virtual int32_t OpenStorageFile(const std::string& fileName, int32_t mode,
                                                  std::shared_ptr<Storage>& out) = 0;
    // A new, empty compound file; an existing file of the name is replaced
    // (STGM_CREATE) or refused with 30080.
    [[nodiscard]] virtual int32_t CreateStorageFile(const std::string& fileName, int32_t mode,
                                                    std::shared_ptr<Storage>& out) = 0;
};

// The error number of a refusal of the file layer, for a read or a write
// of the store's file.
int32_t storageErrorOf(const Status& refusal, bool writing);
// 0 when the element name can be kept, else 30252.
int32_t checkElementName(const std::string& name);

// Whether a file (or anything else) stands under the name.
bool storageFileExists(const std::string& fileName);

// The file-backed tool on libgsf.
std::shared_ptr<StorageTool> newGsfStorageTool();

// The apartment's tool; the libgsf one until another is set.
std::shared_ptr<StorageTool> storageTool();
// nullptr brings back the default.
void setStorageTool(std::shared_ptr<StorageTool> tool);

}  // namespace bau::stg
