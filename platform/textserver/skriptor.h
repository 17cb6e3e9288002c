#pragma once
// The suite's text server `Skriptor_4`: one editable document per object,
// with the operations and events its owner (the text-document controller)
// uses. The default is a headless document model in the manner of the form
// and grid models: fields with start and end, tables by id (cells with text,
// attributes, text start and length), the selection and its format, page
// width and margins, the document state, the address match and the window
// handle. Every operation is recorded in a `CallLog` ("Let DocumentType(19)",
// "InsertTable(32767, 2, 4, 8)"), which can make the n-th call fail with an
// automation error as a broken server would; `setRefuseInsertTable` makes
// `InsertTable` answer 0.
//
// Invariants
// - Events go to one sink (the owner that attached itself); without a sink
//   an event is lost. What the editor or its user does is a call on the
//   model (`userLoadText`, `userAskValue`, `userSave`, `userChangeAddressee`,
//   `userInsertTextModule`, `userClose`); it raises the event at once on the
//   calling thread, re-entrantly while a handler's dialog is open.
// - Arguments of events are by reference: the sink's answer is what the
//   user action returns.
// - Positions are characters of the document from 0; widths and margins are
//   the server's own unit (a twentieth of a point).

#include "core/document_field.h"
#include "platform/printer/call_log.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bau {

class SkriptorEvents {
public:
    virtual ~SkriptorEvents() = default;
    virtual void BeforeLoadingText() = 0;
    virtual void OnChangeAdrMatch(std::string& CurMatch, std::string& NewMatch, bool& bValid) = 0;
    virtual void OnDocumentSaved(std::string& FilePath) = 0;
    virtual void OnInsertTextModule(std::string& strRTFText) = 0;
    virtual void OnUpdateVarValue(int16_t ID, int32_t nTXFieldID, std::string& Value) = 0;
    virtual void OnClosed() = 0;
};

// The members the controller uses. A property is a getter of its name and a
// setter `set` + name; entry-numbered strings take the entry first.
class Skriptor_4 {
public:
    virtual ~Skriptor_4() = default;

    virtual void setEventSink(SkriptorEvents* sink) = 0;
    virtual SkriptorEvents* eventSink() const = 0;

    // Texts and flags set by the controller.
    virtual void setDocTypeDesc(const std::string& v) = 0;
    virtual void setTemplateFile(const std::string& v) = 0;
    virtual void setDocumentPath(const std::string& v) = 0;
    virtual void setDefaultDir(std::string v) = 0;
    virtual void setAppTitle(std::string v) = 0;
    virtual void setUserName(std::string v) = 0;
    virtual void setCompanyName(std::string v) = 0;
    virtual void setDocumentType(int32_t v) = 0;
    virtual int32_t DocumentType() = 0;
    virtual void setDefaultFormat(int32_t v) = 0;
    virtual void setSaveMode(int32_t v) = 0;
    virtual void setDocumentFormat(int32_t v) = 0;
    virtual void setInvisibleMenuItems(int32_t v) = 0;
    virtual int32_t InvisibleMenuItems() = 0;
    virtual void setUseDocTemplate(bool v) = 0;
    virtual void setPredefinedVars(bool v) = 0;
    virtual void setAddressFields(bool v) = 0;
    virtual void setPresetFlag1(bool v) = 0;
    virtual void setPresetFlag2(bool v) = 0;
    virtual void setFormatDesc(int32_t entry, const std::string& v) = 0;
    virtual void setFormatExt(int32_t entry, const std::string& v) = 0;
    virtual void setFormatOption(int32_t entry, const std::string& v) = 0;
    virtual int32_t WindowHandle() = 0;
    virtual int32_t DocumentState() = 0;
    virtual std::string AdrMatch() = 0;

    // Set-up and showing.
    virtual void InitLanguage(const std::string& programFolder, const std::string& productCode,
                              const std::string& uiLanguage, const std::string& printLanguage) = 0;
    virtual void SetLanguageOption(int32_t option, const std::string& text) = 0;
    virtual void SetServiceInfo(std::string text1, std::string text2) = 0;
    virtual void PrepareDocument(int32_t mode, bool flag) = 0;
    virtual void LoadFile(const std::string& path, int32_t format, bool flag) = 0;
    virtual void RefreshDocument() = 0;
    virtual void ShowEditor(const std::string& text, int32_t a, int32_t b) = 0;
    virtual void AddVariable(const DokFeld& field) = 0;
    virtual void EndVariables() = 0;

