#include "platform/printer/print_output.h"

#include "core/apartment.h"

#include <cstdlib>
#include <deque>

namespace bau {

namespace {

constexpr std::size_t kKeptPreviews = 16;

struct PrintOutputState {
    std::shared_ptr<Printer> printer;
    std::function<std::shared_ptr<Paginor_4>()> factory;
    std::deque<std::shared_ptr<Paginor_4>> created;
    bool folderSet = false;
    std::optional<std::filesystem::path> folder;
    int documents = 0;
    std::vector<std::filesystem::path> files;
    std::vector<std::string> problems;
};
PerApartment<PrintOutputState> printOutputState;

}  // namespace

Printer& currentPrinter() {
    PrintOutputState& s = *printOutputState;
    if (!s.printer) s.printer = std::make_shared<Printer>();
    return *s.printer;
}

void setCurrentPrinter(std::shared_ptr<Printer> printer) { printOutputState->printer = std::move(printer); }

std::shared_ptr<Paginor_4> newPaginor() {
    PrintOutputState& s = *printOutputState;
    std::shared_ptr<Paginor_4> p = s.factory ? s.factory() : std::make_shared<Paginor_4>();
    s.created.push_back(p);
    while (s.created.size() > kKeptPreviews) s.created.pop_front();
    return p;
}

void setPaginorFactory(std::function<std::shared_ptr<Paginor_4>()> factory) {
    printOutputState->factory = std::move(factory);
}

std::vector<std::shared_ptr<Paginor_4>> createdPaginors() {
    const auto& c = printOutputState->created;
    return {c.begin(), c.end()};
}

std::optional<std::filesystem::path> printOutputFolder() {
    PrintOutputState& s = *printOutputState;
    if (s.folderSet) return s.folder;
    const char* env = std::getenv("BAUSERVER_PRINT_DIR");
    if (env && *env) return std::filesystem::path(env);
    return std::nullopt;
}

void setPrintOutputFolder(std::optional<std::filesystem::path> folder) {
    PrintOutputState& s = *printOutputState;
    s.folderSet = true;
    s.folder = std::move(folder);
}

void writePrintOutput(const Surface& document, const std::string& name) {
    auto folder = printOutputFolder();
    if (!folder || document.empty()) return;
    PrintOutputState& s = *printOutputState;
    std::string base = (name.empty() ? std::string("dokument") : name) + "-" + std::to_string(++s.documents);
    Status st = document.writeSvg(*folder, base, &s.files);
    if (!st.ok()) s.problems.push_back(errorText(st.code) + ": " + st.detail);
}

std::vector<std::filesystem::path> printOutputFiles() { return printOutputState->files; }

std::vector<std::string> printOutputProblems() { return printOutputState->problems; }

}  // namespace bau
