#pragma once
// What a channel sees of a record file, in this process or in a child that
// takes a person's ids, for the tests of what a save in place left: its
// count of records, or "!" and the message of the open's input/output
// dialog (answered Abbrechen).

#include "platform/dialog/scripted_dialog_host.h"
#include "records/channels.h"
#include "records/error01_form.h"
#include "tests/fs/office.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bau::test {

// Answers the next input/output dialog Abbrechen and keeps its message,
// after a "!", in `seen`; every later dialog is closed.
inline void keepMessage(std::string& seen) {
    auto host = std::make_shared<ScriptedDialogHost>();
    host->form({FormAction::call(
        [&](FormModel& f) { seen = "!" + dynamic_cast<Error01Frm&>(f).control("L1", 4).Caption(); })});
    setDialogHost(host);
}

// What a channel of this process sees of a record file: its count of
// records, or "!" and the message of the open's input/output dialog.
// `putAnz` above 0: the channel sets the header's count to it before it
// closes.
inline std::string openedHere(const std::filesystem::path& file, int16_t mode, int32_t putAnz = 0) {
    std::string seen = "!no channel, no dialog";
    keepMessage(seen);
    std::string name = file.string();
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    DB_Open(name, mode, kanal, anz, wasOpen);
    if (kanal.nr > 0) {
        seen = std::to_string(anz);
        if (putAnz > 0) seen += raisedError([&] { DB_PutAnz(putAnz, kanal); }) == 0 ? "" : " (not put)";
        DB_Close(kanal, wasOpen);
    }
    setDialogHost(std::make_shared<ScriptedDialogHost>());
    return seen;
}

// The same in a child that takes the person's ids.
inline std::string openedBy(const office::Person& p, const std::filesystem::path& file, int16_t mode, int32_t putAnz = 0) {
    return toldByChild([&](std::string& seen) {
        if (!office::become(p)) return 100;
        seen = openedHere(file, mode, putAnz);
        return 0;
    });
}

}  // namespace bau::test
