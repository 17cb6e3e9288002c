#pragma once
// The files of a file system on which no file of the saver's can say the
// target's rights (a note's narrowed rights it can): every save over an
// existing file is written in place, for the tests of saves in place.

#include "platform/fs/forwarding.h"

#include <memory>
#include <string>

namespace bau::test {

class RightsNotExact final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok()) file = std::make_unique<Inexact>(std::move(file));
        return s;
    }

private:
    class Inexact final : public ForwardingFile {
    public:
        using ForwardingFile::ForwardingFile;
        Status giveRights(const FileRights& r) override {
            return r.narrowed ? ForwardingFile::giveRights(r) : Status::Error(err::kPathFileAccess, "no list");
        }
    };
};

}  // namespace bau::test
