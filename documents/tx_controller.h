#pragma once
// `TXAllgCls`: the controller of one document in the text server
// `Skriptor_4`. It knows the suite's thirteen document types, sets the
// server up (`EditTxFile`), hands it the document fields (`GetFelder`: the
// user's settings, the open project, the address engine) and answers its
// events: address values and project tables on request, a new addressee by
// the address search dialog, text modules by the client's picker, saved
// documents to the host's document management.
//
// Invariants
// - One address engine, opened read-only (102) for the controller's life.
// - Events are handled from the moment `EditTxFile` attaches the server
//   until `OnClosed` (or the controller's end) releases it; a released
//   server's events reach nothing.
// - Nothing here writes a file. The project is read only while its ".PLV"
//   channel is live and `AktPrjPfad` is set: with no project open (or after
//   `PRJ.DBClose`) project values are empty and table fields stay as they
//   are, so no read ever opens, or creates, a file under a stale path.
// - The server window is topmost exactly while the address search or the
//   text-module picker is open, whichever way the dialog ends.

#include "addresses/adr_engine.h"
#include "base/variant.h"
#include "core/document_field.h"
#include "platform/textserver/skriptor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bau {

// The host's document management, late bound: a saved document is handed
// back with the controller's `Index`. A host whose object lacks the member
// raises 438 from it; the controller ignores every failure of the call.
class TxDokuVerwaltung {
public:
    virtual ~TxDokuVerwaltung() = default;
    virtual void OnSKRDocumentSaved(int32_t& Index, std::string& FilePath) = 0;
};

// The address search as the controller drives it (`ADRSuchen3Frm`): set up,
// shown modally, read. The default shows the address search dialog; a test
// sets its own (nullptr brings the default back).
struct TxAdrSucheAuftrag {
    bool TopMost = true;
    int16_t pF2F3Key = 113;
    std::string pStartMatch;
};
struct TxAdrSucheAntwort {
    bool pOk = false;
    std::string pAdrMatch;
};
using TxAddressSearch = std::function<TxAdrSucheAntwort(const TxAdrSucheAuftrag&)>;
void setTxAddressSearch(TxAddressSearch search);

class TXAllgCls : public SkriptorEvents {
public:
    TXAllgCls();
    ~TXAllgCls() override;
    TXAllgCls(const TXAllgCls&) = delete;
    TXAllgCls& operator=(const TXAllgCls&) = delete;

    // The document field list for the group mask `Aktion` (a document type
    // code): entries 1 to N of `FelderV3` (element 0 unused). N = 0 leaves
    // `FelderV3` as it was.
    int16_t GetFelder(const int32_t& Aktion, std::vector<DokFeld>& FelderV3);

    // Opens (Action 1) or starts (Action 2) a document; any other Action
    // only sets the server up. The Integer 1 when the server was set up,
    // 0 when nothing was done. Omitted flags count as False.
    Variant EditTxFile(int32_t Action, const std::string& FilePath, int32_t whichDocument, bool bUseDocTemplate,
                       const std::string& TemplateFile, const Variant& DefaultDir, std::shared_ptr<Skriptor_4>& Tx,
                       int32_t SaveMode, bool bPredefinedVars, const std::string& DocTypeDesc,
                       int32_t InvisibleMenuItems, bool bHide, int32_t DefaultFormat,
                       const std::optional<std::string>& DefaultExt = std::nullopt,
                       const std::optional<std::string>& DefaultExtDesc = std::nullopt,
                       std::optional<bool> bUseStdDocType = std::nullopt,
                       std::optional<bool> SBDruckAktiv = std::nullopt);

    std::string GetFileFilters(int32_t& Which);
    int32_t GetFileTypeForKnownDocument(int32_t KnownDocument);
    std::string GetFileDescForKnownDocument(int32_t KnownDocument);
    std::string GetFileExtensionForKnownDocument(int32_t KnownDocument);
    bool IsDocTypeValid(int32_t lDocType, bool bShowErrorMsg);
    std::string DefaultExtension() const { return ".ATD"; }
    int32_t Index() const { return index_; }
    void setIndex(int32_t v) { index_ = v; }
    void SetTxDokuVWObjRef(std::shared_ptr<TxDokuVerwaltung> Ref) { dokuVW_ = std::move(Ref); }

    // The attached server (empty before `EditTxFile` and after `OnClosed`).
    Skriptor_4* server() const { return skriptor_.get(); }
    ADRV3Cls& addressEngine() { return *adr_; }

    // --- Events of the server ------------------------------------------------
    void BeforeLoadingText() override;
    void OnChangeAdrMatch(std::string& CurMatch, std::string& NewMatch, bool& bValid) override;
    void OnDocumentSaved(std::string& FilePath) override;
    void OnInsertTextModule(std::string& strRTFText) override;
    void OnUpdateVarValue(int16_t ID, int32_t nTXFieldID, std::string& Value) override;
    void OnClosed() override;

private:
    friend struct TxFelderBau;
    void ApplyDocumentType(int32_t typeCode, Skriptor_4* server);
    std::string GetCountryName(const std::string& code);
    void InsertTableVariable(std::string& Value, int32_t nTXFieldID, int32_t ID);
    void addressValue(int16_t ID, std::string& Value);
    void handOverFields(int32_t typeCode);
    void attach(std::shared_ptr<Skriptor_4> server);
    void release();

    std::shared_ptr<Skriptor_4> skriptor_;
    int32_t index_ = 0;
    std::shared_ptr<TxDokuVerwaltung> dokuVW_;
    bool sbDruckAktiv_ = false;
    std::unique_ptr<ADRV3Cls> adr_;
};

// The document types: by `KnownDocument` bit (1, 2, 4 ... 4096).
struct DokumentArt {
    int32_t knownDocument;
    int32_t typeCode;
    const char* extension;
    int32_t descriptionText;
    bool hasPreset;
    bool preset1, preset2;
    int32_t hiddenMenuItems;
    int32_t format;
};
// The row of a known-document bit, nullptr for any other value.
const DokumentArt* dokumentArtOfBit(int32_t knownDocument);
// The row of a type code; the ".ATD" row for a code in no row.
const DokumentArt& dokumentArtOfCode(int32_t typeCode, bool& found);

}  // namespace bau
