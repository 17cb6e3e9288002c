// A save over a file this program itself holds open on a channel (for
// writing, or against writing) is refused at once and says so: only its
// caller can end that hold, and no other user is to blame. The file stays
// as it was and the channel goes on working. Another user's hold is still
// waited out (tests/fs/saves_over_held_files_test.cpp).

#include "base/file_text.h"
#include "core/automation_error.h"
#include "legends/k7_export.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/file_system.h"
#include "platform/fs/own_holds.h"
#include "platform/printer/surface.h"
#include "records/channels.h"
#include "records/file_copy.h"
#include "records/file_header.h"
#include "tests/fs/prr_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_support.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace bau::test {
namespace {

using prr::kRecord;
using prr::recordFile;

// What a save reported: its number (0 when saved) and its description.
struct Outcome {
    int32_t code = 0;
    std::string said;
};

Outcome ofStatus(const Status& s) { return {s.code, s.detail}; }

// Each way of saving over `target` (a file name in `folder`).
struct Saving {
    const char* name;
    const char* target;
    std::function<Outcome(const std::string& folder, ScriptedDialogHost& host)> run;
};

const Saving kSavings[] = {
    {"writeWholeFile", "ZIEL.PRR",
     [](const std::string& folder, ScriptedDialogHost&) { return ofStatus(writeWholeFile(folder + "ZIEL.PRR", "neu")); }},
    {"the calculation sheet's export", "ZIEL.PRR",
     [](const std::string& folder, ScriptedDialogHost&) {
         try {
             K7ExportDateiOeffnen(folder + "ZIEL.PRR");
             K7ExportDateiSchliessen();
             return Outcome{};
         } catch (const AutomationError& e) {
             return Outcome{e.number(), e.description()};
         }
     }},
    {"a printed page", "seite-001.svg",
     [](const std::string& folder, ScriptedDialogHost&) {
         Surface page(210, 297, 10);
         page.line(10, 10, 200, 10, Pen{});
         return ofStatus(page.writeSvg(folder, "seite"));
     }},
    {"D_FileCopy", "ZIEL.PRR",
     [](const std::string& folder, ScriptedDialogHost& host) {
         putBytes(folder + "QUELLE.PRR", recordFile(2, 'q'));
         // The refusal is told in the input/output dialog, answered Abbrechen.
         std::string said;
         host.form({FormAction::call([&](FormModel& f) { said = f.control("L1", 4).Caption(); }, "look")});
         const bool copied = D_FileCopy(folder + "QUELLE.PRR", folder + "ZIEL.PRR");
         const std::size_t shown = host.forms().size();
         const std::string title = shown > 0 ? host.forms().back().title : "";
         return Outcome{copied ? 0 : std::atoi(title.substr(title.find(' ') + 1).c_str()), said};
     }},
};

// How the program holds the file: a channel of the saver's own apartment
// (DB_Open 100 or 103) or of another apartment of the same program.
struct Holding {
    const char* name;
    int16_t mode;
    bool otherApartment;
};

const Holding kHoldings[] = {
    {"DB_Open 100", access::kRecordsShared, false},
    {"DB_Open 103", access::kRecordsDenyWrite, false},
    {"DB_Open 100 of another apartment", access::kRecordsShared, true},
};

// The file open in the holding's way: a channel, or for a page (a name no
// channel takes) an open of the file layer in a channel's mode. Writes a
// record through it on request.
class Holder {
public:
    Holder(const Holding& h, const std::string& path) : h_(h), path_(path) {
        if (!h.otherApartment) {
            opened_ = open();
            return;
        }
        worker_ = std::thread([this] {
            opened_ = open();
            ready_ = true;
            while (!done_) {
                if (writeAsked_.exchange(false)) {
                    written_ = write();
                    writeDone_ = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            close();
        });
        while (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Holder() {
        if (worker_.joinable()) {
            done_ = true;
            worker_.join();
        } else {
            close();
        }
    }
    bool opened() const { return opened_; }
    bool writeRecord2() {
        if (!worker_.joinable()) return write();
        writeAsked_ = true;
        while (!writeDone_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return written_;
    }

private:
    bool byChannel() const { return dateiTypVon(path_).has_value(); }
    bool open() {
        if (byChannel()) {
            int32_t anz = 0;
            DB_Open(path_, h_.mode, kanal_, anz, wasOpen_);
            return kanal_.nr > 0;
        }
        const own_holds::ChannelOpen channel;
        const OpenMode mode{Access::readWrite, false,
                            h_.mode == access::kRecordsDenyWrite ? Share::denyWrite : Share::denyNone};
        return fileSystem().open(path_, mode, file_).ok();
    }
    bool write() {
        const std::string bytes(kRecord, 'w');
        if (file_) return file_->writeAt(kRecord, bytes).ok();
        return writeRecord(kanal_, 2, bytes).ok();
    }
    void close() {
        if (file_) (void)file_->close();
        if (kanal_.nr > 0) DB_Close(kanal_, wasOpen_);
    }

    Holding h_;
    std::string path_;
    Kanal kanal_;
    bool wasOpen_ = false;
    std::unique_ptr<File> file_;
    std::thread worker_;
    std::atomic<bool> opened_{false}, ready_{false}, done_{false}, writeAsked_{false}, writeDone_{false},
        written_{false};
};

class SavesOverOwnChannels : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        host_ = std::make_shared<ScriptedDialogHost>();  // every other dialog closed: Abbrechen
        setDialogHost(host_);
    }
    void TearDown() override {
        DB_CloseAll();
        ApartmentTest::TearDown();
    }
    TempDir dir_;
    std::shared_ptr<ScriptedDialogHost> host_;
};

TEST_F(SavesOverOwnChannels, ASaveOverAFileThisProgramHoldsIsRefusedAtOnceAndSaysSo) {
    const std::string old = recordFile(4, 'o');
    for (const Holding& holding : kHoldings) {
        for (const Saving& saving : kSavings) {
            SCOPED_TRACE(std::string(holding.name) + ", " + saving.name);
            const std::string target = dir_.folder() + saving.target;
            putBytes(target, old);
            Holder holder(holding, target);
            ASSERT_TRUE(holder.opened());
            const auto start = std::chrono::steady_clock::now();
            const Outcome outcome = saving.run(dir_.folder(), *host_);
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_LT(took, std::chrono::milliseconds(300));
            EXPECT_EQ(outcome.code, err::kPermissionDenied);
            EXPECT_NE(outcome.said.find("in diesem Programm selbst"), std::string::npos) << outcome.said;
            EXPECT_EQ(bytesOf(target), old);
            // The channel goes on: its write lands in the file it holds.
            ASSERT_TRUE(holder.writeRecord2());
            std::string expected = old;
            expected.replace(kRecord, kRecord, std::string(kRecord, 'w'));
            EXPECT_EQ(bytesOf(target), expected);
        }
    }
}

}  // namespace
}  // namespace bau::test
