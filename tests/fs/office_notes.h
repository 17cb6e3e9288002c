#pragma once
// The office's shared folders for the tests of notes beside A's data files
// (tests/fs/user_notes_test.cpp, tests/fs/linked_notes_test.cpp): one that
// gives its files its group and one with the sticky bit, A's files in
// them, and a writer's change killed once its note counts.

#include "base/project_basics.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "tests/fs/note_writers.h"
#include "tests/fs/office.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace bau::test::office {

// A's files: B (through G) may write them, O only read them.
constexpr const char* kAsFile = "u::rw-,g::rw-,o::r--";

struct FolderKind {
    const char* name;
    mode_t mode;
};
inline const FolderKind kFolders[] = {{"a folder that gives its files its group", 02775},
                                      {"a folder with the sticky bit", 01777}};

class OfficeNotes : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        if (const std::string why = unavailable(dir_.path()); !why.empty()) GTEST_SKIP() << why;
        ASSERT_EQ(::chmod(projekt_.path().c_str(), 0777), 0);
        projektBasis().AktPrjPfad = projekt_.folder() + "PROJEKT";
        setDialogHost(std::make_shared<ScriptedDialogHost>());
    }

    // The office's folder of the kind: A's, group G, O may make files in it.
    bool folder(const FolderKind& kind) {
        folder_ = dir_.path() / "buero";
        std::filesystem::remove_all(folder_);
        return makeFolder(folder_) && ::chmod(folder_.c_str(), kind.mode) == 0;
    }

    void givenToA(const std::filesystem::path& file) {
        ASSERT_EQ(::chown(file.c_str(), kA.uid, kG), 0);
        ASSERT_TRUE(setList(file, list_));
    }

    // The change of `w` by `who` on `data`, dead at its first write after
    // which its note at `note` counts (`noted` says, from the file and the
    // note): the file as the death left it.
    bool killedChange(const Person& who, const note_writers::Writer& w, const std::string& data,
                      const std::string& note,
                      const std::function<bool(const std::string& file, const std::string& note)>& noted) {
        for (int n = 1; n < 60; ++n) {
            const std::string before = bytesOf(data);
            (void)runForked([&] {
                if (!become(who)) return 100;
                setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, DiesAtWrite::When::after));
                (void)w.change(data);
                return 0;
            });
            const std::string there = std::filesystem::exists(note) ? bytesOf(note) : std::string();
            if (noted(bytesOf(data), there)) return true;
            // Not yet noted: the file as before, for the next try.
            putBytes(data, before);
            givenToA(data);
            std::filesystem::remove(note);
        }
        return false;
    }

    TempDir dir_, projekt_;
    std::filesystem::path folder_;
    const char* list_ = kAsFile;  // the rights givenToA gives
};

}  // namespace bau::test::office
