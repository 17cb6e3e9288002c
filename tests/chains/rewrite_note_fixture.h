#pragma once
// Side files whose chain rewrite in place was killed, for the tests of its
// note: a chain of one version written whole, a writer of the next killed
// at a page boundary (the file layer's twin cuts its write there and its
// error dialog ends the process), the next users in processes of their
// own, and what a fresh reader reads and the file holds afterwards.

#include "platform/fs/faulty_file_system.h"
#include "platform/fs/forwarding.h"
#include "tests/chains/chain_fixture.h"
#include "tests/support/forked.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace bau::test {

inline const std::string kOwner = "01.02.0010    ";
inline const std::string kOther = "07.00.0001    ";
constexpr int kKilled = 7;  // the exit of a writer that died in its dialog

// A side file's geometry: the owner key is 14 long, so L = 25 + C.
struct Geometry {
    int16_t C;
    int L() const { return 25 + C; }
};
constexpr Geometry k192{167};  // 4096 is no multiple of L: kills tear blocks
constexpr Geometry k100{75};
constexpr Geometry k128{103};

// Chunk i of version v of m chunks, with a fill of its own.
inline std::string chunkText(int v, int i, int m, Geometry g) {
    char head[40];
    std::snprintf(head, sizeof head, "v%04d c%04d/%04d ", v, i, m);
    std::string text(head);
    text.resize(std::size_t(g.C), char('A' + (v * 7 + i) % 26));
    return text;
}

// Empty when `chunks` are version `v` (any, when 0) whole, else what is wrong.
inline std::string faultOf(ChainResult r, const std::vector<std::string>& chunks, int m, Geometry g, int v = 0) {
    if (r != ChainResult::Complete) return "result " + std::to_string(int(r));
    if (int(chunks.size()) != m) return std::to_string(chunks.size()) + " chunks";
    if (v == 0) v = std::atoi(chunks[0].substr(1, 4).c_str());
    int wrong = 0;
    std::string first;
    for (int i = 1; i <= m; ++i)
        if (chunks[std::size_t(i - 1)] != chunkText(v, i, m, g) && ++wrong == 1)
            first = "chunk " + std::to_string(i) + " reads '" + chunks[std::size_t(i - 1)].substr(0, 16) + "'";
    return wrong == 0 ? "" : std::to_string(wrong) + " chunks not of v" + std::to_string(v) + ", " + first;
}

// The file layer of a slow drive: a write to the side file goes to it page
// by page (as the system copies it), a moment apart, so that a kill meets
// the writes of the blocks and stops them at a page boundary.
class PageByPage final : public ForwardingFileSystem {
public:
    PageByPage(std::shared_ptr<FileSystem> target, std::string side)
        : ForwardingFileSystem(std::move(target)), side_(std::move(side)) {}
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok() && path == side_) file = std::make_unique<Paged>(std::move(file));
        return s;
    }

private:
    class Paged final : public ForwardingFile {
    public:
        using ForwardingFile::ForwardingFile;
        Status writeAt(int64_t offset, std::string_view data) override {
            while (!data.empty()) {
                const std::size_t piece = std::min(data.size(), std::size_t(4096 - offset % 4096));
                if (Status s = ForwardingFile::writeAt(offset, data.substr(0, piece)); !s.ok()) return s;
                offset += int64_t(piece);
                data.remove_prefix(piece);
                if (!data.empty()) std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            return Status::Ok();
        }
    };
    std::string side_;
};

class RewriteNote : public ChainTest {
protected:
    std::string project() const { return projekt_.folder() + "PROJEKT"; }

    Kanal open(const std::string& name, int16_t mode) {
        std::string path = at(name);
        Kanal kanal;
        int32_t anz = 0;
        bool wasOpen = false;
        DB_Open(path, mode, kanal, anz, wasOpen);
        return kanal;
    }

    // Version v of m chunks through `list` (zeros: new blocks in one run).
    ChainResult write(Kanal kanal, Geometry g, int v, int m, std::vector<int32_t>& list,
                      const std::string& owner = kOwner) {
        std::vector<std::string> chunks;
        for (int i = 1; i <= m; ++i) chunks.push_back(chunkText(v, i, m, g));
        int32_t count = 0;
        return writeChain(kanal, count, "L", owner, g.C, chunks, list);
    }

