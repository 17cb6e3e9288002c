#pragma once
// The small status in which platform errors travel inside the layers. The
// numbers are the platform's run-time error numbers (52 bad file name,
// 53 file not found, 55 file already open, 57 device I/O error, 61 disk
// full, 62 input past end of file, 67 too many files, 70 permission denied,
// 75 path/file access error, 76 path not found ...). A status becomes an
// error-object report or an AutomationError once, at the public method.

#include <cstdint>
#include <string>
#include <utility>

namespace bau {

namespace err {
inline constexpr int32_t kIllegalCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kOutOfMemory = 7;
inline constexpr int32_t kSubscript = 9;
inline constexpr int32_t kDivisionByZero = 11;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kBadFileNumber = 52;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kBadFileMode = 54;
inline constexpr int32_t kFileAlreadyOpen = 55;
inline constexpr int32_t kDeviceIo = 57;
inline constexpr int32_t kFileExists = 58;
inline constexpr int32_t kBadRecordLength = 59;
inline constexpr int32_t kDiskFull = 61;
inline constexpr int32_t kInputPastEnd = 62;
inline constexpr int32_t kBadRecordNumber = 63;
inline constexpr int32_t kBadFileName = 64;
inline constexpr int32_t kTooManyFiles = 67;
inline constexpr int32_t kDeviceUnavailable = 68;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kDiskNotReady = 71;
inline constexpr int32_t kRenameAcrossDisks = 74;
inline constexpr int32_t kPathFileAccess = 75;
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kObjectNotSet = 91;
inline constexpr int32_t kInvalidUseOfNull = 94;
inline constexpr int32_t kInvalidPropertyValue = 380;
inline constexpr int32_t kInvalidArrayIndex = 381;
inline constexpr int32_t kNoSuchMember = 438;
inline constexpr int32_t kWrongArgumentCount = 450;
inline constexpr int32_t kPrinterError = 482;
inline constexpr int32_t kControlNotFound = 730;
}  // namespace err

struct [[nodiscard]] Status {
    int32_t code = 0;
    std::string detail;
    // The detail is the error's own description, in the system's words, for
    // the user (a refusal the server raises itself, naming the file and what
    // happened); else it is for the log, and the user sees the number's
    // standard text.
    bool described = false;

    static Status Ok() { return {}; }
    static Status Error(int32_t c, std::string d = {}) { return Status{c, std::move(d)}; }
    static Status Described(int32_t c, std::string description) { return Status{c, std::move(description), true}; }
    bool ok() const { return code == 0; }
    explicit operator bool() const { return ok(); }
};

// The platform's own wording of an error number (Windows-1252).
std::string errorText(int32_t number);

}  // namespace bau
