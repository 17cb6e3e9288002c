#pragma once
// The server's home folder: BAUSERVER_HOME, else ~/.config/bauserver. The
// variable is read at every use, because tests (and hosts) point it
// elsewhere while the process runs. A relative value is taken from the
// current directory the first time the process reads that value, and kept
// for the process: a client that changes its current directory after
// start-up keeps its one home (a process has one current directory, so
// this is per process, not per apartment). The result is an absolute
// operating-system path (UTF-8) without a closing "/".

#include <string>

namespace bau {

std::string bauserverHome();

}  // namespace bau
