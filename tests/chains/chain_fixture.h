#pragma once
// A fresh apartment with a temporary folder for side files, a scripted
// dialog host that records every message box and error dialog, and short
// ways to read and write chains and to look at (or damage) the raw blocks.

#include "base/project_basics.h"
#include "core/apartment.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/follow_chain.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace bau::test {

struct ChainRead {
    ChainResult result = ChainResult::Complete;
    int16_t n = 0;
    std::vector<std::string> chunks;
    std::vector<int32_t> blocks;
};

// A user of its own, in a child process or thread: a fresh apartment on the
// project, and a dialog host that records what it would have shown.
inline std::shared_ptr<ScriptedDialogHost> ownApartment(const std::string& project) {
    Apartment::reset();
    projektBasis().AktPrjPfad = project;
    auto host = std::make_shared<ScriptedDialogHost>();
    setDialogHost(host);
    return host;
}

class ChainTest : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        // The error dialog's events go to the project's log, kept out of dir_.
        projektBasis().AktPrjPfad = projekt_.folder() + "PROJEKT";
        dialogs_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(dialogs_);
    }

    std::string at(const std::string& name) const { return dir_.folder() + name; }

    // Opens (creating when missing) a side file through mode 0.
    Kanal openSide(const std::string& name, int32_t& count) {
        std::string path = at(name);
        Kanal kanal;
        std::vector<std::string> chunks;
        std::vector<int32_t> blocks;
        int16_t n = 0;
        EXPECT_EQ(DB_Folgedaten(folgemodus::kOeffnen, path, 0, "", "", kanal, count, chunks, blocks, n),
                  ChainResult::Complete);
        return kanal;
    }

    // Reads the chain at `head` with room for `capacity` chunks.
    static ChainRead readChain(Kanal kanal, int32_t& count, const std::string& kind, const std::string& key,
                               int16_t chunkLength, int32_t head, std::size_t capacity) {
        ChainRead r;
        r.chunks.assign(capacity + 1, "");
        r.blocks.assign(capacity + 2, 0);
        r.blocks[1] = head;
        std::string unused;
        r.result = DB_Folgedaten(folgemodus::kLesen, unused, chunkLength, kind, key, kanal, count, r.chunks, r.blocks,
                                 r.n);
        return r;
    }

    // Writes `chunks` (chunk i at index i - 1) through the block list.
    static ChainResult writeChain(Kanal kanal, int32_t& count, const std::string& kind, const std::string& key,
                                  int16_t chunkLength, const std::vector<std::string>& chunks,
                                  std::vector<int32_t>& blocks) {
        std::vector<std::string> data(chunks.size() + 1);
        std::copy(chunks.begin(), chunks.end(), data.begin() + 1);
        int16_t n = int16_t(chunks.size());
        std::string unused;
        return DB_Folgedaten(folgemodus::kSchreiben, unused, chunkLength, kind, key, kanal, count, data, blocks, n);
    }

    // The raw file, and block b of length L in it.
    std::string bytes(const std::string& name) const {
        std::ifstream in(dir_.path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string block(const std::string& name, int32_t b, int length) const {
        return bytes(name).substr(std::size_t(b - 1) * std::size_t(length), std::size_t(length));
    }
    // Overwrites bytes from the 1-based position.
    void patch(const std::string& name, int64_t pos, const std::string& data) const {
        std::fstream f(dir_.path() / name, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(pos - 1);
        f.write(data.data(), std::streamsize(data.size()));
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const ShownDialog& d : dialogs_->messageBoxes()) texts.push_back(d.text);
        return texts;
    }

    TempDir dir_;
    TempDir projekt_;
    std::shared_ptr<ScriptedDialogHost> dialogs_;
};

}  // namespace bau::test
