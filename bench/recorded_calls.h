/*
 * Turns log lines of the form Name(arg, arg) into call records and plays them on a Paginor_4 in
 * the order of the log. The two steps are kept apart: aufrufeLesen splits the text and converts
 * the numbers, so that aufrufeMachen has only to pick the method by name and pass on stored
 * values. A missing argument stays distinct from zero and from an empty text through both steps.
 */
#pragma once
// The preview calls a routine made, taken from the preview's log once and
// made again directly: the bound a legend or sheet print can reach (the
// same drawing, without text lookups, formats or layout interpretation).

#include "platform/printer/paginor.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace bau::bench {

// The three vectors run in parallel: index i is the same argument in each, so a replay takes the
// form a method needs and can still see in args whether it was given.
struct Aufruf {
    std::string name;
    std::vector<std::optional<std::string>> args;  // texts unquoted; "-" is missing
    std::vector<int32_t> n;                        // the numeric arguments, 0 for others
    std::vector<double> d;
};

inline std::vector<Aufruf> aufrufeLesen(const std::vector<std::string>& log) {
    std::vector<Aufruf> out;
    for (const std::string& zeile : log) {
        Aufruf a;
        const std::size_t auf = zeile.find('(');
        a.name = zeile.substr(0, auf);
        // Drops the opening bracket and the last character: in MoveDown(5), auf is 8 and the
        // length 11, which leaves one character, the 5. Empty brackets leave no arguments.
        std::string rest = zeile.substr(auf + 1, zeile.size() - auf - 2);
        std::size_t i = 0;
        while (i < rest.size()) {
            std::string arg;
            if (rest[i] == '"') {
                // A text ends at a quote followed by comma and space or, when none is left, at the
                // quote closing the line; a lone quote or comma inside it does not end it.
                const std::size_t ende = rest.find("\", ", i + 1) == std::string::npos && rest.back() == '"'
                                             ? rest.size() - 1
                                             : rest.find("\", ", i + 1);
                arg = rest.substr(i + 1, ende - i - 1);
                a.args.push_back(arg);
                // Steps over quote, comma and space: in "a", 5 the quote is at 2 and the next
                // argument at 5. After the last argument this lies past the end and stops the
                // loop.
                i = ende + 3;
            } else {
                std::size_t ende = rest.find(", ", i);
                if (ende == std::string::npos) ende = rest.size();
                arg = rest.substr(i, ende - i);
                a.args.push_back(arg == "-" ? std::nullopt : std::optional<std::string>(arg));
                i = ende + 2;
            }
        }
        for (const auto& x : a.args) {
            double v = 0;
            // std::stod throws on text without a number, so words and empty texts are kept from it
            // and stay 0.
            if (x && !x->empty() && (std::isdigit(static_cast<unsigned char>((*x)[0])) || (*x)[0] == '-'))
                v = std::stod(*x);
            if (x && *x == "True") v = 1;
            a.d.push_back(v);
            // The cast cuts off the fraction: 2.5 becomes 2 here and stays 2.5 in d.
            a.n.push_back(static_cast<int32_t>(v));
        }
        out.push_back(std::move(a));
    }
    return out;
}

// A missing flag stays missing; any text but True counts as false.
inline std::optional<bool> wahr(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    return *s == "True";
}

// Makes the calls again on `pp`; a read of a property or position is made
// too, its value unused.
inline void aufrufeMachen(Paginor_4& pp, const std::vector<Aufruf>& calls) {
    for (const Aufruf& a : calls) {
        const auto& n = a.n;
        // Where handled names share a first letter, the full name decides and an unknown one makes
        // no call; a letter with a single method calls it without comparing the name.
        switch (a.name[0]) {
            case 'P':
                if (a.name == "PrintText") pp.PrintText(n[0], *a.args[1], n[2], n[3] != 0, -1, 0, "");
                else if (a.name == "PrintTextBlock") pp.PrintTextBlock(n[0], n[1], *a.args[2], -1, -1, 3.0);
                else if (a.name == "PageNumber") (void)pp.PageNumber();
                break;
            case 'S':
                if (a.name == "SetFont") {
                    std::optional<double> size;
                    // A missing size is 0 in d, so args decides whether one is passed.
                    if (a.args.size() > 1 && a.args[1]) size = a.d[1];
                    std::optional<std::string> font = a.args[0];
                    pp.SetFont(font, size, wahr(a.args[2]), wahr(a.args[3]), wahr(a.args[4]), wahr(a.args[5]));
                } else if (a.name == "SetPosition") {
                    pp.SetPosition(n[0], n[1]);
                } else if (a.name == "SetPen") {
                    pp.SetPen(n[0], n[1], n[2]);
                } else if (a.name == "SetFill") {
                    pp.SetFill(a.args[0] ? std::optional<int32_t>(n[0]) : std::nullopt,
                               a.args[1] ? std::optional<int32_t>(n[1]) : std::nullopt,
                               a.args[2] ? std::optional<int32_t>(n[2]) : std::nullopt);
                } else if (a.name == "SetHeadField") {
                    pp.SetHeadField(n[0], *a.args[1]);
                }
                break;
            case 'D':
                if (a.name == "DrawLine") pp.DrawLine(n[0], n[1], n[2], n[3], n[4]);
                else if (a.name == "DrawBox") pp.DrawBox(n[0], n[1], n[2], n[3], n[4]);
                break;
            case 'L':
                // Takes d, since n would turn a feed of 1.5 into 1.
                if (a.name == "LineFeed") pp.LineFeed(a.d[0]);
                else if (a.name == "LegendHeight") (void)pp.LegendHeight();
                break;
            case 'M': pp.MoveDown(n[0]); break;
            case 'G': (void)pp.GetPosition(n[0]); break;
            case 'U': (void)pp.UsableWidth(); break;
            case 'B': (void)pp.BodyHeight(); break;
            case 'R': (void)pp.RegionGap(); break;
            case 'T': (void)pp.TextWidth(*a.args[0]); break;
            case 'F':
                if (a.name == "FitText") (void)pp.FitText(*a.args[0], n[1]);
                break;
            case 'E': (void)pp.EnsureSpace(n[0]); break;
            default: break;
        }
    }
}

}  // namespace bau::bench
