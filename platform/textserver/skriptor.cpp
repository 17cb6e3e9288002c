/*
 * Keeps a document in maps and plain members and answers the controller from them; nothing is
 * rendered and no file is opened. Setters pass through shared helpers that record the call and
 * then store the value under its property name, where the unlogged `text` and `number` read it
 * back. Each recorded operation enters the log before it touches the document, so a call the log
 * makes fail leaves the state as it was. Cell access goes through one bounds-checked lookup that
 * throws error 9. The `user...` methods run the other way, from the document to the attached sink,
 * and are not logged.
 */
#include "platform/textserver/skriptor.h"

#include "core/apartment.h"

namespace bau {

namespace {

// Kept per apartment, so a factory set in one apartment does not affect documents made in another,
// and each apartment numbers its windows separately.
struct SkriptorState {
    std::function<std::shared_ptr<Skriptor_4>()> factory;
    int32_t lastWindow = 0x1000;
};
PerApartment<SkriptorState> skriptorState;

// The server's "no such table" and "no such cell" (a bad index).
[[noreturn]] void badIndex() { throw AutomationError(9, "Skriptor_4", "Index außerhalb des gültigen Bereichs"); }

}  // namespace

SkriptorCell& SkriptorTable::cell(int32_t row, int32_t column) {
    // Rows and columns count from 1, the vector from 0: in a table of 2 rows and 4 columns, row 2,
    // column 3 is element (2-1)*4 + (3-1) = 6. The check must come first, since `operator[]` tests
    // nothing.
    if (row < 1 || row > rows || column < 1 || column > columns) badIndex();
    return cells[std::size_t((row - 1) * columns + (column - 1))];
}

// The counter is raised before it is read, so an apartment's first document gets 0x1001 and the
// next 0x1002.
SkriptorDokument::SkriptorDokument() : log_("Skriptor_4"), window_(++skriptorState->lastWindow) {}

// A name never set reads as "", the same as one set to an empty text.
std::string SkriptorDokument::text(const std::string& name) const {
    auto it = texts_.find(name);
    return it == texts_.end() ? std::string() : it->second;
}

int32_t SkriptorDokument::number(const std::string& name) const {
    auto it = numbers_.find(name);
    return it == numbers_.end() ? 0 : it->second;
}

void SkriptorDokument::letText(const std::string& name, const std::string& v) {
    log_.enter(("Let " + name).c_str(), v);
    texts_[name] = v;
}

void SkriptorDokument::letNumber(const std::string& name, int32_t v) {
    log_.enter(("Let " + name).c_str(), v);
    numbers_[name] = v;
}

void SkriptorDokument::letFlag(const std::string& name, bool v) {
    log_.enter(("Let " + name).c_str(), v);
    // A flag shares the number map, true as -1 and false as 0, so `number("UseDocTemplate")` gives
    // -1 after it was switched on. The log still receives the bool itself.
    numbers_[name] = v ? -1 : 0;
}

int32_t SkriptorDokument::getNumber(const std::string& name) {
    log_.enter(name.c_str());
    return number(name);
}

void SkriptorDokument::setFormatDesc(int32_t entry, const std::string& v) {
    log_.enter("Let FormatDesc", entry, v);
    // The entry number becomes part of the key: entry 3 is read back with `text("FormatDesc(3)")`.
    // `FormatExt` and `FormatOption` build their keys the same way.
    texts_["FormatDesc(" + std::to_string(entry) + ")"] = v;
}

void SkriptorDokument::setFormatExt(int32_t entry, const std::string& v) {
    log_.enter("Let FormatExt", entry, v);
    texts_["FormatExt(" + std::to_string(entry) + ")"] = v;
}

void SkriptorDokument::setFormatOption(int32_t entry, const std::string& v) {
    log_.enter("Let FormatOption", entry, v);
    texts_["FormatOption(" + std::to_string(entry) + ")"] = v;
}

int32_t SkriptorDokument::WindowHandle() {
    log_.enter("WindowHandle");
    return window_;
}

int32_t SkriptorDokument::DocumentState() {
    log_.enter("DocumentState");
    return state_;
}

std::string SkriptorDokument::AdrMatch() {
    log_.enter("AdrMatch");
    return adrMatch_;
}

void SkriptorDokument::InitLanguage(const std::string& programFolder, const std::string& productCode,
                                    const std::string& uiLanguage, const std::string& printLanguage) {
    log_.enter("InitLanguage", programFolder, productCode, uiLanguage, printLanguage);
}

void SkriptorDokument::SetLanguageOption(int32_t option, const std::string& text) {
    log_.enter("SetLanguageOption", option, text);
}

void SkriptorDokument::SetServiceInfo(std::string text1, std::string text2) {
    log_.enter("SetServiceInfo", text1, text2);
}

void SkriptorDokument::PrepareDocument(int32_t mode, bool flag) { log_.enter("PrepareDocument", mode, flag); }

void SkriptorDokument::LoadFile(const std::string& path, int32_t format, bool flag) {
    // Only recorded: loading raises no `BeforeLoadingText`; that event comes from `userLoadText`
    // alone.
    log_.enter("LoadFile", path, format, flag);
}

void SkriptorDokument::RefreshDocument() { log_.enter("RefreshDocument"); }

void SkriptorDokument::ShowEditor(const std::string& text, int32_t a, int32_t b) {
    log_.enter("ShowEditor", text, a, b);
}

void SkriptorDokument::AddVariable(const DokFeld& f) {
    log_.enter("AddVariable", f.FeldNr, f.Platzhalter, f.Wert, f.Gruppe);
    // The whole field is kept, though the log shows four of its members. Repeated fields are
    // appended in call order, not merged.
    variables_.push_back(f);
}

void SkriptorDokument::EndVariables() { log_.enter("EndVariables"); }

int32_t SkriptorDokument::FieldStart(int32_t fieldId) {
    log_.enter("FieldStart", fieldId);
    auto it = fields_.find(fieldId);
    // An unknown field gives 0, which a caller cannot tell from a field that starts at position 0.
    return it == fields_.end() ? 0 : it->second.first;
}

int32_t SkriptorDokument::FieldEnd(int32_t fieldId) {
    log_.enter("FieldEnd", fieldId);
    auto it = fields_.find(fieldId);
    return it == fields_.end() ? 0 : it->second.second;
}

int32_t SkriptorDokument::SelStart() {
    log_.enter("SelStart");
    return selStart_;
}

void SkriptorDokument::setSelStart(int32_t v) {
    log_.enter("Let SelStart", v);
    // The selection start has its own member, unlike the selection length and format, so
    // `number("SelStart")` stays 0 whatever is set here.
    selStart_ = v;
}

void SkriptorDokument::setSelLength(int32_t v) { letNumber("SelLength", v); }

std::string SkriptorDokument::SelFormatText() {
    log_.enter("SelFormatText");
    return text("SelFormatText");
}

void SkriptorDokument::setSelFormatText(const std::string& v) { letText("SelFormatText", v); }

int32_t SkriptorDokument::SelFormatValue() { return getNumber("SelFormatValue"); }

void SkriptorDokument::setSelFormatValue(int32_t v) { letNumber("SelFormatValue", v); }

int32_t SkriptorDokument::PageWidth() {
    log_.enter("PageWidth");
    return pageWidth_;
}

int32_t SkriptorDokument::PageMarginLeft() {
    log_.enter("PageMarginLeft");
    return marginLeft_;
}

int32_t SkriptorDokument::PageMarginRight() {
    log_.enter("PageMarginRight");
    return marginRight_;
}

void SkriptorDokument::RemoveTable(int32_t tableId) {
    log_.enter("RemoveTable", tableId);
    // An unknown id is ignored. Once removed, the id is free for `InsertTable` again.
    tables_.erase(tableId);
}

int32_t SkriptorDokument::InsertTable(int32_t tableId, int32_t rows, int32_t columns, int32_t position) {
    log_.enter("InsertTable", tableId, rows, columns, position);
    // An id already in use is refused with 0 and the existing table keeps its cells; to replace a
    // table, remove it first.
    if (refuseInsert_ || rows < 1 || columns < 1 || tables_.count(tableId)) return 0;
    SkriptorTable t;
    t.rows = rows;
    t.columns = columns;
    t.position = position;
    // Both factors are widened before multiplying, so the product is not formed in 32 bits. The
    // new cells start with no text and no attributes.
    t.cells.resize(std::size_t(rows) * std::size_t(columns));
    tables_[tableId] = std::move(t);
    return tableId;
}

// The reference points into the stored table and is valid only until that table is removed.
SkriptorCell& SkriptorDokument::cellOf(int32_t tableId, int32_t row, int32_t column) {
    auto it = tables_.find(tableId);
    if (it == tables_.end()) badIndex();
    return it->second.cell(row, column);
}

std::string SkriptorDokument::CellText(int32_t tableId, int32_t row, int32_t column) {
    log_.enter("CellText", tableId, row, column);
    return cellOf(tableId, row, column).text;
}

void SkriptorDokument::setCellText(int32_t tableId, int32_t row, int32_t column, const std::string& v) {
    log_.enter("Let CellText", tableId, row, column, v);
    cellOf(tableId, row, column).text = v;
}

void SkriptorDokument::CellAttribute(int32_t tableId, int32_t row, int32_t column, int32_t attribute,
                                     int32_t value) {
    log_.enter("CellAttribute", tableId, row, column, attribute, value);
    cellOf(tableId, row, column).attributes[attribute] = value;
}

// A cell's text stands after the table's place, 100 characters per cell:
// enough for the model, which lays nothing out.
int32_t SkriptorDokument::CellTextStart(int32_t tableId, int32_t row, int32_t column) {
    log_.enter("CellTextStart", tableId, row, column);
    // Called for its checks alone: without it, `tables_[tableId]` below would create an empty
    // table for an unknown id.
    cellOf(tableId, row, column);
    const SkriptorTable& t = tables_[tableId];
    // With the table at position 8 and 4 columns, row 2, column 3 starts at 8 + 6*100 + 1 = 609.
    return t.position + ((row - 1) * t.columns + (column - 1)) * 100 + 1;
}

int32_t SkriptorDokument::CellTextLength(int32_t tableId, int32_t row, int32_t column) {
    log_.enter("CellTextLength", tableId, row, column);
    return int32_t(cellOf(tableId, row, column).text.size());
}

// --- The editor's and its user's actions -------------------------------------

void SkriptorDokument::userLoadText() {
    if (sink_) sink_->BeforeLoadingText();
}

std::string SkriptorDokument::userAskValue(int16_t ID, int32_t fieldId, std::string Value) {
    // `Value` is this function's own copy, which the handler may overwrite; without a sink the
    // incoming value is returned unchanged.
    if (sink_) sink_->OnUpdateVarValue(ID, fieldId, Value);
    return Value;
}

void SkriptorDokument::userSave(std::string path) {
    if (sink_) sink_->OnDocumentSaved(path);
}

std::pair<std::string, bool> SkriptorDokument::userChangeAddressee(std::string current) {
    std::string neu;
    bool valid = false;
    if (sink_) sink_->OnChangeAdrMatch(current, neu, valid);
    // The stored match changes only when the handler confirms, yet `neu` is returned either way,
    // so callers must look at the bool. This write follows the event, so the document must still
    // exist when the handler returns.
    if (valid) adrMatch_ = neu;
    return {neu, valid};
}

std::string SkriptorDokument::userInsertTextModule(std::string current) {
    if (sink_) sink_->OnInsertTextModule(current);
    return current;
}

void SkriptorDokument::userClose() {
    // The sink is read once up front and no member is used after `OnClosed`, so this function does
    // not depend on the document outliving the handler.
    SkriptorEvents* s = sink_;
    if (s) s->OnClosed();
}

std::shared_ptr<Skriptor_4> newSkriptor() {
    SkriptorState& s = *skriptorState;
    // The factory's result is handed on as it is, without a check for null.
    if (s.factory) return s.factory();
    return std::make_shared<SkriptorDokument>();
}

void setSkriptorFactory(std::function<std::shared_ptr<Skriptor_4>()> factory) {
    // Takes effect from the next `newSkriptor` in this apartment; documents already made are
    // unaffected.
    skriptorState->factory = std::move(factory);
}

}  // namespace bau
