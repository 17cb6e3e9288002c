#pragma once
// The real file system of an apartment: server paths resolved against the
// apartment's own current folder, files opened with their share modes.

#include "platform/fs/current_folder.h"
#include "platform/fs/file_system.h"
#include "platform/fs/path_names.h"

namespace bau {

class PosixFileSystem final : public FileSystem {
public:
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override;
    bool exists(const std::string& path) override;
    bool isFolder(const std::string& path) override;
    Status fileSize(const std::string& path, int64_t& bytes) override;
    Status remove(const std::string& path) override;
    Status writeRefused(const std::string& path, bool& refused, std::string& owner) override;
    Status replaceRefused(const std::string& path, bool& refused) override;
    Status rename(const std::string& from, const std::string& to) override;
    Status replace(const std::string& from, const std::string& to) override;
    Status replaceHeld(File& made, const std::string& to) override;
    Status copy(const std::string& from, const std::string& to) override;
    Status createWhole(const std::string& path, std::string_view bytes) override;  // posix_create_whole.cpp
    Status list(const std::string& pattern, std::vector<DirEntry>& entries, ListWhat what) override;
    Status createFolder(const std::string& path) override;
    Status removeFolder(const std::string& path) override;
    Status changeDirectory(const std::string& path) override;
    std::string currentDirectory() override;
    FolderMark markCurrentDirectory() override;
    Status returnToDirectory(const FolderMark& mark) override;

private:
    // A relative path against the current folder, refused (76) where that
    // is gone; an absolute one asks no folder.
    Status resolve(const std::string& path, ResolvedPath& out, Look look = Look::whole);
    // The two paths of a rename or replace; 53 when `from` does not exist.
    Status resolveMove(const std::string& from, const std::string& to, ResolvedPath& source, ResolvedPath& target);
    // An existing folder, else 76.
    Status resolveFolder(const std::string& path, std::string& os);
    // The copy beside the target, put in its place; `replaced` is the old
    // target, held, or null.
    Status copyInto(File& source, const std::string& targetOs, File* replaced);
    // The copy with its holds, given back before it returns.
    Status copyHeld(const std::string& from, const std::string& to);

    CurrentFolder here_;
};

}  // namespace bau
