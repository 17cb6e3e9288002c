#pragma once
// File passwords: the project's bill of quantities and the measurement-sheet
// directory can carry a password, stored scrambled (two `Encrypt2` passes,
// key A then key B) in a 15-character field of record 2. A field of blanks
// or of the NUL bytes of a new header area is no password.
//
// Kinds (`Art`): 1 ".PLV" position 305, 2 ".PAV" position 10, 3 ".PAV"
// position 25. Only the scrambled form is stored, and neither form is ever
// written into a log or trace line.

#include <cstdint>
#include <optional>
#include <string>

namespace bau {

inline constexpr std::size_t kPasswortMaxLaenge = 15;

// Mode 1 reads the password of the file of `basisPfad` into `passwort`
// (empty also when the field cannot be read; the check below tells the two
// apart); mode 2 stores `passwort` (refused, nothing written, when it is
// longer than the field: a longer one could never be given back).
void DateiPasswortLesenSchreiben(int16_t modus, const std::string& basisPfad, std::string& passwort, int16_t Art);

// Asks for the password through `frmPWDAbrfage`. Action 1 verifies (no
// prompt when none is set), action 2 sets `neuesPasswort` after the user
// gave the old one (when set) and typed the new one again. True when the
// dialog ended with OK; `neuesPasswort` then holds the entry, trimmed. A new
// password longer than 15 characters is refused with a message before any
// prompt. False without a prompt when the stored password cannot be read
// (the open given up at the error dialog, a failed read): a file is never
// taken for one without a password because its field could not be read.
bool DateiPasswortPruefen(int16_t Aktion, const std::string& basisPfad, std::string& neuesPasswort, int16_t Art,
                          std::optional<int16_t> altPwd = std::nullopt);

}  // namespace bau
