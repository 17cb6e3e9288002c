// Where the server finds its workbook reader program (reader_process.h): by
// the rule for the files it ships (platform/system/data_files.h).

#include "platform/workbook/reader_process.h"

#include "platform/system/data_files.h"
#include "platform/system/system_info.h"

namespace bau {

std::string findWorkbookReader() {
    // Beside the server's real file, whatever the apartment's stand-in of
    // the machine reports; not there when Windows-1252 cannot spell its
    // folder (told once), then through BAUSERVER_DATA alone.
    return findShippedProgram(kWorkbookReaderName, makeMachineSystemInfo()->serverFolder());
}

}  // namespace bau
