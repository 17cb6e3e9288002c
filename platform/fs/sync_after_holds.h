#pragma once
// A call that reports a name given, taken or changed returns only once its
// folder is synced (platform/fs/file_system.h), but not while it keeps a
// hold other users meet: a sync takes milliseconds, and a reader, copier or
// opener that meets a hold meanwhile is refused or waits. So the folder's
// sync that ends such a call is made after the hold is given back and
// before the call returns.
//
// Rules
// - While a `SyncAfterHolds` lives in an apartment, the file layer notes
//   the folder whose sync would end one of its calls (a replace, a copy, a
//   rename, a removal, a file made whole) instead of syncing it; `settle`,
//   called once its owner has let go of every hold, syncs each noted
//   folder once. A folder the disk could not sync fails `settle` as it
//   would have failed the call. Nested, the inner one's folders pass to the
//   outer one: they are synced when the outermost caller lets go.
// - Only the sync that ends a call is put off. A sync that orders a change
//   against a power cut (a file's bytes before its name, a note's name
//   before the file it guards is written) is made where it stands, hold or
//   not.
// - One that goes unsettled (a failure, an exception) syncs what it noted
//   as it goes, quietly.

#include "core/status.h"

#include <string>
#include <vector>

namespace bau {

class SyncAfterHolds {
public:
    SyncAfterHolds();
    ~SyncAfterHolds();
    SyncAfterHolds(const SyncAfterHolds&) = delete;
    SyncAfterHolds& operator=(const SyncAfterHolds&) = delete;

    // Syncs the folders noted (or hands them to the outer one).
    [[nodiscard]] Status settle();

private:
    friend Status syncNameAtEnd(const std::string& osPath);
    SyncAfterHolds* outer_;
    std::vector<std::string> folders_;
};

// For the file layer: the folder of `osPath` synced now, or noted for the
// apartment's `SyncAfterHolds` where one lives.
Status syncNameAtEnd(const std::string& osPath);

}  // namespace bau
