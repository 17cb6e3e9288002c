#pragma once
// The hidden host form MDIMain: one per apartment, created at its first use
// and never shown. It carries the hooks that the server's long runs call
// (StatusBar_Handler for progress) and four controls that other modules use.
// The hooks do nothing unless a host installs a progress callback; the
// server works the same either way.
//
// Progress protocol of StatusBar_Handler: Aktion 1 starts a run (Wert1 the
// first value, Wert2 the last value or the count, Kommentar a caption),
// Aktion 2 reports progress (Wert1 the current value, Wert2 0, empty
// Kommentar), Aktion 3 ends the run (0, 0, empty).

#include <cstdint>
#include <functional>
#include <string>

namespace bau {

// A control of the host form; only what the server reads or sets of it.
struct HostControl {
    std::string Name;
    std::string kind;      // what kind of control it stands for
    std::string FontName;  // the status bar's font is set at start-up
};

class MDIMainForm {
public:
    using ProgressHook =
        std::function<void(int16_t Aktion, int32_t Wert1, int32_t Wert2, const std::string& Kommentar)>;

    // The callers pass constants and need nothing back, so the arguments are
    // taken by value rather than as references.
    void StatusBar_Handler(int16_t Aktion, int32_t Wert1, int32_t Wert2, const std::string& Kommentar);
    void AddToSubclass(int64_t hwnd, int32_t sc);
    void RemoveFromSubClass(int64_t hwnd, int32_t sc);
    void QMggfWeg();
    void QMggfHer();

    const std::string& Caption() const { return caption_; }
    // The mouse pointer the server's windows show (0 default, 11 hourglass).
    int16_t MousePointer() const { return mousePointer_; }
    void setMousePointer(int16_t v) { mousePointer_ = v; }
    // The server's icon, which every dialog takes over when it loads.
    const std::string& Icon() const { return icon_; }

    // Installs (or, with an empty function, removes) the host's display of
    // progress for this apartment.
    void setProgressHook(ProgressHook hook) { progress_ = std::move(hook); }

    HostControl vaSpread1{"vaSpread1", "grid", ""};
    HostControl TbImageList{"TbImageList", "image list", ""};
    HostControl TbPicClip{"TbPicClip", "picture strip", ""};
    HostControl StatusBarUI{"StatusBarUI", "status bar", ""};

private:
    std::string caption_ = "Form1";
    std::string icon_ = "bauserver.ico";
    int16_t mousePointer_ = 0;
    ProgressHook progress_;
};

// The host form of the calling apartment.
MDIMainForm& MDIMain();

}  // namespace bau