    // For `killAtWork`: a writer on a slow drive rewriting the owner's chain
    // of m chunks through `list`, version after version from `from`, until
    // it is killed (a refused write ends it with 3).
    std::function<void(int)> rewritingForEver(const std::string& name, Geometry g, int from, int m,
                                              const std::vector<int32_t>& list, const std::string& owner = kOwner) {
        return [=, this](int started) {
            (void)ownApartment(project());
            setFileSystem(std::make_shared<PageByPage>(currentFileSystem(), at(name)));
            Kanal kanal = open(name, access::kBytesShared);
            (void)!::write(started, "s", 1);
            for (int v = from;; ++v) {
                std::vector<int32_t> own = list;
                if (write(kanal, g, v, m, own, owner) != ChainResult::Complete) ::_exit(3);
            }
        };
    }

    // A side file with version 1 of m chunks, in one run from block 2, and
    // nobody on it; the chain's block list.
    std::vector<int32_t> build(const std::string& name, Geometry g, int m) {
        int32_t count = 0;
        Kanal kanal = openSide(name, count);
        std::vector<int32_t> list(std::size_t(m) + 2, 0);
        EXPECT_EQ(write(kanal, g, 1, m, list), ChainResult::Complete);
        DB_CloseAll();
        return list;
    }

    // In a process of its own: `work` on a channel that may write, through
    // the twin (set by `arm`); a dialog ends the process as a kill would.
    int killedIn(const std::string& name, const std::function<void(FaultyFileSystem&)>& arm,
                 const std::function<void(Kanal)>& work) {
        return runForked([&] {
            const auto host = ownApartment(project());
            auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
            setFileSystem(faulty);
            host->form({FormAction::call([](FormModel&) { ::_exit(kKilled); })});
            arm(*faulty);
            work(open(name, access::kBytesShared));
            return 0;
        });
    }

    // A writer of version v killed at `cut` into the file.
    int rewriteKilledAt(const std::string& name, Geometry g, const std::vector<int32_t>& list, int v, int64_t cut) {
        return killedIn(
            name, [&](FaultyFileSystem& fs) { fs.cutThrough(at(name), cut); },
            [&](Kanal kanal) {
                std::vector<int32_t> own = list;
                (void)write(kanal, g, v, int(list.size()) - 2, own);
            });
    }

    // The next writer (of another owner's new chain) killed at `cut` into
    // the file, which is where it puts a dead writer's rewrite back.
    int undoKilledAt(const std::string& name, Geometry g, int64_t cut) {
        return killedIn(
            name, [&](FaultyFileSystem& fs) { fs.cutThrough(at(name), cut); },
            [&](Kanal kanal) {
                std::vector<int32_t> other(3, 0);
                int32_t count = 0;
                (void)writeChain(kanal, count, "L", kOther, g.C, {std::string(std::size_t(g.C), 'o')}, other);
            });
    }

    // A fresh process reads the chain: empty when it is version v whole
    // and nothing was shown; else the fault, and the messages shown.
    std::string freshRead(const std::string& name, Geometry g, int32_t head, int m, int v, bool readOnly,
                          const std::string& owner = kOwner) {
        const std::filesystem::path report = dir_.path() / "report.txt";
        std::filesystem::remove(report);
        const int code = runForked([&] {
            const auto host = ownApartment(project());
            Kanal kanal = open(name, readOnly ? access::kBytesReadOnly : access::kBytesShared);
            int32_t count = 0;
            const ChainRead r = readChain(kanal, count, "L", owner, g.C, head, std::size_t(m));
            std::string fault = faultOf(r.result, {r.chunks.begin() + 1, r.chunks.begin() + 1 + r.n}, m, g, v);
            for (const ShownDialog& d : host->shown()) fault += "; shown: " + d.text.substr(0, 4) + d.formName;
            std::ofstream(report) << fault;
            return 0;
        });
        if (code != 0) return "the reader ended with " + std::to_string(code);
        std::ifstream in(report);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The chain as the file holds it: empty when it is version v whole and
    // the header's word is NUL.
    std::string rawFault(const std::string& name, Geometry g, const std::vector<int32_t>& list, int v) {
        const std::string file = bytes(name);
        std::string fault = file.substr(60, 4) == std::string(4, '\0') ? "" : "word set; ";
        std::vector<std::string> chunks;
        const int m = int(list.size()) - 2;
        for (int i = 1; i <= m; ++i)
            chunks.push_back(file.substr(std::size_t(list[std::size_t(i)] - 1) * std::size_t(g.L()) + 25,
                                         std::size_t(g.C)));
        return fault + faultOf(ChainResult::Complete, chunks, m, g, v);
    }
};

}  // namespace bau::test
