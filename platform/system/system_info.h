#pragma once
// What the server asks of the machine it runs on: who and where it runs, the
// Windows version it reports, a millisecond tick, its own file, and the
// answers of the suite's helper library (terminal services, administrator,
// running instances).
//
// The implementation is chosen per apartment: `systemInfo()` gives the
// current one (the machine itself unless a test installed a twin with
// `setSystemInfo`). Texts are Windows-1252.

#include <cstdint>
#include <memory>
#include <string>

namespace bau {

struct WindowsVersion {
    int32_t platform = 0;  // 1 the 95 family, 2 the NT family
    int32_t major = 0;
    int32_t minor = 0;
    int32_t build = 0;
};

struct ServerVersion {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t revision = 0;
};

class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    // The login name of the user the server runs for.
    virtual std::string userName() = 0;
    // The machine's name: the host name without its domain, in capitals.
    virtual std::string computerName() = 0;
    // The machine reports itself as NT 10.0, which start-up accepts.
    virtual WindowsVersion windowsVersion() = 0;
    // Milliseconds from a fixed point, never going back; wraps at 2^32.
    virtual uint32_t tickCount() = 0;
    // The folder of the file that holds the server's code, ending with "/";
    // "" (no server folder) when Windows-1252 cannot spell it, since its
    // "?" form names another folder, or when it holds "?" or "*", which the
    // file layer refuses: the machine tells that once in an apartment's
    // error log (64), and nothing is searched or written there.
    virtual std::string serverFolder() = 0;
    // That file's name without its extension ("libbauserver" for
    // libbauserver.so), as logs and instance counts name the server; "?"
    // in place of a character Windows-1252 cannot spell.
    virtual std::string serverFileName() = 0;
    virtual ServerVersion serverVersion() = 0;
    virtual bool terminalServicesEnabled() = 0;
    virtual bool isUserAdministrator() = 0;
    // The number of running programs whose file is named `programFile`.
    virtual int32_t processInstances(const std::string& programFile) = 0;
};

// The system information of this apartment.
SystemInfo& systemInfo();
// Installs `impl` for this apartment; nullptr restores the machine's own.
void setSystemInfo(std::shared_ptr<SystemInfo> impl);

// The machine itself.
std::shared_ptr<SystemInfo> makeMachineSystemInfo();

}  // namespace bau