    // Fields, selection and tables.
    virtual int32_t FieldStart(int32_t fieldId) = 0;
    virtual int32_t FieldEnd(int32_t fieldId) = 0;
    virtual int32_t SelStart() = 0;
    virtual void setSelStart(int32_t v) = 0;
    virtual void setSelLength(int32_t v) = 0;
    virtual std::string SelFormatText() = 0;
    virtual void setSelFormatText(const std::string& v) = 0;
    virtual int32_t SelFormatValue() = 0;
    virtual void setSelFormatValue(int32_t v) = 0;
    virtual void setSelFormatCode(int32_t v) = 0;
    virtual void setSelStyleA(bool v) = 0;
    virtual void setSelStyleB(bool v) = 0;
    virtual void setSelStyleC(bool v) = 0;
    virtual void setSelAlignment(int32_t v) = 0;
    virtual int32_t TableEditFlag() = 0;
    virtual void setTableEditFlag(int32_t v) = 0;
    virtual int32_t PageWidth() = 0;
    virtual int32_t PageMarginLeft() = 0;
    virtual int32_t PageMarginRight() = 0;
    virtual void RemoveTable(int32_t tableId) = 0;
    virtual int32_t InsertTable(int32_t tableId, int32_t rows, int32_t columns, int32_t position) = 0;
    virtual std::string CellText(int32_t tableId, int32_t row, int32_t column) = 0;
    virtual void setCellText(int32_t tableId, int32_t row, int32_t column, const std::string& v) = 0;
    virtual void CellAttribute(int32_t tableId, int32_t row, int32_t column, int32_t attribute, int32_t value) = 0;
    virtual int32_t CellTextStart(int32_t tableId, int32_t row, int32_t column) = 0;
    virtual int32_t CellTextLength(int32_t tableId, int32_t row, int32_t column) = 0;
};

// One cell of a table of the model.
struct SkriptorCell {
    std::string text;
    std::map<int32_t, int32_t> attributes;  // attribute number -> value
};

struct SkriptorTable {
    int32_t rows = 0, columns = 0, position = 0;
    std::vector<SkriptorCell> cells;  // row-major
    SkriptorCell& cell(int32_t row, int32_t column);
};

// The headless document model.
class SkriptorDokument : public Skriptor_4 {
public:
    SkriptorDokument();

    CallLog& log() { return log_; }
    // --- The document as a test or the editor sets it up -----------------
    void setField(int32_t fieldId, int32_t start, int32_t end) { fields_[fieldId] = {start, end}; }
    void setDocumentStateValue(int32_t v) { state_ = v; }
    void setAdrMatchValue(std::string v) { adrMatch_ = std::move(v); }
    void setPage(int32_t width, int32_t left, int32_t right) { pageWidth_ = width, marginLeft_ = left, marginRight_ = right; }
    void setRefuseInsertTable(bool v) { refuseInsert_ = v; }
    const std::map<int32_t, SkriptorTable>& tables() const { return tables_; }
    const std::vector<DokFeld>& variables() const { return variables_; }
    // Texts, numbers and flags as last set, by property name ("DefaultDir").
    std::string text(const std::string& name) const;
    int32_t number(const std::string& name) const;

    // --- What the editor or its user does ----------------------------------
    void userLoadText();
    // The value the owner gives for a field; `Value` is the server's own.
    std::string userAskValue(int16_t ID, int32_t fieldId, std::string Value = {});
    void userSave(std::string path);
    // The new match and whether the owner confirmed it.
    std::pair<std::string, bool> userChangeAddressee(std::string current);
    std::string userInsertTextModule(std::string current = {});
    void userClose();

    // --- Skriptor_4 ---------------------------------------------------------
    void setEventSink(SkriptorEvents* sink) override { sink_ = sink; }
    SkriptorEvents* eventSink() const override { return sink_; }
    void setDocTypeDesc(const std::string& v) override { letText("DocTypeDesc", v); }
    void setTemplateFile(const std::string& v) override { letText("TemplateFile", v); }
    void setDocumentPath(const std::string& v) override { letText("DocumentPath", v); }
    void setDefaultDir(std::string v) override { letText("DefaultDir", v); }
    void setAppTitle(std::string v) override { letText("AppTitle", v); }
    void setUserName(std::string v) override { letText("UserName", v); }
    void setCompanyName(std::string v) override { letText("CompanyName", v); }
    void setDocumentType(int32_t v) override { letNumber("DocumentType", v); }
    int32_t DocumentType() override { return getNumber("DocumentType"); }
    void setDefaultFormat(int32_t v) override { letNumber("DefaultFormat", v); }
    void setSaveMode(int32_t v) override { letNumber("SaveMode", v); }
    void setDocumentFormat(int32_t v) override { letNumber("DocumentFormat", v); }
    void setInvisibleMenuItems(int32_t v) override { letNumber("InvisibleMenuItems", v); }
    int32_t InvisibleMenuItems() override { return getNumber("InvisibleMenuItems"); }
    void setUseDocTemplate(bool v) override { letFlag("UseDocTemplate", v); }
    void setPredefinedVars(bool v) override { letFlag("PredefinedVars", v); }
    void setAddressFields(bool v) override { letFlag("AddressFields", v); }
    void setPresetFlag1(bool v) override { letFlag("PresetFlag1", v); }
    void setPresetFlag2(bool v) override { letFlag("PresetFlag2", v); }
    void setFormatDesc(int32_t entry, const std::string& v) override;
    void setFormatExt(int32_t entry, const std::string& v) override;
    void setFormatOption(int32_t entry, const std::string& v) override;
    int32_t WindowHandle() override;
    int32_t DocumentState() override;
    std::string AdrMatch() override;

