#pragma once
// The site diary's letterhead "BTB": the page frame, the grey band over the
// right half of the header with three texts of the host and the page
// counter, the logo (or the company's name) on the left, the two footer
// pictures and the footer line with the project and the program's version.
//
// - The page counter is `LegendePar`(4): each page adds 1 to it and prints
//   the sum; a value that takes no addition raises the runtime's error and
//   keeps its value. Element 5 equal to True adds the continuation note.
// - A picture is drawn only under a name that is more than blanks: the
//   program folder alone is no picture file.

#include "base/page_legend.h"

#include <string>

namespace bau::legenden {

void btBriefkopf(PPLegendenCls& legende);

// The footer's version line: text 95, the application title, " Vers. ",
// the major version, the minor one in two digits, text 100 and the
// installation's identification.
std::string btVersionsZeile(int major, int minor);

}  // namespace bau::legenden
