// What stands at a note's name that its writer cannot use, said to the
// user: the note (or what is there instead) named, and who can complete or
// remove it. Who may remove a name depends on its folder: anybody who may
// write the folder, or, in a folder with the sticky bit (a shared folder
// where each keeps his own), only the name's owner, the folder's owner and
// the superuser. A note with content that its user may not open is
// completed by whoever may read and write it when he next changes the data
// file; until then every change of that file is refused, for nothing in
// the note may be lost.

#include "platform/fs/posix_file.h"

#include "platform/fs/posix_calls.h"

#include <string>

namespace bau {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Who may remove the name `named` (lstat) in its folder `folder`, as the
// end of "Bitte lassen Sie sie ... entfernen".
std::string removers(const struct stat& named, const std::string& folderOs, const std::string& folder) {
    struct stat st {};
    if (sys::statPath(folderOs, st, sys::Subject::folder).ok() && (st.st_mode & S_ISVTX) != 0)
        return "von ihrem Eigentümer " + quoted(sys::userName(named.st_uid)) + ", vom Eigentümer " +
               quoted(sys::userName(st.st_uid)) + " des Ordners " + quoted(folder) +
               " oder vom Systemverwalter (root)";
    return "von jemandem mit Schreibrecht im Ordner " + quoted(folder);
}

std::string folderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

Status noteRefusal(const std::string& os, const std::string& name, const std::string& data, const Status& failure,
                   bool removalRefused) {
    struct stat named {};
    if (!sys::linkStatPath(os, named).ok()) return failure;
    const std::string folder = folderPart(name), by = removers(named, folderPart(os), folder);
    const std::string again = " und versuchen Sie es dann noch einmal.";
    const char* instead = S_ISLNK(named.st_mode)   ? "eine Verknüpfung (ein symbolischer Link)"
                          : !S_ISREG(named.st_mode) ? "etwas anderes als eine Datei (ein Ordner, eine Pipe oder ein Gerät)"
                          : named.st_nlink != 1     ? "ein weiterer Name einer anderen Datei (ein harter Link)"
                                                    : nullptr;
    if (instead != nullptr)
        return Status::Described(failure.code, "An der Stelle der Notiz " + quoted(name) + " zu " + quoted(data) +
                                                   " steht " + instead +
                                                   "; sie wird nicht verwendet, und solange sie dort steht, kann " +
                                                   quoted(data) + " nicht geändert werden. Bitte lassen Sie sie " +
                                                   by + " entfernen" + again);
    if (named.st_size == 0) {
        // An empty note counts for nothing: only its maker, who must take
        // it away to make his own, is refused by it.
        if (!removalRefused) return failure;
        return Status::Described(failure.code, "Die Notiz " + quoted(name) +
                                                   " ist leer, ein unterbrochener Vorgang hat sie zurückgelassen; "
                                                   "sie kann weder geöffnet noch entfernt werden. Bitte lassen Sie "
                                                   "sie " + by + " löschen" + again);
    }
    if (failure.code != err::kPathFileAccess) return failure;
    return Status::Described(
        failure.code,
        "Die Notiz " + quoted(name) + " eines unterbrochenen Vorgangs an " + quoted(data) +
            " kann von Ihnen nicht geöffnet werden; bis der Vorgang abgeschlossen ist, kann " + quoted(data) +
            " nicht geändert werden. Abschließen kann ihn, wer die Notiz lesen und schreiben darf, etwa ihr "
            "Eigentümer " + quoted(sys::userName(named.st_uid)) + " oder der Systemverwalter (root), indem er " +
            quoted(data) + " ändert; versuchen Sie es danach noch einmal.");
}

Status userFileAtNote(const struct stat& named, const std::string& os, const std::string& name,
                      const std::string& data) {
    return Status::Described(err::kFileExists,
                             "An der Stelle der Notiz " + quoted(name) + " zu " + quoted(data) + " steht eine Datei von " +
                                 quoted(sys::userName(named.st_uid)) + ", der " + quoted(data) +
                                 " nicht ändern darf; sie ist keine Notiz und bleibt, wie sie ist. Solange sie dort "
                                 "steht, kann " + quoted(data) + " so nicht geändert werden. Bitte lassen Sie sie " +
                                 removers(named, folderPart(os), folderPart(name)) +
                                 " entfernen und versuchen Sie es dann noch einmal.");
}

Status widenedFileAtNote(const struct stat& named, const std::string& os, const std::string& name,
                         const std::string& data, bool create) {
    const std::string by = removers(named, folderPart(os), folderPart(name));
    if (create)
        return Status::Described(err::kFileExists,
                                 "An der Stelle der Notiz " + quoted(name) + " zu " + quoted(data) +
                                     " steht eine Datei, die auch Benutzer schreiben dürfen, die " + quoted(data) +
                                     " nicht ändern dürfen; sie wird nicht verwendet, und solange sie dort steht, "
                                     "kann " + quoted(data) + " so nicht geändert werden. Bitte lassen Sie sie " + by +
                                     " entfernen und versuchen Sie es dann noch einmal.");
    // It may be a change's note that others wrote into since: never
    // applied, and the file it stands for not served as if whole.
    return Status::Described(err::kInputPastEnd,
                             "Die Notiz " + quoted(name) + " eines unterbrochenen Vorgangs an " + quoted(data) +
                                 " dürfen auch Benutzer schreiben, die " + quoted(data) +
                                 " nicht ändern dürfen; sie wird nicht angewandt, und " + quoted(data) +
                                 " ist vielleicht nur zum Teil geändert. Bitte lassen Sie " + quoted(data) +
                                 " aus einer Sicherung wiederherstellen und die Notiz " + by +
                                 " entfernen; bis dahin kann " + quoted(data) + " nicht verwendet werden.");
}

}  // namespace bau
