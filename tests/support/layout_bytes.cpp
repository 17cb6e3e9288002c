/*
 * Turns a written layout into the record's bytes, item by item, and checks on the way that the
 * items join up. Each item must start where the one before it ended, and its letter is looked up
 * among the common ones before the caller's own function is asked. Flaws in the joins or letters
 * fail the test but do not stop the build.
 */
#include "tests/support/layout_bytes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bau::test {

namespace {

std::optional<char> commonLetter(const std::string& what) {
    if (what == "T") return ' ';
    if (what == "N" || what == "0") return '\0';
    if (what == "M") return '\xFF';
    if (what.size() == 2 && what[0] == '=') return what[1];
    return std::nullopt;
}

}  // namespace

std::string layoutBytes(std::size_t length, const std::string& spec, const MoreLetters& more) {
    std::string out(length, '\x7F');
    std::size_t next = 1;
    std::istringstream items(spec);
    std::string item;
    while (std::getline(items, item, ';')) {
        std::istringstream in(item);
        std::string span, what;
        in >> span >> what;
        const std::size_t dash = span.find('-');
        const std::size_t from = std::stoul(span.substr(0, dash));
        const std::size_t to = dash == std::string::npos ? from : std::stoul(span.substr(dash + 1));
        EXPECT_EQ(from, next) << "gap or overlap in the layout at " << item;
        next = to + 1;
        // The bound by length keeps an item that runs past the record from writing outside it; the
        // check of next after the loop still reports it.
        for (std::size_t p = from; p <= to && p <= length; ++p) {
            std::optional<char> b = commonLetter(what);
            if (!b && more) b = more(what, p - from, p);
            if (b) out[p - 1] = *b;
            else ADD_FAILURE() << "unknown item " << item;
        }
    }
    EXPECT_EQ(next, length + 1) << "the layout does not end at the record length";
    return out;
}

}  // namespace bau::test
