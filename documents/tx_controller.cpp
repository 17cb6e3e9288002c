// The controller's life: creation with its address engine, `EditTxFile`,
// and the server's life events (loading, saving, closing).

#include "documents/tx_controller.h"

#include "base/registry_layer.h"
#include "base/settings.h"
#include "base/strings.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/utility/files.h"

namespace bau {

namespace {

constexpr int16_t kAdrZugriff = 102;  // the address master, read-only shared

std::string userValue(const std::string& name) {
    return Reg_GetValue(reg::HKEY_CURRENT_USER, einstellungen().glRegCommon, name).toString();
}

}  // namespace

// The engine is opened once here, so code using `adr_` needs neither a null test nor an open call
// of its own. The destructor holds the matching close.
TXAllgCls::TXAllgCls() : adr_(std::make_unique<ADRV3Cls>()) { adr_->OpenADR(kAdrZugriff); }

// The order matters: the event sink is a plain pointer to this object, so it is cleared before the
// engine closes and the members go. An exception leaving a destructor would end the program, hence
// the catch-all.
TXAllgCls::~TXAllgCls() {
    try {
        // The server is let go without closing it; it sends nothing more here.
        release();
        adr_->CloseADR();
    } catch (...) {
        // A destructor reports nothing; the close-all of the apartment frees the files.
    }
}

// The old server's sink is cleared only if it still points here, so another controller that has
// taken that server over keeps its events. Attaching the same server again just sets the sink
// anew; an empty pointer only lets the old one go.
void TXAllgCls::attach(std::shared_ptr<Skriptor_4> server) {
    if (skriptor_ && skriptor_ != server && skriptor_->eventSink() == this) skriptor_->setEventSink(nullptr);
    skriptor_ = std::move(server);
    if (skriptor_) skriptor_->setEventSink(this);
}

// Drops this controller's share only: a caller holding the pointer from `EditTxFile` keeps the
// server alive. A second call finds nothing attached and does nothing.
void TXAllgCls::release() {
    if (skriptor_ && skriptor_->eventSink() == this) skriptor_->setEventSink(nullptr);
    skriptor_.reset();
}

// Needs an attached server, since `skriptor_` is used untested: `EditTxFile` attaches first and
// `BeforeLoadingText` checks for it. A code that selects no fields, such as 0, sends neither
// variables nor the end mark.
void TXAllgCls::handOverFields(int32_t typeCode) {
    std::vector<DokFeld> felder;
    const int16_t n = GetFelder(typeCode, felder);
    if (n <= 0) return;
    for (int16_t i = 1; i <= n; ++i) skriptor_->AddVariable(felder[std::size_t(i)]);
    skriptor_->EndVariables();
}

// Works in three steps: refuse what cannot be done, set the server up, then attach it and carry
// out the action. Both refusals come before a server is created, so on 0 `Tx` is as the caller
// passed it, though `sbDruckAktiv_` already has its new value.
Variant TXAllgCls::EditTxFile(int32_t Action, const std::string& FilePath, int32_t whichDocument,
                              bool bUseDocTemplate, const std::string& TemplateFile, const Variant& DefaultDir,
                              std::shared_ptr<Skriptor_4>& Tx, int32_t SaveMode, bool bPredefinedVars,
                              const std::string& DocTypeDesc, int32_t InvisibleMenuItems, bool bHide,
                              int32_t DefaultFormat, const std::optional<std::string>& DefaultExt,
                              const std::optional<std::string>& DefaultExtDesc, std::optional<bool> bUseStdDocType,
                              std::optional<bool> SBDruckAktiv) {
    sbDruckAktiv_ = SBDruckAktiv.value_or(false);
    if (Action == 1 && !util::Exist(FilePath)) return Variant(int16_t(0));
    int32_t typeCode = 0;
    if (Action == 2) {
        // Only 0 is refused. Another value outside the type table, such as 3, gives type code 0
        // and goes on with an empty field list.
        if (whichDocument == 0) return Variant(int16_t(0));
        typeCode = GetFileTypeForKnownDocument(whichDocument);
    }
    // A server passed in is set up again and reused; a new one goes back to the caller through the
    // reference.
    if (!Tx) Tx = newSkriptor();
    Skriptor_4& tx = *Tx;
    const Einstellungen& e = einstellungen();
    tx.setDocumentType(typeCode);
    tx.setDocTypeDesc(DocTypeDesc);

    const std::string ui =
        Reg_GetValue(reg::HKEY_CURRENT_USER, e.glRegProgramm, e.glProduktCode + "_Sprache", Variant("")).toString();
    const std::string print =
        Reg_GetValue(reg::HKEY_CURRENT_USER, e.glRegProgramm, e.glProduktCode + "_PRNSprache", Variant(""))
            .toString();
    tx.InitLanguage(e.glExePf, e.glProduktCode, ui, print);
    const std::string uiL = LCase(ui), printL = LCase(print);
    const bool england = uiL.find("england") != std::string::npos || printL.find("england") != std::string::npos;
    const bool czech =
        uiL.find("tschechien") != std::string::npos || printL.find("tschechien") != std::string::npos;
    if (england || czech) tx.SetLanguageOption(0, "");
    Hilfsdienst& h = hilfsdienst();
    std::string hilfe1 = h.HilfsText1();
    std::string hilfe2 = h.HilfsText2();
    tx.SetServiceInfo(hilfe1, hilfe2);

    tx.setUseDocTemplate(bUseDocTemplate);
    tx.setTemplateFile(TemplateFile);
    // Format slot 2 is fixed to the ".ATV" type (known document 4). Slot 1 belongs to the
    // document's own type and is filled further down.
    tx.setFormatDesc(2, GetFileDescForKnownDocument(4));
    tx.setFormatExt(2, ".ATV");
    // Replaces the blank name set just above; a name of blanks alone counts as none.
    if (Trim(TemplateFile).empty() && bUseDocTemplate) tx.setTemplateFile(e.glDocVorlPf + "NORMAL" + ".ATV");
    tx.setDefaultDir(DefaultDir.toString());
    tx.setDefaultFormat(DefaultFormat);
    tx.setSaveMode(SaveMode);
    tx.setPredefinedVars(bPredefinedVars);
    tx.setAppTitle(e.glAppTitel);
    tx.setUserName(userValue("UsrName"));
    tx.setCompanyName(e.AnwenderFirma);
    // Must precede the actions: `handOverFields` works on `skriptor_`, and events raised while the
    // document is prepared or loaded have to find this controller.
    attach(Tx);

    if (Action == 1) {
        tx.setInvisibleMenuItems(InvisibleMenuItems);
        tx.PrepareDocument(0, true);
        tx.LoadFile(FilePath, DefaultFormat, true);
        tx.RefreshDocument();
        if (!bHide) tx.ShowEditor("", 0, 0);
    } else if (Action == 2) {
        // The standard type replaces the caller's type description and default format, and for
        // types with a preset also the default directory.
        if (bUseStdDocType.value_or(false)) {
            ApplyDocumentType(typeCode, &tx);
        } else {
            if (DefaultExt) tx.setFormatExt(1, *DefaultExt);
            if (DefaultExtDesc) tx.setFormatDesc(1, *DefaultExtDesc);
        }
        // Comes after `ApplyDocumentType`, which overwrites the mask, so that both sets stay
        // hidden: 64 from the caller and 2048 from the ".ATV" row give 2112.
        tx.setInvisibleMenuItems(InvisibleMenuItems | tx.InvisibleMenuItems());
        // Bit 8 is the address group of `GetFelder`. A preset has just switched address fields
        // off, so code 57 (32 + 16 + 8 + 1) needs them switched on again here.
        if (typeCode & 8) tx.setAddressFields(true);
        handOverFields(typeCode);
        tx.PrepareDocument(0, true);
        if (bUseDocTemplate) tx.RefreshDocument();
        if (!bHide) tx.ShowEditor("", 0, 0);
        // For a new document the path is not read or tested for existence; it is only handed to
        // the server together with the format.
        if (!Trim(FilePath).empty()) {
            tx.setDocumentPath(FilePath);
            tx.setDocumentFormat(DefaultFormat);
        }
    }
    return Variant(int16_t(1));
}

// `EditTxFile` hands fields over itself only for Action 2. For a file being loaded the list comes
// from here, by the type code the server reports at this moment.
void TXAllgCls::BeforeLoadingText() {
    if (!skriptor_) return;
    std::shared_ptr<Skriptor_4> tx = skriptor_;  // held while the handler runs
    const int32_t code = tx->DocumentType();
    handOverFields(code);
    tx->setAddressFields((code & 8) != 0);
    ApplyDocumentType(tx->DocumentType(), tx.get());
}

void TXAllgCls::OnDocumentSaved(std::string& FilePath) {
    if (!dokuVW_) return;
    try {
        dokuVW_->OnSKRDocumentSaved(index_, FilePath);
    } catch (...) {
        // The host's document management is not this document's concern:
        // the document is saved whatever it answers.
    }
}

// The address engine stays open, so a later `EditTxFile` on the same controller can attach a new
// server.
void TXAllgCls::OnClosed() { release(); }

}  // namespace bau
