#pragma once
// A fresh apartment with a project folder, a master-data folder and the
// server's own folder in temporary folders, the reports of the error object
// collected, and short ways to open a project and to look at its bytes.

#include "base/error_object.h"
#include "base/settings.h"
#include "core/record.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/system/system_info_twin.h"
#include "project/prj.h"
#include "project/project_state.h"
#include "records/channels.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace bau::test {

struct Meldung {
    Long nr;
    std::string quelle;
    std::string text;
    bool operator==(const Meldung&) const = default;
};

class ProjectTest : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        auto system = std::make_shared<SystemInfoTwin>();
        system->folder = server_.folder();
        setSystemInfo(system);
        dialogs_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(dialogs_);
        fehler_ = Fehler::create();
        fehler_->subscribe([this](Long& nr, std::string& q, std::string& t) { meldungen_.push_back({nr, q, t}); });
        stammAnlegen("");
    }
    // Empty master resource files `name` + ".BML" ... ".BMF" in the master
    // folder (a missing master file is never created by an open).
    void stammAnlegen(const std::string& name) const {
        for (const char* ext : {".BML", ".BMM", ".BMG", ".BMA", ".BMF"}) {
            std::string pfad = stamm_.folder() + name + ext;
            Kanal k;
            int32_t anz = 0;
            bool offen = false;
            DB_Open(pfad, access::kRecordsShared, k, anz, offen);
            DB_Close(k, offen);
        }
    }
    void TearDown() override {
        DB_CloseAll();
        ApartmentTest::TearDown();
    }

    // A PRJ object after start-up, with the master data in their own folder.
    std::unique_ptr<PRJ> neuesPRJ() {
        auto prj = std::make_unique<PRJ>();
        einstellungen().glStmPf = stamm_.folder();
        return prj;
    }

    std::string pfad(const std::string& name) const { return dir_.folder() + name; }

    // Opens the project `name` of the project folder; the normalised name
    // comes back in `name`.
    Variant oeffnen(PRJ& prj, std::string& name) const {
        name = pfad(name);
        return prj.DBOpen(name);
    }

    // A new PRJ in prj_ with the new project `name` opened; the normalised
    // name comes back.
    std::string neuesProjektOeffnen(std::string name) {
        prj_ = neuesPRJ();
        const Variant ergebnis = oeffnen(*prj_, name);
        EXPECT_EQ(ergebnis, Variant(int16_t(-1))) << name;
        return name;
    }

    std::string bytes(const std::string& datei) const {
        std::ifstream in(dir_.path() / datei, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Record r (1-based) of `laenge` bytes of a file of the project folder.
    Record satz(const std::string& datei, int32_t r, int laenge) const {
        std::string b = bytes(datei);
        b.resize(std::max<std::size_t>(b.size(), std::size_t(r) * std::size_t(laenge)), '\0');
        return Record(b.substr(std::size_t(r - 1) * std::size_t(laenge), std::size_t(laenge)));
    }
    void schreiben(const std::string& datei, int32_t r, int laenge, const Record& satz) const {
        std::fstream f(dir_.path() / datei, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(std::streamoff(r - 1) * laenge);
        f.write(satz.bytes().data(), std::streamsize(satz.length()));
    }
    bool gibt(const std::string& datei) const { return std::filesystem::exists(dir_.path() / datei); }

    TempDir server_;
    TempDir dir_;
    TempDir stamm_;
    std::unique_ptr<PRJ> prj_;
    std::shared_ptr<ScriptedDialogHost> dialogs_;
    std::shared_ptr<Fehler> fehler_;
    std::vector<Meldung> meldungen_;
};

// Users of a project in processes of their own tell each other their steps
// by marker files: one made, the other waiting (bounded) until it exists.
inline void markieren(const std::filesystem::path& marke) { std::ofstream(marke) << "x"; }
inline bool warten(const std::filesystem::path& marke) {
    return within([&] { return std::filesystem::exists(marke); });
}

}  // namespace bau::test
