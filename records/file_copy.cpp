#include "records/file_copy.h"

#include "base/settings.h"
#include "platform/fs/file_system.h"
#include "records/io_error_dialog.h"

namespace bau {

void D_ChDir(std::string& pfad) {
    FileSystem& fs = fileSystem();
    for (int versuch = 1; versuch <= 3; ++versuch) {
        Status s = fs.changeDirectory(pfad);
        if (s.ok()) return;
        pfad = s.code == err::kPathFileAccess || s.code == err::kPathNotFound ? einstellungen().glExpPf
                                                                               : fs.currentDirectory();
    }
}

bool D_FileCopy(const std::string& quelle, const std::string& ziel) {
    FehlerKontext() = "D_FileCopy | " + quelle;
    for (;;) {
        Status s = fileSystem().copy(quelle, ziel);
        if (s.ok()) return true;
        if (askAfterIoError(s, "1101") != antwort::kWiederholen) return false;
    }
}

}  // namespace bau
