// Record changes of each kind, n of them, and the CPU time of one (us): an
// insert (DB_InsertRec, which opens its file by name, so that each makes
// its note anew), a removal (DB_DeleteRec, the same), a new key on a
// channel kept open (DB_NewKey) and a record written (writeRecord), in
// files of 2,000 records of 384 bytes behind their header; the same insert
// and removal in an address master of 2,000 records of 896 bytes (a file
// kept in key order), a key search (DB_SearchKey) in it and an open and
// close of it (DB_Open, DB_Close).
//   record_changes [n] [insert|delete|newkey|write|adrinsert|adrdelete|search|open]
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

// A channel of the file, shared, for the scope.
struct Channel {
    explicit Channel(std::string name) { DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen); }
    ~Channel() { DB_Close(kanal, wasOpen); }
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
};

// `n` inserts (DB_InsertRec) or removals (DB_DeleteRec) at the first data
// record of a file `name` of records keyed at `keyPos`, each opening the
// file by name; prints the CPU time of one.
void insertsAndRemovals(const char* what, const std::string& name, int n, int len, int32_t first, int keyPos,
                        bool insert) {
    const std::string path = makeFile(name, insert ? 2000 : 2000 + n, len, first, keyPos);
    const double t0 = cpu();
    for (int i = 0; i < n; ++i) {
        int32_t position = first;
        if (insert) DB_InsertRec(path, position, int16_t(len));
        else DB_DeleteRec(path, position);
    }
    std::printf("%s %.2f\n", what, (cpu() - t0) / n);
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
    if (runs("insert")) insertsAndRemovals("insert", "INS.PLV", n, kPLV, 41, 7, true);
    if (runs("delete")) insertsAndRemovals("delete", "DEL.PLV", n, kPLV, 41, 7, false);
    if (runs("newkey")) {
        std::vector<std::string> keys;
        for (int i = 0; i < n; ++i) keys.push_back("P" + std::to_string(1000000 + 7 * i));
        std::shuffle(keys.begin(), keys.end(), std::mt19937(17));
        const std::string pfad = dir + "/Angebotsbuch.ABB";
        Channel c(pfad);
        const double t0 = cpu();
        for (std::string k : keys) {
            int32_t position = 0;
            bool ok = false;
            DB_NewKey(pfad, k, 20, c.kanal, c.anz, position, ok);
        }
        std::printf("newkey %.2f\n", (cpu() - t0) / n);
    }
    if (runs("write")) {
        Channel c(makeFile("WRT.PLV", 2000, kPLV, 41, 7));
        const std::string rec(kPLV, 'w');
        const double t0 = cpu();
        for (int i = 0; i < n; ++i) (void)writeRecord(c.kanal, 41 + i, rec);
        std::printf("write %.2f\n", (cpu() - t0) / n);
    }
    constexpr int kADR = 896;
    if (runs("adrinsert")) insertsAndRemovals("adrinsert", "INS.ADR", n, kADR, 3, 1, true);
    if (runs("adrdelete")) insertsAndRemovals("adrdelete", "DEL.ADR", n, kADR, 3, 1, false);
    if (runs("search") || runs("open")) {
        const std::string name = makeFile("SRC.ADR", 2000, kADR, 3, 1);
        if (runs("search")) {
            Channel c(name);
            const double t0 = cpu();
            for (int i = 0; i < n; ++i) {
                std::string key = std::to_string(10000000 + 3 * ((i * 7919) % 2000));
                int32_t position = 0;
                bool found = false;
                DB_SearchKey(key, c.anz, 51, c.kanal, position, found, false);
            }
            std::printf("search %.2f\n", (cpu() - t0) / n);
        }
        if (runs("open")) {
            const double t0 = cpu();
            for (int i = 0; i < n; ++i) Channel c(name);
            std::printf("open %.2f\n", (cpu() - t0) / n);
        }
    }
    std::filesystem::remove_all(dir);
}
