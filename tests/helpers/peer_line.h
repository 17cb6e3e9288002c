#pragma once
// Reading the command lines of a helper program of tests/helpers.

#include <istream>
#include <sstream>
#include <string>

namespace bau::test {

// The rest of the command line after the words read so far (a path or a
// text that may hold blanks).
inline std::string restOf(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    return rest;
}

}  // namespace bau::test
