// Message buffer and box of the formula interpreter.

#include "calc/formula_messages.h"

#include "base/format.h"
#include "calc/formula_eval.h"
#include "platform/dialog/dialog_host.h"
#include "platform/textservice/textdienst.h"

namespace bau {

namespace {
constexpr std::size_t kSammelGrenze = 500;
constexpr const char* kZeilenumbruch = "\r\n";
}  // namespace

int32_t formelMeldungsText(int16_t status) {
    switch (status) {
    case 1: return 14415;
    case 2: return 14420;
    case 3: return 14425;
    case 4: return 14430;
    case 5: return 14435;
    case 22: return 14502;
    case formel::kZuGross: return 14510;
    default: break;
    }
    // Statuses 10 to 21 have texts five numbers apart, so 12 gives 14445 + 5 * 2 = 14455 and 21
    // gives 14500.
    if (status >= 10 && status <= 21) return 14445 + 5 * (status - 10);
    return 0;
}

void formelMelden(FormelVariablenTabelle& t, const std::string& arbeit, const std::string& name, int16_t nachkomma,
                  int16_t status) {
    // Quiet mode drops the message before it reaches the buffer, so it cannot turn up later.
    if (t.still) return;
    if (status == formel::kExistiert && nachkomma == 0) return;
    Textdienst& texte = textdienst();
    const bool gemeldet = status >= 1 && status != 99;
    // The size is tested before appending, so one message may carry the buffer past the limit; the
    // next call adds the dots, whatever its status.
    if (t.meldungen.size() > kSammelGrenze) {
        const std::string ende = "...";
        // Comparing the tail keeps the dots from being added again on each later call.
        if (t.meldungen.size() < ende.size() || t.meldungen.compare(t.meldungen.size() - 3, 3, ende) != 0)
            t.meldungen += kZeilenumbruch + ende;
    } else if (gemeldet) {
        if (t.meldungen.empty()) t.meldungen = arbeit + (t.sammeln ? "  " : kZeilenumbruch);
        else t.meldungen += kZeilenumbruch + arbeit + "  ";
        if (status == 1) {
            t.meldungen += "'" + name + "' " + texte.GetText(14415);
        } else if (status == formel::kExistiert) {
            t.meldungen += name + " = " + texte.GetText(14435) + kZeilenumbruch + "    " + texte.GetText(14440);
        } else if (const int32_t nummer = formelMeldungsText(status); nummer != 0) {
            // A status without a text, such as 7, leaves just the working copy in the buffer.
            t.meldungen += texte.GetText(nummer);
        }
        if (t.sammeln) t.meldungen += " (" + std::to_string(status) + ")";
    }
    // This also runs for a status that added nothing, so text collected earlier is shown by the
    // first call that is neither quiet nor collecting.
    if (!t.meldungen.empty() && !t.sammeln) {
        const std::string titel = texte.GetText(14505) + " " + Format(status, "#,0;;\\ \\");
        // The buffer is emptied before the box opens, so a failing box leaves no old text for the
        // next message.
        const std::string text = std::move(t.meldungen);
        t.meldungen.clear();
        try {
            dialogHost().messageBox(text, vbExclamation, titel);
        } catch (const std::exception&) {
            // A box that cannot be shown changes nothing for the formula.
        }
    }
}

}  // namespace bau
