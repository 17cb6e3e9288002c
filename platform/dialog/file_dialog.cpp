/*
 * Turns a dialog control's settings into a request for the apartment's host and writes the answer
 * back into `FileName`.
 */
#include "platform/dialog/file_dialog.h"

#include "core/automation_error.h"
#include "platform/dialog/dialog_host.h"

namespace bau {

std::string proposedPath(const FileDialogRequest& r) {
    // Without a folder the name stands alone; a leading "/" would point it at the root.
    if (r.InitDir.empty()) return r.FileName;
    const char last = r.InitDir.back();
    return last == '/' || last == '\\' ? r.InitDir + r.FileName : r.InitDir + "/" + r.FileName;
}

FileDialogRequest CommonDialog::request(FileDialogKind kind) const {
    return FileDialogRequest{kind, Flags, InitDir, DialogTitle, FileName, Filter, FilterIndex};
}

bool CommonDialog::show(FileDialogKind kind) {
    std::optional<std::string> chosen = dialogHost().fileDialog(request(kind));
    if (!chosen) return false;
    FileName = std::move(*chosen);
    return true;
}

void CommonDialog::showRaising(FileDialogKind kind) {
    if (show(kind)) return;
    // Raising comes before the clearing, so `FileName` keeps its old value when `CancelError` is
    // set.
    if (CancelError) throw AutomationError(cdlCancel, name_, "Abbrechen gewählt.");
    FileName.clear();
}

void CommonDialog::ShowSave() { showRaising(FileDialogKind::Save); }
void CommonDialog::ShowOpen() { showRaising(FileDialogKind::Open); }

}  // namespace bau
