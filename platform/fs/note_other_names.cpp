#include "platform/fs/note_other_names.h"

#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/fs/folder_stamps.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/posix_calls.h"
#include "platform/fs/temporary_names.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace bau::in_place {

namespace {

// What a listing found of a folder's notes.
struct KeptFolder {
    FolderStamp seen;  // by its last listing
    // When the first listing that saw `seen` had read its entries
    // (monotonic, ns).
    int64_t seenSince = 0;
    bool settled = false;
    bool anyNote = false;  // a file at a note's name
};

// What a listing found of a file's names in a folder.
struct KeptNames {
    uint64_t folderDevice = 0, folderInode = 0;
    FolderStamp file;  // the file's stat before the listing
    int64_t seenSince = 0;
    bool settled = false;
    std::vector<std::string> names;  // Windows-1252, in the order of a listing
};

struct NotesOfOtherNames {
    static constexpr std::size_t kMost = 1024;
    std::unordered_map<std::string, KeptFolder> folders;  // by folder (UTF-8)
    std::unordered_map<std::string, KeptNames> files;     // by folder, device and file number
    uint64_t listings = 0;
};

PerApartment<NotesOfOtherNames> gNotes;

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
bool endsIn(std::string_view name, std::string_view suffix) {
    if (name.size() <= suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
}
// At the note's name or its second one.
bool atNoteName(std::string_view name) {
    static const std::string second = secondCompanionSuffix(kInPlaceNoteSuffix);
    return endsIn(name, kInPlaceNoteSuffix) || endsIn(name, second);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The names of the folder at `os` that are now the file `file`, of those
// `candidates` (UTF-8; all of the folder's where none): a look at each.
std::vector<std::string> namesOfFile(const std::string& os, const struct stat& file,
                                     const std::vector<std::string>* candidates) {
    std::vector<std::string> all;
    if (candidates == nullptr) {
        (void)sys::scanDir(os, [&](std::string_view name, bool isFolder) {
            if (!isFolder) all.emplace_back(name);
        });
        candidates = &all;
    }
    std::vector<std::string> names;
    for (const std::string& name : *candidates) {
        struct stat st {};
        const auto spelt = cp1252Form(name);
        if (!spelt) continue;  // a name the server cannot spell
        if (sys::linkStatPath(os + "/" + name, st).ok() && sameFile(st, file)) names.push_back(*spelt);
    }
    // The order of the file layer's listing.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = upperCp1252(a), ub = upperCp1252(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

// Lists the folder at `os`: whether it holds a file at a note's name, into
// `folder`, and the names of `file` (`own` one of them, UTF-8) into `kept`.
Status list(const std::string& os, const std::string& own, const struct stat& file, KeptFolder& folder,
            KeptNames& kept) {
    sys::FolderLook look;
    const int64_t startedAt = monotonicNow();
    ++gNotes->listings;
    bool anyNote = false, ownNumbered = false;
    std::vector<std::string> numbered;
    Status s = sys::scanDirNumbered(
        os,
        [&](std::string_view name, bool isFolder, uint64_t number) {
            if (isFolder) return;
            anyNote = anyNote || atNoteName(name);
            if (number != uint64_t(file.st_ino)) return;
            numbered.emplace_back(name);
            ownNumbered = ownNumbered || name == own;
        },
        &look);
    const int64_t listedBy = monotonicNow();
    if (!s.ok()) return s;

    const bool sameFolder = folder.seen == stampOf(look.folder) && folder.seenSince != 0;
    folder.settled = listingSettled(look, startedAt, sameFolder ? std::optional(folder.seenSince) : std::nullopt);
    if (!sameFolder) {
        folder.seen = stampOf(look.folder);
        folder.seenSince = listedBy;
    }
    folder.anyNote = anyNote;

    // The entries' numbers are those of the files where the name the file
    // was found by shows its own; else every name is looked at.
    kept.names = namesOfFile(os, file, ownNumbered ? &numbered : nullptr);
    const bool sameNames = kept.file == stampOf(file) && kept.folderDevice == uint64_t(look.folder.st_dev) &&
                           kept.folderInode == uint64_t(look.folder.st_ino) && kept.seenSince != 0;
    kept.settled = namesSettled(file, look, startedAt, sameNames ? std::optional(kept.seenSince) : std::nullopt);
    if (!sameNames) {
        kept.file = stampOf(file);
        kept.folderDevice = uint64_t(look.folder.st_dev);
        kept.folderInode = uint64_t(look.folder.st_ino);
        kept.seenSince = listedBy;
    }
    return Status::Ok();
}

template <class Kept>
Kept& keptIn(std::unordered_map<std::string, Kept>& map, const std::string& key) {
    if (map.size() >= NotesOfOtherNames::kMost && map.find(key) == map.end()) map.clear();
    return map[key];
}

// The names in the folder at `os` of the file `file` (`own` one of them):
// kept, or listed again; none where the folder holds no note at all.
Status namesIn(const std::string& os, const std::string& own, const struct stat& file,
               const std::vector<std::string>*& names) {
    static const std::vector<std::string> kNone;
    NotesOfOtherNames& state = *gNotes;
    struct stat at {};
    if (Status s = sys::statPath(os, at, sys::Subject::folder); !s.ok()) return s;
    const std::string key = os + '\0' + std::to_string(file.st_dev) + ':' + std::to_string(file.st_ino);
    auto named = state.files.find(key);
    if (named != state.files.end() && named->second.settled && named->second.file == stampOf(file) &&
        named->second.folderDevice == uint64_t(at.st_dev) && named->second.folderInode == uint64_t(at.st_ino)) {
        names = &named->second.names;
        return Status::Ok();
    }
    auto folder = state.folders.find(os);
    if (folder != state.folders.end() && folder->second.settled && folder->second.seen == stampOf(at) &&
        !folder->second.anyNote) {
        names = &kNone;
        return Status::Ok();
    }
    KeptFolder& keptFolder = keptIn(state.folders, os);
    KeptNames& kept = keptIn(state.files, key);
    if (Status s = list(os, own, file, keptFolder, kept); !s.ok()) {
        state.folders.erase(os);
        state.files.erase(key);
        return s;
    }
    names = &kept.names;
    return Status::Ok();
}

}  // namespace

Status notesOfOtherNames(const std::string& path, const struct stat& file, std::vector<std::string>& notes) {
    notes.clear();
    const std::string folder = folderPart(path), own = path.substr(folder.size());
    const std::string os = osFolder(folder);
    const std::vector<std::string>* names = nullptr;
    if (Status s = namesIn(os, cp1252ToUtf8(own), file, names); !s.ok()) return s;
    for (const std::string& name : *names) {
        if (name == own) continue;
        // The notes at the name's note names, while the name is the file.
        static const std::string second = secondCompanionSuffix(kInPlaceNoteSuffix);
        for (const std::string_view suffix : {kInPlaceNoteSuffix, std::string_view(second)}) {
            const std::string note = derivedName("", name, suffix);
            struct stat st {};
            if (sys::linkStatPath(os + "/" + cp1252ToUtf8(note), st).ok() &&
                sys::linkStatPath(os + "/" + cp1252ToUtf8(name), st).ok() && sameFile(st, file))
                notes.push_back(folder + note);
        }
    }
    return Status::Ok();
}

bool noteOfAnotherNameMayLie(const std::string& path, const struct stat& file) {
    std::vector<std::string> notes;
    return notesOfOtherNames(path, file, notes).ok() && !notes.empty();
}

uint64_t noteListings() { return gNotes->listings; }

}  // namespace bau::in_place
