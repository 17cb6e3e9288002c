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
//
// The mouse pointer: 0 is the default, 11 the hourglass. A long run shows
// the hourglass through one `BusyPointer`, which puts the default back on
// every way out of the run, an error included.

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
    void setMousePointer(int16_t v);
    // The server's icon, which every dialog takes over when it loads.
    const std::string& Icon() const { return icon_; }

    // Installs (or, with an empty function, removes) the host's display of
    // progress for this apartment.
    void setProgressHook(ProgressHook hook) { progress_ = std::move(hook); }
    // Installs (or removes) the host's display of the pointer: called with
    // every pointer set, in the order set. It must not throw: the pointer
    // is put back from destructors.
    void setPointerHook(std::function<void(int16_t MousePointer)> hook) { pointerHook_ = std::move(hook); }

    HostControl vaSpread1{"vaSpread1", "grid", ""};
    HostControl TbImageList{"TbImageList", "image list", ""};
    HostControl TbPicClip{"TbPicClip", "picture strip", ""};
    HostControl StatusBarUI{"StatusBarUI", "status bar", ""};

private:
    std::string caption_ = "Form1";
    std::string icon_ = "bauserver.ico";
    int16_t mousePointer_ = 0;
    ProgressHook progress_;
    std::function<void(int16_t)> pointerHook_;
};

// The host form of the calling apartment.
MDIMainForm& MDIMain();

// The hourglass while the guard lives (when `shown`; a guard that is not
// shown leaves the pointer alone), the default pointer at its end or at
// `end()`, whichever comes first.
class BusyPointer {
public:
    explicit BusyPointer(bool shown = true);
    ~BusyPointer() { end(); }
    void end();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    static constexpr int16_t kDefault = 0;
    static constexpr int16_t kHourglass = 11;

private:
    bool shown_;
};

}  // namespace bau
