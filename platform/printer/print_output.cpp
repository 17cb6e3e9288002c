/*
 * Holds the print state of each apartment and writes finished documents to disk. Preview objects
 * come from the factory, or are plain ones, and are remembered as they are handed out. When a
 * document is finished, its surface is passed in, the folder is looked up afresh, checked and then
 * written to. A failure there is recorded and not thrown, so the print job that called goes on.
 */
#include "platform/printer/print_output.h"

#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/fs/path_names.h"
#include "platform/system/told_once.h"

#include <cstdlib>
#include <deque>

namespace bau {

namespace {

constexpr std::size_t kKeptPreviews = 16;

struct PrintOutputState {
    std::shared_ptr<Printer> printer;
    std::function<std::shared_ptr<Paginor_4>()> factory;
    std::deque<std::shared_ptr<Paginor_4>> created;
    // Tells a folder set to none from one that was never set: setting nullopt turns the output off
    // even when the environment names a folder.
    bool folderSet = false;
    std::optional<std::filesystem::path> folder;
    int documents = 0;
    std::vector<std::filesystem::path> files;
    std::vector<std::string> problems;
};
PerApartment<PrintOutputState> printOutputState;

// The output folder and who named it, for the error log's source.
struct NamedFolder {
    std::optional<std::filesystem::path> folder;
    const char* source = "Druckausgabe";
};

// A folder that was set wins over the environment, and an empty variable counts as none. The
// variable is read at each call, so a change counts from the next document on.
NamedFolder namedPrintOutputFolder() {
    PrintOutputState& s = *printOutputState;
    if (s.folderSet) return {s.folder};
    const char* env = std::getenv("BAUSERVER_PRINT_DIR");
    if (env && *env) return {std::filesystem::path(env), "BAUSERVER_PRINT_DIR"};
    return {};
}

// A document whose pages the folder did not take: noted for the caller, and
// told once per folder, so a job that prints list after list into a folder
// it cannot write gets one line.
void noteProblem(const NamedFolder& named, int32_t code, const std::string& problem, const std::string& told) {
    // The list takes every problem, while the error log is keyed by the folder's path: three
    // documents refused by one folder make three entries here and one line there.
    printOutputState->problems.push_back(problem);
    tellErrorLogOnce("Druckausgabe " + named.folder->string(), code, named.source, told);
}

}  // namespace

// Made on first use. The reference holds only until setCurrentPrinter puts another printer in
// place, unless someone else shares ownership of the old one.
Printer& currentPrinter() {
    PrintOutputState& s = *printOutputState;
    if (!s.printer) s.printer = std::make_shared<Printer>();
    return *s.printer;
}

void setCurrentPrinter(std::shared_ptr<Printer> printer) { printOutputState->printer = std::move(printer); }

std::shared_ptr<Paginor_4> newPaginor() {
    PrintOutputState& s = *printOutputState;
    std::shared_ptr<Paginor_4> p = s.factory ? s.factory() : std::make_shared<Paginor_4>();
    // The list shares ownership, so a preview outlives the routine that released it until 16 newer
    // ones have been made.
    s.created.push_back(p);
    while (s.created.size() > kKeptPreviews) s.created.pop_front();
    return p;
}

void setPaginorFactory(std::function<std::shared_ptr<Paginor_4>()> factory) {
    printOutputState->factory = std::move(factory);
}

// Hands out a copy, whose pointers keep the previews alive even after the list has dropped them.
std::vector<std::shared_ptr<Paginor_4>> createdPaginors() {
    const auto& c = printOutputState->created;
    return {c.begin(), c.end()};
}

std::optional<std::filesystem::path> printOutputFolder() { return namedPrintOutputFolder().folder; }

void setPrintOutputFolder(std::optional<std::filesystem::path> folder) {
    PrintOutputState& s = *printOutputState;
    s.folderSet = true;
    s.folder = std::move(folder);
}

void writePrintOutput(const Surface& document, const std::string& name) {
    const NamedFolder named = namedPrintOutputFolder();
    if (!named.folder || document.empty()) return;
    PrintOutputState& s = *printOutputState;
    // The number is taken before the folder is checked, so a refused document uses one up too; an
    // empty document or a missing folder has returned earlier and uses none. The third document,
    // without a name, becomes "dokument-3".
    std::string base = (name.empty() ? std::string("dokument") : name) + "-" + std::to_string(++s.documents);
    // Refused before anything is made: its "?" form is another folder.
    const std::string os = named.folder->string();
    if (const auto found = firstUnspellable(os)) {
        const std::string text = unspellableText(named.source, os, *found) + "; dort wird keine Seite geschrieben";
        noteProblem(named, err::kBadFileName, errorText(err::kBadFileName) + ": " + text, text);
        return;
    }
    // Nor is a "?" or "*" made: the file layer opens no such name.
    if (holdsWildcard(os)) {
        const std::string text = std::string(named.source) + " nennt den Ordner \"" + utf8ToCp1252(os) +
                                 "\", der ? oder * enthält; dort wird keine Seite geschrieben";
        noteProblem(named, err::kBadFileName, errorText(err::kBadFileName) + ": " + text, text);
        return;
    }
    // Comes after both name checks, since writing may make the folder.
    Status st = document.writeSvg(*named.folder, base, &s.files);
    if (st.ok()) return;
    const std::string problem = errorText(st.code) + ": " + st.detail;
    noteProblem(named, st.code, problem,
                "Die gedruckten Seiten können nicht in den Ordner \"" + utf8ToCp1252(os) +
                    "\" geschrieben werden: " + problem);
}

std::vector<std::filesystem::path> printOutputFiles() { return printOutputState->files; }

std::vector<std::string> printOutputProblems() { return printOutputState->problems; }

}  // namespace bau
