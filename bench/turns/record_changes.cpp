// Record changes of each kind, n of them, and the CPU time of one (us): an
// insert (DB_InsertRec, which opens its file by name, so that each makes
// its note anew), a removal (DB_DeleteRec, the same), a new key on a
// channel kept open (DB_NewKey) and a record written (writeRecord), in
// files of 2,000 records of 384 bytes behind their header.
//   record_changes [n] [insert|delete|newkey|write]
// It calls only what every build since the notes were made offers, so one
// program runs against the library of either tree (by_turns.sh).
#include "bench/keyed_files.h"
#include "records/channels.h"
#include "records/keyed_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace bau;

double cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

namespace {

std::string dir;

// A data file of `count` records behind its header, each keyed at `keyPos`.
std::string makeFile(const std::string& name, int32_t count, int len, int32_t first, int keyPos) {
    return bench::makeKeyedFile(dir + "/" + name, count, len, first, keyPos);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::string only = argc > 2 ? argv[2] : "";
    const auto runs = [&](const char* what) { return only.empty() || only == what; };
    std::string tmpl = (std::filesystem::temp_directory_path() / "bauserver-turns-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) return 1;
    dir = tmpl;
    constexpr int kPLV = 384;
    if (runs("insert")) {
        const std::string path = makeFile("INS.PLV", 2000, kPLV, 41, 7);
        const double t0 = cpu();
        for (int i = 0; i < n; ++i) {
            int32_t position = 41;
            DB_InsertRec(path, position, kPLV);
        }
        std::printf("insert %.2f\n", (cpu() - t0) / n);
    }
    if (runs("delete")) {
        const std::string path = makeFile("DEL.PLV", 2000 + n, kPLV, 41, 7);
        const double t0 = cpu();
        for (int i = 0; i < n; ++i) {
            int32_t position = 41;
            DB_DeleteRec(path, position);
        }
        std::printf("delete %.2f\n", (cpu() - t0) / n);
    }
    if (runs("newkey")) {
        std::vector<std::string> keys;
        for (int i = 0; i < n; ++i) keys.push_back("P" + std::to_string(1000000 + 7 * i));
        std::shuffle(keys.begin(), keys.end(), std::mt19937(17));
        const std::string pfad = dir + "/Angebotsbuch.ABB";
        std::string name = pfad;
        Kanal kanal;
        int32_t anz = 0;
        bool warOffen = false;
        DB_Open(name, access::kRecordsShared, kanal, anz, warOffen);
        const double t0 = cpu();
        for (std::string k : keys) {
            int32_t position = 0;
            bool ok = false;
            DB_NewKey(pfad, k, 20, kanal, anz, position, ok);
        }
        std::printf("newkey %.2f\n", (cpu() - t0) / n);
        DB_Close(kanal, warOffen);
    }
    if (runs("write")) {
        const std::string path = makeFile("WRT.PLV", 2000, kPLV, 41, 7);
        std::string name = path;
        Kanal kanal;
        int32_t anz = 0;
        bool wasOpen = false;
        DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
        const std::string rec(kPLV, 'w');
        const double t0 = cpu();
        for (int i = 0; i < n; ++i) (void)writeRecord(kanal, 41 + i, rec);
        std::printf("write %.2f\n", (cpu() - t0) / n);
        DB_Close(kanal, wasOpen);
    }
    std::filesystem::remove_all(dir);
}
