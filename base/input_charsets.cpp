// The character sets of the input fields, built at every start-up.

#include "base/input_fields.h"

#include "base/registry_layer.h"
#include "base/settings.h"
#include "base/startup_steps.h"
#include "core/apartment.h"
#include "platform/registry/keys.h"

namespace bau {

namespace {

PerApartment<InputFieldState> gInputFields;

// Set A: digits, letters with the German umlauts, and the symbols of a
// German keyboard (the escapes are ü, ö, ä, Ü, Ö, Ä, §, ß, ø, °, ½, ¼).
constexpr const char kSetA[] =
    "1234567890qwertzuiop\xFC" "asdfghjkl\xF6\xE4" "yxcvbnmQWERTZUIOP\xDC" "ASDFGHJKL\xD6\xC4" "YXCVBNM"
    "\xA7\xDF\xF8" "!$%&/\\()[]=?'#@+*~<>|,;.:-_\xB0" " \xBD\xBC\"";
constexpr const char kSetM[] = "1234567890qwertzuiopasdfghjklyxcvbnmQWERTZUIOPASDFGHJKLYXCVBNM+*-/._ ";
constexpr const char kSetNum[] = "1234567890+-,. ";
constexpr const char kSetF[] =
    "1234567890qwertzuiop\xFC" "asdfghjkl\xF6\xE4" "yxcvbnmQWERTZUIOP\xDC" "ASDFGHJKL\xD6\xC4" "YXCVBNM"
    "\xA7\xDF\xF8" "!$%&()[]='#@+~,;-_ ";

// The Cyrillic letters and signs of code page 1251 that a Russian field of
// set F takes besides.
constexpr std::pair<int, int> kRussischF[] = {{128, 173}, {181, 184}, {189, 190}, {208, 216},
                                              {221, 222}, {224, 238}, {241, 252}};

std::string codes(int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(c);
    return s;
}

}  // namespace

InputFieldState& inputFieldState() { return gInputFields.get(); }

bool isNumberTag(const std::string& tag) { return tag.find_first_of("#0+-") != std::string::npos; }

void G_InitZeichen() {
    InputFieldState& z = inputFieldState();
    const Einstellungen& e = einstellungen();
    z.glZeichenA = kSetA;
    z.glZeichenM = kSetM;
    z.glZeichenNum = kSetNum;
    z.glZeichenF = kSetF;
    z.glZeichenSprache =
        Reg_GetValue(reg::HKEY_CURRENT_USER, e.glRegProgramm, e.glProduktCode + "_Sprache", Variant(""))
            .toString();
    if (z.glZeichenSprache != "Deutschland" && z.glZeichenSprache != "Austria") z.glZeichenA = codes(32, 255);
    if (z.glZeichenSprache == "Russland")
        for (const auto& [from, to] : kRussischF) z.glZeichenF += codes(from, to);
}

}  // namespace bau