    void InitLanguage(const std::string& programFolder, const std::string& productCode,
                      const std::string& uiLanguage, const std::string& printLanguage) override;
    void SetLanguageOption(int32_t option, const std::string& text) override;
    void SetServiceInfo(std::string text1, std::string text2) override;
    void PrepareDocument(int32_t mode, bool flag) override;
    void LoadFile(const std::string& path, int32_t format, bool flag) override;
    void RefreshDocument() override;
    void ShowEditor(const std::string& text, int32_t a, int32_t b) override;
    void AddVariable(const DokFeld& field) override;
    void EndVariables() override;

    int32_t FieldStart(int32_t fieldId) override;
    int32_t FieldEnd(int32_t fieldId) override;
    int32_t SelStart() override;
    void setSelStart(int32_t v) override;
    void setSelLength(int32_t v) override;
    std::string SelFormatText() override;
    void setSelFormatText(const std::string& v) override;
    int32_t SelFormatValue() override;
    void setSelFormatValue(int32_t v) override;
    void setSelFormatCode(int32_t v) override { letNumber("SelFormatCode", v); }
    void setSelStyleA(bool v) override { letFlag("SelStyleA", v); }
    void setSelStyleB(bool v) override { letFlag("SelStyleB", v); }
    void setSelStyleC(bool v) override { letFlag("SelStyleC", v); }
    void setSelAlignment(int32_t v) override { letNumber("SelAlignment", v); }
    int32_t TableEditFlag() override { return getNumber("TableEditFlag"); }
    void setTableEditFlag(int32_t v) override { letNumber("TableEditFlag", v); }
    int32_t PageWidth() override;
    int32_t PageMarginLeft() override;
    int32_t PageMarginRight() override;
    void RemoveTable(int32_t tableId) override;
    int32_t InsertTable(int32_t tableId, int32_t rows, int32_t columns, int32_t position) override;
    std::string CellText(int32_t tableId, int32_t row, int32_t column) override;
    void setCellText(int32_t tableId, int32_t row, int32_t column, const std::string& v) override;
    void CellAttribute(int32_t tableId, int32_t row, int32_t column, int32_t attribute, int32_t value) override;
    int32_t CellTextStart(int32_t tableId, int32_t row, int32_t column) override;
    int32_t CellTextLength(int32_t tableId, int32_t row, int32_t column) override;

private:
    void letText(const std::string& name, const std::string& v);
    void letNumber(const std::string& name, int32_t v);
    void letFlag(const std::string& name, bool v);
    int32_t getNumber(const std::string& name);
    SkriptorCell& cellOf(int32_t tableId, int32_t row, int32_t column);

    CallLog log_;
    SkriptorEvents* sink_ = nullptr;
    std::map<std::string, std::string> texts_;
    std::map<std::string, int32_t> numbers_;
    std::map<int32_t, std::pair<int32_t, int32_t>> fields_;
    std::map<int32_t, SkriptorTable> tables_;
    std::vector<DokFeld> variables_;
    int32_t window_ = 0;
    int32_t state_ = 2;
    std::string adrMatch_;
    int32_t pageWidth_ = 11906, marginLeft_ = 1417, marginRight_ = 1417;
    int32_t selStart_ = 0;
    bool refuseInsert_ = false;
};

// A new server object of the apartment: a `SkriptorDokument` until a test
// sets a factory (nullptr brings the default back).
std::shared_ptr<Skriptor_4> newSkriptor();
void setSkriptorFactory(std::function<std::shared_ptr<Skriptor_4>()> factory);

}  // namespace bau
