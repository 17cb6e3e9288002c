#pragma once
// The header record `DateiKopf` that opens every data file, and the
// extension table `DateiTypTabelle` that gives each kind of file its record
// length F and first data record G. Records 1 to G - 1 are the file's header
// area (F * (G - 1) bytes); record 1 is the header record.

#include "core/record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bau {

namespace layout::DateiKopf {
inline constexpr int kLength = 64;
inline constexpr Field LetzterSatz{1, 4};      // last used record, header area included
inline constexpr Field ErsterDatensatz{5, 4};  // first data record G at creation
inline constexpr Field Formatwert{9, 2};
inline constexpr Field Satzlaenge{11, 2};      // record length F
inline constexpr Field Anlagedatum{13, 2};     // day number of the creation
inline constexpr Field Benutzer{15, 6};        // user code of the creator
inline constexpr Field Firmenname{21, 40};
inline constexpr Field Reserve{61, 4};         // NUL bytes
}  // namespace layout::DateiKopf

inline constexpr int16_t kFormatwert = 400;

struct DateiTyp {
    int16_t satzlaenge;        // F
    int16_t ersterDatensatz;   // G
    int32_t kopfbereich() const { return int32_t{satzlaenge} * (ersterDatensatz - 1); }
};

// The kind of a file by the last four characters of its name, upper-cased
// (dot included); nothing for a name whose ending is not in the table.
std::optional<DateiTyp> dateiTypVon(std::string_view name);

// The header record of a new file of that kind: `LetzterSatz` G - 1,
// `ErsterDatensatz` G, `Formatwert` 400, `Satzlaenge` F, today's day number,
// the user code `glUsr` and the company name `AnwenderFirma` of the
// settings, a NUL reserve.
Record neuerDateiKopf(const DateiTyp& typ);

}  // namespace bau
