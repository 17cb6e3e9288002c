// Format of date values: day, month, year, hour, minute and second fields.

#include "base/date_value.h"
#include "base/format.h"
#include "base/strings.h"
#include "platform/locale/locale.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace bau {

namespace {

// A piece of a parsed pattern: a run of one field letter with its length in count, or literal text
// with letter 0 and count unused.
struct Token {
    char letter = 0;  // d m n y h s, 0 for literal text
    int count = 0;
    std::string text;
};

// Works in two passes: the first cuts the pattern into fields and literals, the second decides
// which m is a minute, since that needs the fields on both sides. "DD" and "dd" give the same
// token, while literal text keeps its case.
std::vector<Token> tokenize(std::string_view p) {
    const LocaleProfile& loc = currentLocale();
    std::vector<Token> out;
    auto literal = [&out](std::string text) {
        if (!out.empty() && out.back().letter == 0) out.back().text += text;
        else out.push_back({0, 0, std::move(text)});
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = static_cast<char>(lowerByte(static_cast<unsigned char>(p[i])));
        if (c == 'd' || c == 'm' || c == 'n' || c == 'y' || c == 'h' || c == 's') {
            int n = 1;
            while (i + 1 < p.size() && lowerByte(static_cast<unsigned char>(p[i + 1])) == c) ++n, ++i;
            out.push_back({c, n, {}});
        } else if (c == '\\') {
            if (i + 1 < p.size()) literal(std::string(1, p[++i]));
        } else if (c == '"') {
            std::string lit;
            // Stops on the closing quote, which the outer ++i then skips; without one, the rest of
            // the pattern is literal.
            for (++i; i < p.size() && p[i] != '"'; ++i) lit += p[i];
            literal(lit);
        } else if (c == '/') {
            literal(std::string(1, loc.dateSep));
        } else if (c == ':') {
            literal(std::string(1, loc.timeSep));
        } else {
            literal(std::string(1, p[i]));
        }
    }
    // "m" right after an hour or right before a second is the minute.
    char previous = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i].letter == 0) continue;
        if (out[i].letter == 'm') {
            // Literals are passed over, so in "hh:mm:ss" the neighbours of mm are h and s despite
            // the colons, while in "dd/mm/yyyy" they are d and y and mm stays the month.
            char next = 0;
            for (std::size_t j = i + 1; j < out.size() && !next; ++j) next = out[j].letter;
            if (previous == 'h' || next == 's') out[i].letter = 'n';
        }
        previous = out[i].letter;
    }
    return out;
}

std::string number(int value, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

}  // namespace

std::string FormatDate(double date, std::string_view pattern) {
    const DateParts d = splitDate(date);
    std::string out;
    for (const Token& t : tokenize(pattern)) {
        // Longer runs of d, m, n, h or s still print two digits: "ddd" on the 5th gives "05".
        const int width = t.count >= 2 ? 2 : 1;
        switch (t.letter) {
        case 0: out += t.text; break;
        case 'd': out += number(d.day, width); break;
        case 'm': out += number(d.month, width); break;
        case 'n': out += number(d.minute, width); break;
        case 'h': out += number(d.hour, width); break;
        case 's': out += number(d.second, width); break;
        // One or two letters give the last two digits, so 2005 prints as "05"; from three on, all
        // four print.
        case 'y': out += t.count >= 3 ? number(d.year, 4) : number(d.year % 100, 2); break;
        }
    }
    return out;
}

std::string dateText(double date) {
    const LocaleProfile& loc = currentLocale();
    const DateParts d = splitDate(date);
    const bool midnight = d.hour == 0 && d.minute == 0 && d.second == 0;
    const bool dayZero = d.year == 1899 && d.month == 12 && d.day == 30;
    // Tested before midnight, so the value 0, which meets both conditions, prints as a time and
    // not as a date.
    if (dayZero) return FormatDate(date, loc.longTime);
    if (midnight) return FormatDate(date, loc.shortDate);
    return FormatDate(date, loc.shortDate) + " " + FormatDate(date, loc.longTime);
}

}  // namespace bau
