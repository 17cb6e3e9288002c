// What an open and a read cost in instructions, for callgrind: `readWholeFile`
// of a 2 KiB file, `DB_Open` with `DB_Close` of a record file, and
// `PRJ.DBOpen` with `DBClose` of a project of 20 positions, and a save of
// 2 KiB over a file (`writeWholeFile`), each `n` times
// after one to warm up. The instructions of one operation are those of a
// run with n = K less those of a run with n = 0, divided by K
// (measure.sh). Built against the library of any tree (no Google
// Benchmark), so that two builds are held against each other.
//
//   note_look_instructions <folder> read|channel|project|save <n>

#include "base/file_text.h"
#include "base/settings.h"
#include "core/record.h"
#include "layouts/position_layout.h"
#include "layouts/project_header_layout.h"
#include "project/header_fields.h"
#include "project/prj.h"
#include "project/project_state.h"
#include "records/channels.h"
#include "records/keyed_file.h"
#include "records/record_clearing.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace bau;
namespace P = layout::LVSatz;
namespace stdfs = std::filesystem;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "note_look_instructions: %s\n", what);
    std::exit(2);
}

void openAndClose(const std::string& path) {
    std::string name = path;
    Kanal kanal;
    int32_t anz = 0;
    bool offen = false;
    DB_Open(name, access::kRecordsShared, kanal, anz, offen);
    if (kanal.nr == 0) fail("record file not opened");
    DB_Close(kanal, offen);
}

// The master data "STAMM" and a project "LV20" of 20 sorted positions.
std::string project(PRJ& prj, const std::string& folder) {
    stdfs::create_directories(folder + "/stamm");
    for (const char* ext : {".BML", ".BMM", ".BMG", ".BMA", ".BMF"}) openAndClose(folder + "/stamm/STAMM" + ext);
    einstellungen().glStmPf = folder + "/stamm/";
    const std::string path = folder + "/LV20";
    std::string name = path;
    if (prj.DBOpen(name) != Variant(int16_t(-1))) fail("project not made");
    const Kanal& plv = projektZustand().PLVKan;
    (void)feldSchreiben(plv, 2, 384, layout::LVKopfProjekt::sortedFlag, Variant(int16_t(-1)));
    (void)feldSchreiben(plv, 4, 384, layout::LVKopfKalkulation::Preisliste2, Variant("STAMM"));
    Record satz(std::size_t(P::kLength), ' ');
    LVSatzLeeren(satz);
    std::string alle;
    for (int i = 0; i < 20; ++i) {
        satz.setText(P::PNr, "P" + std::to_string(1000000 + 7 * i));
        alle += satz.bytes();
    }
    if (!writeRecord(plv, P::kFirstDataRecord, std::string(P::kLength, ' ')).ok()) fail("bill not written");
    if (!writeBytes(plv, int64_t(P::kFirstDataRecord - 1) * P::kLength + 1, alle).ok()) fail("bill not written");
    DB_PutAnz(P::kFirstDataRecord - 1 + 20, plv);
    prj.DBClose();
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: <folder> read|channel|project|save <n>");
    const std::string folder = argv[1], what = argv[2];
    const int n = std::atoi(argv[3]);
    stdfs::create_directories(folder + "/home");
    ::setenv("BAUSERVER_HOME", (folder + "/home").c_str(), 1);
    if (what == "read") {
        const std::string path = folder + "/text.ini";
        std::ofstream(path) << std::string(2048, 'x');
        std::string bytes;
        for (int i = 0; i <= n; ++i)
            if (!readWholeFile(path, bytes).ok() || bytes.size() != 2048) fail("not read");
    } else if (what == "channel") {
        const std::string path = folder + "/DATEN.PLV";
        openAndClose(path);  // made by its first open
        for (int i = 0; i <= n; ++i) openAndClose(path);
    } else if (what == "project") {
        // Never destroyed: at the process's end it would outlive the
        // apartment's state it closes.
        PRJ& prj = *new PRJ;
        const std::string path = project(prj, folder);
        for (int i = 0; i <= n; ++i) {
            std::string name = path;
            if (prj.DBOpen(name) != Variant(int16_t(-1))) fail("project not opened");
            prj.DBClose();
        }
    } else if (what == "save") {
        const std::string path = folder + "/text.ini";
        for (int i = 0; i <= n; ++i)
            if (!writeWholeFile(path, std::string(2048, char('a' + i % 26))).ok()) fail("not saved");
    } else {
        fail("what: read, channel, project or save");
    }
    return 0;
}
