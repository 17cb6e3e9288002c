#pragma once
// Where printed documents go, per apartment: the current printer, the
// factory of print-preview objects (tests put their own in), the preview
// objects created lately (so a test can look at a document that a routine
// printed and released), and the folder into which every finished document
// is written as SVG pages for a person to look at -- BAUSERVER_PRINT_DIR
// unless set, none when neither is given.

#include "platform/printer/paginor.h"
#include "platform/printer/printer.h"
#include "platform/printer/surface.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bau {

// The platform's current printer of the apartment.
Printer& currentPrinter();
// Sets it; nullptr returns to a fresh default printer.
void setCurrentPrinter(std::shared_ptr<Printer> printer);

// A new print-preview object, made by the apartment's factory.
std::shared_ptr<Paginor_4> newPaginor();
// Sets the factory; an empty function returns to plain Paginor_4 objects.
void setPaginorFactory(std::function<std::shared_ptr<Paginor_4>()> factory);
// The preview objects made lately, oldest first (the last 16 are kept).
std::vector<std::shared_ptr<Paginor_4>> createdPaginors();

std::optional<std::filesystem::path> printOutputFolder();
void setPrintOutputFolder(std::optional<std::filesystem::path> folder);
// Writes the document's pages as <name>-<n>-001.svg ... into the output
// folder when one is set; n counts the documents of the apartment. A folder
// that cannot be made or written is noted in printOutputProblems() for each
// document it did not take, and told once per folder in the error log (the
// folder and the system's reason; source BAUSERVER_PRINT_DIR when that
// named it, else "Druckausgabe"). A folder whose path Windows-1252 cannot
// spell, or that holds "?" or "*", is refused so before anything is made,
// the character named; the folder is made through the file layer, which
// refuses a relative one under a current folder it cannot spell likewise.
// Printing goes on either way: only the pages are missing.
void writePrintOutput(const Surface& document, const std::string& name);
std::vector<std::filesystem::path> printOutputFiles();
// Each text names the error and its detail (Windows-1252), one a document.
std::vector<std::string> printOutputProblems();

}  // namespace bau
