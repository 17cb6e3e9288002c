#pragma once
// The server's home folder: BAUSERVER_HOME, else ~/.config/bauserver. The
// variable is read at every use, because tests (and hosts) point it
// elsewhere while the process runs. A relative value is taken from the
// current directory the first time the process reads that value, and kept
// for the process: a client that changes its current directory after
// start-up keeps its one home (a process has one current directory, so
// this is per process, not per apartment). The result is an absolute
// operating-system path (UTF-8) without a closing "/".
//
// The server names its folders, hives and logs in Windows-1252: a home
// that Windows-1252 cannot spell (see platform/codepage/unspellable.h), or
// that holds "?" or "*" (which the file layer refuses in every name), is
// refused, never made or written, and start-up says why (base/startup.h);
// so is a relative one in a process whose current directory cannot be
// found (removed before the start): it names no folder.

#include <cstdint>
#include <string>

namespace bau {

std::string bauserverHome();

// The home folder as the operating system and the server name it, or why
// the server cannot.
struct HomeFolder {
    std::string os;       // bauserverHome()
    std::string server;   // its Windows-1252 form; "" when it has none
    // Then the text that refuses it: what names the home (BAUSERVER_HOME or
    // the login home), the folder as far as it can be written (all of it
    // for a "?" or "*"), the character.
    std::string refusal;
    // Its error number: 64 (a name the server cannot use), 76 (a relative
    // home whose current directory cannot be found).
    int32_t number = 64;
};
HomeFolder homeFolder();

}  // namespace bau
