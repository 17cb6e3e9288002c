#pragma once
// The server's own scratch: files it makes in the temporary folder for a
// job of its own and deletes itself (the print list), and the temporary
// folder it makes at start-up. Nobody opens them after a power cut (the
// server makes them anew), so they take no sync: a sort orders nothing of
// such a file against a power cut, its removal leaves the folder unsynced,
// and so does the making of the temporary folder.
//
// Rules
// - Only the maker says it, never a name or a folder: a file by its
//   identity (device and file number), noted right after its maker made it
//   exclusively and while it holds it; the temporary folder by a scope
//   around its making. A user's file in the temporary folder, and every
//   file a client names (his DB_ShellSort, his DB_KillFile), keeps every
//   sync, whoever calls the same function.
// - A file's note lasts until its removal through the file layer or until
//   its maker forgets it (the print list, whatever its removal did), so a
//   file number the system gives again later never inherits it.
// - Per apartment, as the maker's own state.

#include <cstdint>

namespace bau {

class File;

namespace scratch {

// The file of `device` and `inode`, just made exclusively by its holder,
// is the server's scratch.
void note(uint64_t device, uint64_t inode);
// It is no longer (removed, or its maker let it go).
void forget(uint64_t device, uint64_t inode);
bool isScratch(uint64_t device, uint64_t inode);
bool isScratch(File& file);

// While one lives in an apartment, the folder made is the server's scratch
// (the temporary folder): its name goes unsynced.
class FolderMaking {
public:
    FolderMaking();
    ~FolderMaking();
    FolderMaking(const FolderMaking&) = delete;
    FolderMaking& operator=(const FolderMaking&) = delete;
};
bool makingFolder();

}  // namespace scratch
}  // namespace bau
