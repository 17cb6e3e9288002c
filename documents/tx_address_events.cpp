// The address side of the text server's events: address values by request,
// a new addressee through the address search, text modules through the
// client's picker; and the country names of the field list.

#include "documents/tx_controller.h"

#include "addresses/search_dialog.h"
#include "base/settings.h"
#include "base/strings.h"
#include "core/apartment.h"
#include "documents/client_dialogs.h"
#include "platform/dialog/desktop.h"
#include "platform/utility/files.h"
#include "platform/utility/number_images.h"
#include "platform/utility/text_ops.h"
#include "records/chain_packers.h"

namespace bau {

namespace {

constexpr int32_t kHwndTopmost = -1, kHwndNoTopmost = -2;
constexpr int32_t kSwpOhneGroesseOrtAktiv = 19;  // SWP_NOSIZE + SWP_NOMOVE + SWP_NOACTIVATE

struct TxDialogState {
    TxAddressSearch search;
};
PerApartment<TxDialogState> txDialogState;

TxAdrSucheAntwort standardSuche(const TxAdrSucheAuftrag& a) {
    ADRSuchen3Frm dialog;
    dialog.setTopMost(a.TopMost);
    dialog.setpF2F3Key(a.pF2F3Key);
    dialog.setpStartMatch(a.pStartMatch);
    dialog.Form_Open();
    return {dialog.pOk(), dialog.pAdrMatch()};
}

// The server window stays above the dialog while it is open, and goes back
// among the others however the dialog ends (an error included).
class ObenWaehrend {
public:
    explicit ObenWaehrend(int32_t hwnd) : hwnd_(hwnd) {
        desktop().SetWindowPos(hwnd_, kHwndTopmost, 0, 0, 0, 0, kSwpOhneGroesseOrtAktiv);
    }
    ~ObenWaehrend() { desktop().SetWindowPos(hwnd_, kHwndNoTopmost, 0, 0, 0, 0, kSwpOhneGroesseOrtAktiv); }
    ObenWaehrend(const ObenWaehrend&) = delete;
    ObenWaehrend& operator=(const ObenWaehrend&) = delete;

private:
    int32_t hwnd_;
};

// Closes a channel of the text-module store on every way out.
struct KanalZu {
    Kanal kanal;
    bool warOffen = false;
    ~KanalZu() {
        try {
            if (kanal.nr > 0) DB_Close(kanal, warOffen);
        } catch (...) {
            // The close-all of the apartment frees the channel.
        }
    }
};

// The text of module `satzNr` of the store, when the store has such a
// record and its chain reads whole; otherwise nothing. Reads only: a
// missing store is not created, and a record number outside 2 to the
// count (the header, or past the end) names no module.
std::optional<std::string> textbausteinLesen(int32_t satzNr) {
    const std::string pf = einstellungen().glAdrPf;
    std::string tbv = pf + "Textbausteine.TBV", tbf = pf + "Textbausteine.TBF";
    if (!util::Exist(tbv) || !util::Exist(tbf)) return std::nullopt;
    KanalZu v, f;
    int32_t anzV = 0, anzF = 0;
    DB_Open(tbv, access::kRecordsReadOnly, v.kanal, anzV, v.warOffen);
    if (v.kanal.nr <= 0 || satzNr < 2 || satzNr > anzV) return std::nullopt;
    DB_Open(tbf, access::kBytesReadOnly, f.kanal, anzF, f.warOffen);
    if (f.kanal.nr <= 0) return std::nullopt;
    std::string satz;
    if (!readRecord(v.kanal, satzNr, satz, 128).ok()) return std::nullopt;
    satz.resize(128, ' ');
    const std::string key = satz.substr(0, 10);
    std::vector<int32_t> bloecke(10002, 0);
    bloecke[1] = util::CVL(satz.substr(64, 4));
    std::string text;
    if (DB_FolgeText(1, 107, "T", key, f.kanal, anzF, bloecke, text, 32) != ChainResult::Complete)
        return std::nullopt;
    return text;
}

}  // namespace

void setTxAddressSearch(TxAddressSearch search) { txDialogState->search = std::move(search); }

std::string TXAllgCls::GetCountryName(const std::string& code) {
    if (code.empty() || code == einstellungen().Laenderkennung) return {};
    return UCase(adr_->GetLänderCodeName(2, code));
}

void TXAllgCls::OnUpdateVarValue(int16_t ID, int32_t nTXFieldID, std::string& Value) {
    if (!skriptor_) return;
    if (ID == 524 || ID == 537) InsertTableVariable(Value, nTXFieldID, ID);
    addressValue(ID, Value);
}

void TXAllgCls::addressValue(int16_t ID, std::string& Value) {
    if (!skriptor_) return;
    std::string match = skriptor_->AdrMatch();
    if (match.empty()) return;
    int32_t satz = adr_->SucheADR(match, 0);
    if (satz <= 1) return;
    adr_->GetADR(satz);
    int16_t anzAnsp = 0;
    adr_->GetAnspPers(anzAnsp);
    ADRV3Cls& a = *adr_;
    const bool ansp = anzAnsp >= 1;
    switch (ID) {
    case 2000: Value = a.Nr(); break;
    case 2001: Value = a.KdNr(); break;
    case 2002: Value = a.UIDNr(); break;
    case 2003: Value = a.Anr(); break;
    case 2004: Value = a.Nam1(); break;
    case 2005: Value = a.Nam2(); break;
    case 2006: Value = a.Nam3(); break;
    case 2007: Value = a.Str(); break;
    case 2008: Value = a.pf(); break;
    case 2009: Value = a.PLZ(); break;
    case 2010: Value = a.Ort(); break;
    case 2011: Value = a.Tel1(); break;
    case 2012: Value = a.Tel2(); break;
    case 2013: Value = a.Fax(); break;
    case 2017: if (ansp) Value = a.apAnr(1); break;
    case 2018: if (ansp) Value = ADRV3Cls::AnspPersLogik(a.apSex(1)); break;
    case 2019: if (ansp) Value = a.apNam1(1); break;
    case 2020: if (ansp) Value = a.apNam2(1); break;
    case 2021: if (ansp) Value = Trim(a.apAnr(1) + " " + a.apNam1(1) + " " + a.apNam2(1)); break;
    case 2024: if (ansp) Value = ADRV3Cls::AnspPersLogik_2(a.apSex(1)); break;
    case 2025: {
        const std::string land = a.LndKen();
        if (!util::QPTrim(land).empty() && land != einstellungen().Laenderkennung)
            Value = UCase(a.GetLänderCodeName(2, land));
        break;
    }
    default: break;
    }
}

void TXAllgCls::OnChangeAdrMatch(std::string& CurMatch, std::string& NewMatch, bool& bValid) {
    if (!skriptor_) return;
    bool ok = false;
    {
        ObenWaehrend oben(skriptor_->WindowHandle());
        const TxAddressSearch& suche = txDialogState->search;
        const TxAdrSucheAuftrag auftrag{true, 113, RTrim(CurMatch)};
        const TxAdrSucheAntwort antwort = suche ? suche(auftrag) : standardSuche(auftrag);
        ok = antwort.pOk;
        NewMatch = antwort.pAdrMatch;
    }
    if (ok) bValid = true;
}

void TXAllgCls::OnInsertTextModule(std::string& strRTFText) {
    if (!skriptor_) return;
    ObenWaehrend oben(skriptor_->WindowHandle());
    Integer confirmed = 0;
    Long satzNr = 0;
    ShowTextModuleDialog("", "   X   ", confirmed, satzNr, true);
    if (confirmed == 0) return;
    if (std::optional<std::string> text = textbausteinLesen(satzNr)) strRTFText = std::move(*text);
}

}  // namespace bau
