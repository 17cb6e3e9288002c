#include "platform/fs/note_other_names.h"

#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/folder_stamps.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/in_place_note_format.h"
#include "platform/fs/path_names.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/temporary_names.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include <fcntl.h>

namespace bau::in_place {

namespace {

struct KeptNote {
    std::string name;  // Windows-1252
    // The file number its head names; none where its head could not be read.
    std::optional<uint64_t> inode;
};

struct KeptNotes {
    FolderStamp seen;  // by its last listing
    // When the first listing that saw `seen` had read its entries
    // (monotonic, ns).
    int64_t seenSince = 0;
    bool settled = false;
    std::vector<KeptNote> notes;  // in the order of a listing
};

struct NotesOfFolders {
    static constexpr std::size_t kMost = 1024;
    std::unordered_map<std::string, KeptNotes> folders;  // by folder (UTF-8)
    uint64_t listings = 0;
};

PerApartment<NotesOfFolders> gNotes;

// The folder part of a server path, with its separator.
std::string folderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string osFolder(const std::string& folder) {
    if (folder.empty()) return ".";
    return folder.size() == 1 ? cp1252ToUtf8(folder) : cp1252ToUtf8(folder.substr(0, folder.size() - 1));
}

// Whether a system name (UTF-8) ends in the note's suffix, in any letter
// case (no character of the code page has an ASCII capital but its own
// small letter, so the bytes tell).
bool atNoteName(std::string_view name) {
    const std::string_view suffix = kInPlaceNoteSuffix;
    if (name.size() <= suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
}

// What the head of the file at `osPath` names: the file number, nullopt
// where it cannot be read, false where the file is no note of the server's.
bool headOf(const std::string& osPath, std::optional<uint64_t>& inode) {
    inode.reset();
    struct stat named {};
    if (!sys::linkStatPath(osPath, named).ok() || !S_ISREG(named.st_mode) || named.st_size < kOldAt) return false;
    int fd = -1;
    if (!sys::openFile(osPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, fd).ok()) return true;
    struct stat opened {};
    std::string both(2 * kHeadBytes, '\0');
    std::size_t got = 0;
    Head head;
    const bool read = sys::statFd(fd, opened).ok() && opened.st_dev == named.st_dev &&
                      opened.st_ino == named.st_ino && sys::readAt(fd, 0, both.data(), both.size(), got).ok();
    sys::closeQuietly(fd);
    if (!read) return true;  // changed meanwhile: looked at each time
    if (!parseEitherHead(std::string_view(both).substr(0, got), head)) return false;
    inode = head.inode;
    return true;
}

// Lists the folder for its notes into `kept`.
Status list(const std::string& os, KeptNotes& kept) {
    sys::FolderLook look;
    const int64_t startedAt = monotonicNow();
    ++gNotes->listings;
    std::vector<std::string> names;
    Status s = sys::scanDir(
        os, [&](std::string_view name, bool isFolder) {
            if (!isFolder && atNoteName(name)) names.emplace_back(name);
        },
        &look);
    const int64_t listedBy = monotonicNow();
    if (!s.ok()) return s;
    const bool same = kept.seen == stampOf(look.folder) && kept.seenSince != 0;
    kept.settled = listingSettled(look, startedAt, same ? std::optional(kept.seenSince) : std::nullopt);
    if (!same) {
        kept.seen = stampOf(look.folder);
        kept.seenSince = listedBy;
    }
    kept.notes.clear();
    for (const std::string& name : names) {
        KeptNote note{utf8ToCp1252(name), std::nullopt};
        if (cp1252ToUtf8(note.name) != name) continue;  // a name the server cannot spell
        if (headOf(os + "/" + name, note.inode)) kept.notes.push_back(std::move(note));
    }
    // The order of the file layer's listing.
    std::sort(kept.notes.begin(), kept.notes.end(), [](const KeptNote& a, const KeptNote& b) {
        const std::string ua = upperCp1252(a.name), ub = upperCp1252(b.name);
        return ua != ub ? ua < ub : a.name < b.name;
    });
    return Status::Ok();
}

// The notes of the folder as it is now: kept, or listed again.
Status notesIn(const std::string& os, const KeptNotes*& notes) {
    NotesOfFolders& state = *gNotes;
    auto found = state.folders.find(os);
    struct stat st {};
    if (found != state.folders.end() && found->second.settled &&
        sys::statPath(os, st, sys::Subject::folder).ok() && stampOf(st) == found->second.seen) {
        notes = &found->second;
        return Status::Ok();
    }
    if (found == state.folders.end()) {
        if (state.folders.size() >= NotesOfFolders::kMost) state.folders.clear();
        found = state.folders.try_emplace(os).first;
    }
    const Status s = list(os, found->second);
    if (!s.ok()) {
        state.folders.erase(found);
        return s;
    }
    notes = &found->second;
    return Status::Ok();
}

}  // namespace

Status notesOfOtherNames(const std::string& path, uint64_t inode, std::vector<std::string>& notes) {
    notes.clear();
    const std::string folder = folderPart(path);
    const std::string own = derivedPath(path, kInPlaceNoteSuffix).substr(folder.size());
    const KeptNotes* kept = nullptr;
    if (Status s = notesIn(osFolder(folder), kept); !s.ok()) return s;
    for (const KeptNote& note : kept->notes)
        if ((!note.inode || *note.inode == inode) && note.name != own) notes.push_back(folder + note.name);
    return Status::Ok();
}

bool noteOfAnotherNameMayLie(const std::string& path, uint64_t inode) {
    std::vector<std::string> notes;
    return notesOfOtherNames(path, inode, notes).ok() && !notes.empty();
}

uint64_t noteListings() { return gNotes->listings; }

}  // namespace bau::in_place
