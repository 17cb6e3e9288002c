// Number texts of the formula interpreter and the reading of leading numbers.

#include "calc/formula_number.h"

#include "base/basic_types.h"
#include "platform/dialog/dialog_host.h"
#include "platform/textservice/textdienst.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace bau {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The 15 significant digits of |x| (trailing zeros dropped) and the decimal
// exponent of the first one. x is finite and not 0.
struct Ziffern {
    char digits[16];
    int count = 0;
    int exponent = 0;
};

Ziffern ziffernVon(double x) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    // buf holds "d.dddddddddddddde+XX".
    Ziffern z;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') z.digits[z.count++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
    z.exponent = exponent;
    while (z.count > 1 && z.digits[z.count - 1] == '0') --z.count;
    return z;
}

}  // namespace

bool formelBuchstabe(char c) {
    const auto u = static_cast<unsigned char>(c);
    // 0xC4, 0xD6, 0xDC, 0xDF: the upper-case umlauts and sharp s.
    return (u >= 'A' && u <= 'Z') || u == 0xC4 || u == 0xD6 || u == 0xDC || u == 0xDF;
}

std::string formelZahlText(double wert, bool& zuGross) {
    zuGross = false;
    if (wert == 0.0 || std::isnan(wert)) return "0";
    if (std::isinf(wert)) {
        zuGross = true;
        return {};
    }
    const Ziffern z = ziffernVon(wert);
    if (z.exponent >= 15) {
        zuGross = true;
        return {};
    }
    std::string text;
    if (wert < 0) text += '-';
    if (z.exponent < -4) {
        // Below 0.0001: written out, and these texts begin with "0.".
        text += "0.";
        text.append(static_cast<std::size_t>(-z.exponent - 1), '0');
        text.append(z.digits, static_cast<std::size_t>(z.count));
    } else if (z.exponent < 0) {
        text += '.';
        text.append(static_cast<std::size_t>(-z.exponent - 1), '0');
        text.append(z.digits, static_cast<std::size_t>(z.count));
    } else {
        const int whole = z.exponent + 1;
        for (int i = 0; i < whole; ++i) text += i < z.count ? z.digits[i] : '0';
        if (z.count > whole) {
            text += '.';
            text.append(z.digits + whole, static_cast<std::size_t>(z.count - whole));
        }
    }
    return text;
}

std::string ZahlOhneExponent(const double& wert) {
    bool zuGross = false;
    std::string text = formelZahlText(wert, zuGross);
    if (zuGross) {
        Textdienst& texte = textdienst();
        dialogHost().messageBox(texte.GetText(14510) + "\r\n\r\n" + texte.GetText(14515), vbExclamation,
                                texte.GetText(14505));
    }
    return text;
}

double formelZahlWert(double wert, bool& zuGross) {
    zuGross = false;
    // Whole values below 1E15 have at most 15 digits: nothing to round.
    if (std::fabs(wert) < kFormelZahlGrenze && wert == std::trunc(wert)) return wert == 0.0 ? 0.0 : wert;
    if (std::isnan(wert)) return 0.0;
    if (std::isinf(wert)) {
        zuGross = true;
        return 0.0;
    }
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, wert, std::chars_format::scientific, 14);
    double rounded = 0.0;
    std::from_chars(buf, r.ptr, rounded);
    if (std::fabs(rounded) >= kFormelZahlGrenze) {
        zuGross = true;
        return 0.0;
    }
    return rounded;
}

double formelLeadingNumber(std::string_view text) {
    // The number is copied without blanks into a plain "ddd.ddde-dd" form.
    char small[64];
    std::string large;
    char* out = small;
    std::size_t n = 0;
    const std::size_t cap = sizeof small;
    auto put = [&](char c) {
        if (n < cap) {
            out[n++] = c;
            return;
        }
        if (large.empty()) large.assign(small, n);
        large += c;
        ++n;
    };
    std::size_t i = 0;
    const std::size_t end = text.size();
    auto skipBlanks = [&] {
        while (i < end && text[i] == ' ') ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::size_t digits = 0;
    bool point = false;
    long leadExponent = 0;  // decimal exponent of the first non-zero digit, roughly
    bool nonZero = false;
    for (;; ++i) {
        skipBlanks();
        if (i >= end) break;
        const char c = text[i];
        if (isDigit(c)) {
            put(c);
            ++digits;
            if (c != '0' && !nonZero) nonZero = true;
            if (nonZero && !point) ++leadExponent;
            if (!nonZero && point) --leadExponent;
        } else if (c == '.' && !point) {
            point = true;
            put('.');
        } else {
            break;
        }
    }
    if (digits == 0) return 0.0;
    // Only the capitals are exponent letters, as where an operand's text is
    // measured: otherwise "1.5e3" would read as one number here and as
    // "1.5" followed by other text there.
    if (i < end && (text[i] == 'E' || text[i] == 'D')) {
        std::size_t j = i + 1;
        while (j < end && text[j] == ' ') ++j;
        char sign = 0;
        if (j < end && (text[j] == '+' || text[j] == '-')) sign = text[j++];
        long exponent = 0;
        bool any = false;
        for (;; ++j) {
            while (j < end && text[j] == ' ') ++j;
            if (j >= end || !isDigit(text[j])) break;
            any = true;
            if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
        }
        if (any) {
            if (n > 0 && (large.empty() ? small[n - 1] : large.back()) == '.') {
                // "5." before an exponent reads as "5".
                --n;
                if (!large.empty()) large.pop_back();
            }
            if (sign == '-') exponent = -exponent;
            leadExponent += exponent;
            put('e');
            for (char c : std::to_string(exponent)) put(c);
        }
    }
    const char* first = large.empty() ? small : large.data();
    double value = 0.0;
    const auto r = std::from_chars(first, first + n, value);
    if (r.ec == std::errc::result_out_of_range) {
        if (nonZero && leadExponent > 0) raiseOverflow();
        value = 0.0;
    }
    return negative ? -value : value;
}

bool formelIstZahl(std::string_view text) {
    bool zuGross = false;
    const std::string zahl = formelZahlText(formelLeadingNumber(text), zuGross);
    if (zuGross) return false;
    if (text == zahl) return true;
    return text.size() == zahl.size() + 1 && text[0] == '+' && text.substr(1) == zahl;
}

}  // namespace bau
