/*
 * Checks how a system errno becomes one of the platform's error numbers. The table puts pairs of
 * errno and subject through platformError, since one errno can give different numbers for a file,
 * a folder or a lock; fromErrno then has to carry such a number into a Status together with the
 * call's text.
 */
#include "platform/fs/posix_calls.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace bau::sys {
namespace {

// Rows that repeat an errno with another subject pin the subject's part: EEXIST is "file exists"
// for a file but an access error for a folder.
TEST(ErrnoMap, SystemErrorsBecomePlatformNumbers) {
    struct Case {
        int e;
        Subject subject;
        int32_t code;
    } cases[] = {
        {ENOENT, Subject::file, err::kFileNotFound},
        {ENOENT, Subject::folder, err::kPathNotFound},
        {ENOTDIR, Subject::file, err::kPathNotFound},
        {EACCES, Subject::file, err::kPathFileAccess},
        {EPERM, Subject::folder, err::kPathFileAccess},
        {EACCES, Subject::lock, err::kPermissionDenied},
        {EAGAIN, Subject::lock, err::kPermissionDenied},
        {EBUSY, Subject::file, err::kPermissionDenied},
        {EEXIST, Subject::file, err::kFileExists},
        {EEXIST, Subject::folder, err::kPathFileAccess},
        {ENOTEMPTY, Subject::folder, err::kPathFileAccess},
        {EISDIR, Subject::file, err::kPathFileAccess},
        {EROFS, Subject::file, err::kPathFileAccess},
        {ENOSPC, Subject::io, err::kDiskFull},
        {EDQUOT, Subject::io, err::kDiskFull},
        {EMFILE, Subject::file, err::kTooManyFiles},
        {ENFILE, Subject::file, err::kTooManyFiles},
        {ENAMETOOLONG, Subject::file, err::kBadFileNumber},
        {EIO, Subject::io, err::kDeviceIo},
        {EXDEV, Subject::file, err::kRenameAcrossDisks},
        {ENODEV, Subject::file, err::kDeviceUnavailable},
        // A network drive's passing failures, and whatever else is not known,
        // are failures of the device: never 75, which sends a save in place.
        {ETIMEDOUT, Subject::file, err::kDeviceIo},
        {ENOTCONN, Subject::file, err::kDeviceIo},
        {EHOSTDOWN, Subject::folder, err::kDeviceIo},
        {EPROTO, Subject::io, err::kDeviceIo},
        {EPROTO, Subject::file, err::kDeviceIo},
    };
    for (const auto& c : cases) EXPECT_EQ(platformError(c.e, c.subject), c.code) << "errno " << c.e;
}

TEST(ErrnoMap, StatusCarriesTheNumberAndNamesTheCall) {
    // The call's text goes in as UTF-8, where C3 A4 is one letter, and must come out as the single
    // byte E4. The search allows other text around it.
    Status s = fromErrno(ENOENT, Subject::file, "open /x/\xC3\xA4.dat");
    EXPECT_EQ(s.code, err::kFileNotFound);
    EXPECT_NE(s.detail.find("open /x/\xE4.dat"), std::string::npos);  // detail in Windows-1252
}

}  // namespace
}  // namespace bau::sys
