#pragma once
// The common file dialog (save or open) as the forms use it: a control with
// its settings, shown through the apartment's dialog host, which answers
// with a path or with cancel. The host never blocks: a scripted host gives
// the path a test queued, the default host cancels (or, set to accept,
// takes the proposed folder and name).
//
// Settings keep the control's names and meanings: `Flags` (2 ask before
// overwriting, 4 hide the read-only box, 4096 the file must exist ...),
// `InitDir`, `DialogTitle`, `FileName` (proposed, and the chosen path after
// the dialog), `Filter` ("Description|*.ext|..." pairs), `FilterIndex`
// (1-based), `CancelError` (cancel raises 32755 instead of leaving an empty
// `FileName`).

#include <cstdint>
#include <optional>
#include <string>

namespace bau {

// The error a cancelled dialog raises when `CancelError` is set.
inline constexpr int32_t cdlCancel = 32755;

inline constexpr int32_t cdlOFNOverwritePrompt = 2;
inline constexpr int32_t cdlOFNHideReadOnly = 4;
inline constexpr int32_t cdlOFNPathMustExist = 2048;
inline constexpr int32_t cdlOFNFileMustExist = 4096;

enum class FileDialogKind { Save, Open };

// What the host is asked: the kind and the settings at the moment of showing.
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    int32_t Flags = 0;
    std::string InitDir;
    std::string DialogTitle;
    std::string FileName;
    std::string Filter;
    int16_t FilterIndex = 1;
};

class CommonDialog {
public:
    explicit CommonDialog(std::string name = "ComDial1") : name_(std::move(name)) {}

    int32_t Flags = 0;
    std::string InitDir;
    std::string DialogTitle;
    std::string FileName;
    std::string Filter;
    int16_t FilterIndex = 1;
    bool CancelError = false;

    const std::string& Name() const { return name_; }

    // Show the dialog. On a choice `FileName` holds the chosen path; on
    // cancel it is emptied, or error 32755 is raised when `CancelError`.
    void ShowSave();
    void ShowOpen();

    // The same without the error: true with the path in `FileName`, false
    // on cancel (`FileName` left as it was).
    bool show(FileDialogKind kind);

private:
    FileDialogRequest request(FileDialogKind kind) const;
    void showRaising(FileDialogKind kind);

    std::string name_;
};

// The path a default host proposes when it accepts: the initial folder (a
// separator added when missing) and the file name.
std::string proposedPath(const FileDialogRequest& r);

}  // namespace bau
