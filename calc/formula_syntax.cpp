// The syntax check of formula lines.

#include "calc/formula_syntax.h"

#include "calc/formula_eval.h"
#include "platform/utility/text_ops.h"

namespace bau {

namespace {

using namespace formel;

// Normalises a formula line in place and then checks the result. The comment and closed remarks go
// first, so the checks do not see their characters, and brackets and decimal commas are unified
// before points are counted. The checks run in a fixed order over the same text, each overwriting
// the status, and a line without a finding leaves it as it was.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool operatorOderKlammer(char c) { return std::string_view("*/-+()").find(c) != std::string_view::npos; }
bool rechenzeichen(char c) { return std::string_view("*/-+").find(c) != std::string_view::npos; }

}  // namespace

void FormelSyntaxPruefen(std::string& text, int16_t& status) {
    const std::size_t kommentar = text.find(';');
    if (kommentar != std::string::npos) text.erase(kommentar);
    // Remarks between apostrophes become blanks, so positions stay.
    for (std::size_t a = text.find('\''); a != std::string::npos; a = text.find('\'', a + 1)) {
        const std::size_t b = text.find('\'', a + 1);
        if (b == std::string::npos) {
            status = kBemerkungOffen;
            break;
        }
        text.replace(a, b - a + 1, b - a + 1, ' ');
    }
    // The call of back() below needs at least one character.
    if (text.empty()) return;
    util::ReplaceChar(text, ',', '.');
    util::ReplaceChar(text, '[', '(');
    util::ReplaceChar(text, '{', '(');
    util::ReplaceChar(text, ']', ')');
    util::ReplaceChar(text, '}', ')');
    util::UpperTbl(text, kFormelUmlautPaare);

    if (rechenzeichen(text.back())) status = kOperatorAmEnde;
    // Sign pairs such as "+-" and the "**" of a power are not listed, because zeichenFalten and
    // formelKonstantenErsetzen deal with them.
    for (std::string_view paar : {"+/", "+*", "-/", "-*", "*/", "/*", "//"})
        if (text.find(paar) != std::string::npos) status = kPaar;
    if (text.find_first_of("~<>") != std::string::npos) status = kZeichen;
    const std::size_t gleich = text.find('=');
    // An underscore is accepted before the first equals sign: "A_1=5" passes, "A=B_1" does not.
    if (text.find('_', gleich == std::string::npos ? 0 : gleich + 1) != std::string::npos) status = kZeichen;

    int punkte = 0;
    char zuletzt = '*';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && ++punkte >= 2) status = kZweiPunkte;
        if (operatorOderKlammer(c)) punkte = 0;
        if (c == '(' && i > 0 && (isDigit(zuletzt) || zuletzt == '.')) status = kKlammerNachbar;
        // Blanks are passed over, so "2 (3)" is still found as a bracket behind a digit. The cast
        // keeps umlauts from comparing as negative values where char is signed.
        if (static_cast<unsigned char>(c) > ' ') zuletzt = c;
    }

    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == '.' && operatorOderKlammer(text[i - 1]) && operatorOderKlammer(text[i + 1]))
            status = kPunktAllein;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == ')' && rechenzeichen(text[i - 1])) status = kOperatorAmEnde;
    // This must follow the search for lone points, which needs them still in place.
    if (status != kZweiPunkte) {
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '.' && operatorOderKlammer(text[i + 1])) {
                text[i] = ' ';  // "5.+3" reads as "5 +3"
                break;
            }
    }
}

}  // namespace bau
