#pragma once
// The server's home folder: BAUSERVER_HOME, else ~/.config/bauserver. It is
// read anew at every use, because tests (and hosts) point it elsewhere while
// the process runs. A relative BAUSERVER_HOME is taken from the current
// directory. The result is an absolute operating-system path (UTF-8)
// without a closing "/".

#include <string>

namespace bau {

std::string bauserverHome();

}  // namespace bau
