// The address engine's life cycle and its work on the master: opening and
// closing, reading, writing, inserting, deleting, locking and finding
// addresses by match code.

#include "addresses/adr_engine.h"

#include "layouts/address_layout.h"
#include "addresses/engine_support.h"
#include "addresses/master_by_key.h"
#include "base/error_object.h"
#include "base/settings.h"
#include "base/strings.h"
#include "core/apartment.h"
#include "platform/dialog/dialog_host.h"
#include "platform/fs/file_system.h"
#include "platform/system/data_files.h"
#include "platform/textservice/textdienst.h"
#include "records/by_key.h"
#include "records/held_count.h"
#include "records/follow_chain.h"
#include "records/keyed_file.h"
#include "records/keyless_records.h"
#include "records/record_clearing.h"
#include "records/record_shift.h"

#include <map>

namespace bau {

namespace {

namespace A = layout::ADRV3Satz;

constexpr int16_t kKind = 51;

// Engines of one apartment that were handed the same channel: the channel
// closes when the last of them closes, so one cursor's end cannot pull the
// files away under another.
struct ChannelUse {
    int users = 0;
    bool wasOpen = false;  // the first engine's already-open flag
};
struct SharedChannels {
    std::map<uint64_t, ChannelUse> uses;
};
PerApartment<SharedChannels> gShared;

void useChannel(const Kanal& kanal, bool wasOpen) {
    if (kanal.nr == 0) return;
    ChannelUse& use = gShared->uses[kanal.serial];
    if (use.users++ == 0) use.wasOpen = wasOpen;
}

void releaseChannel(Kanal& kanal) {
    if (kanal.nr == 0) return;
    auto it = gShared->uses.find(kanal.serial);
    if (it == gShared->uses.end() || --it->second.users <= 0) {
        const bool wasOpen = it != gShared->uses.end() && it->second.wasOpen;
        if (it != gShared->uses.end()) gShared->uses.erase(it);
        DB_Close(kanal, wasOpen);
    }
    kanal = Kanal{};
}

}  // namespace

ADRV3Cls::ADRV3Cls() : satz_(A::kLength) {
    const Einstellungen& e = einstellungen();
    masterPath_ = e.glAdrPf + "STAMM___.ADR";
    followPath_ = e.glAdrPf + "STAMM___.ADF";
    zuordIniFile_ = e.glAdrPf + "ADRZuOd.INI";
    ADRV3SatzLeeren(satz_);
    kontaktArten_ = {"unbekannt", "Telefon", "E-Mail", "Fax", "Brief", "Persönlich im Haus", "Persönlich Vorort",
                     "Messe", "Memo", ""};
    kontaktStatus_ = {"unbekannt", "Wiedervorlage", "Erledigt", "Delegiert", "in Bearbeitung", ""};
    std::string ui, print;
    readLanguageSettings(ui, print);
    // The table the server ships, found as its texts are.
    countries_.load(findDataFile(e.glExePf, kCountryFileName), ui, print);
    PartnerListeLaden();
}

ADRV3Cls::~ADRV3Cls() = default;

bool ADRV3Cls::OpenADR(int16_t AccessMode) {
    std::string path = masterPath_;
    DB_Open(path, AccessMode, master_, ind_, masterWasOpen_);
    useChannel(master_, masterWasOpen_);
    if (master_.nr > 0) ind_ = heldMasterCount();
    std::vector<std::string> chunks;
    std::vector<int32_t> blocks;
    int16_t n = 0;
    path = followPath_;
    (void)DB_Folgedaten(folgemodus::kOeffnen, path, 0, "", "", follow_, followCount_, chunks, blocks, n,
                        &followWasOpen_);
    useChannel(follow_, followWasOpen_);
    if (master_.nr < 1 || follow_.nr < 1) return false;
    // The write test asks the open file whether it can be written; writing
    // record 2 back would undo another user's change of the catalogue head.
    File* file = channelFile(master_);
    if (file == nullptr || !file->writable()) fileReadOnly_ = true;
    return true;
}

void ADRV3Cls::CloseADR() {
    releaseChannel(follow_);
    releaseChannel(master_);
}

void ADRV3Cls::GetADR(int32_t& SatzNr) {
    if (SatzNr < kFirstSatz) SatzNr = kFirstSatz;
    if (SatzNr > ind_) SatzNr = ind_;
    std::string bytes;
    raiseIfFailed(readRecord(master_, SatzNr, bytes), "GetADR");
    bytes.resize(std::size_t(kADRSatzLen), '\0');
    // An address without its code is told, once for each open.
    if (keylessRecord(bytes, A::Nr)) tellKeyless(master_, SatzNr, SatzNr == ind_, "ADR_V3:Move");
    satz_.bytes() = std::move(bytes);
    satzNr_ = SatzNr;
}

bool ADRV3Cls::loadByKey(const std::string& match, int32_t hint) {
    std::string bytes;
    if (readAddressByKey(master_, fitted(match, A::Nr.width), hint, bytes) == ByKeyOutcome::KeyGone) return false;
    bytes.resize(std::size_t(kADRSatzLen), '\0');
    satz_.bytes() = std::move(bytes);
    satzNr_ = hint;
    return true;
}

WriteCheck ADRV3Cls::checkWritable() {
    if (master_.nr < 1 || channelFile(master_) == nullptr) return WriteCheck::NotOpen;
    if (fileReadOnly_) return WriteCheck::ReadOnly;
    // Looked for under the master's lock: a search made while another user's
    // records move can miss an address that is there.
    GetIndexADR();
    std::string bytes;
    int32_t at = satzNr_;
    return readAddressByKey(master_, ownerKey(), at, bytes) == ByKeyOutcome::Done ? WriteCheck::Writable
                                                                                  : WriteCheck::KeyGone;
}

void ADRV3Cls::PutADR() {
    const std::string key = ownerKey();
    if (fileReadOnly_) {
        reportReadOnly("ADRV3Cls:PutADR");
        return;
    }
    GetIndexADR();
    if (writeAddressByKey(master_, key, satzNr_, satz_.bytes()) == ByKeyOutcome::KeyGone)
        textdienst().MeldungZeigen(engine::kTitleHinweis, engine::kMatchUnbekannt, vbCritical, {Trim(key)});
}

int32_t ADRV3Cls::NewADR(std::string& Match) {
    std::string key = fitted(Match, A::Nr.width);
    int32_t position = 0;
    bool found = false;
    DB_SearchKey(key, ind_, kKind, master_, position, found, false);
    if (found && ind_ >= kFirstSatz) {
        Textdienst& t = textdienst();
        dialogHost().messageBox(t.GetText(engine::kAdresse) + " \xB4" + key + "\xB4 " +
                                    t.GetText(engine::kBereitsVorhanden) + " !",
                                vbCritical, t.GetText(engine::kTitleHinweis));
        return 0;
    }
    bool ok = false;
    DB_NewKey(masterPath_, Match, kKind, master_, ind_, position, ok);
    return ok ? position : 0;
}

bool ADRV3Cls::DeleteADR(int32_t& DelSaNr) {
    GetIndexADR();
    if (DelSaNr > ind_) {
        DelSaNr = ind_;
        return false;
    }
    // Records 1 and 2 are the header and the catalogue head: removing one
    // would shift every address into the header area.
    if (DelSaNr < kFirstSatz) return false;
    DB_DeleteRec(masterPath_, DelSaNr);
    GetIndexADR();
    return true;
}

bool ADRV3Cls::deleteByKey(const std::string& match, int32_t& hint) {
    const std::string key = fitted(match, A::Nr.width);
    const bool done = deleteAddressByKey(master_, key, hint, ind_) == ByKeyOutcome::Done;
    readAfterChange([&] { GetIndexADR(); });
    return done;
}

void ADRV3Cls::LockADR(int32_t SatzNr, std::string& LockFlag) {
    LockFlag = Trim(LockFlag);
    if (LockFlag.empty()) return;
    setText(A::LockFlg, LockFlag);
    if (fileReadOnly_) {
        reportReadOnly("ADRV3Cls:LockADR");
        return;
    }
    const std::string key = ownerKey();
    int32_t record = SatzNr;
    if (writeAddressByKey(master_, key, record, satz_.bytes()) == ByKeyOutcome::KeyGone)
        textdienst().MeldungZeigen(engine::kTitleHinweis, engine::kMatchUnbekannt, vbCritical, {Trim(key)});
}

void ADRV3Cls::UnLockADR() {
    std::string key = ownerKey();
    // The search gives only where to look first (it misses an address
    // another user added past the count read). The stored address is read
    // and written back under one lock: read by the number the search gave,
    // another user's insert could have put a neighbour there, whose bytes
    // would then land on this address.
    int32_t record = AdrSatzNrvonMatch(key);
    const ByKeyOutcome outcome = updateAddressByKey(master_, key, record, [&](std::string& bytes) {
        satz_.bytes() = bytes;
        setText(A::LockFlg, "");
        bytes = satz_.bytes();
    });
    if (outcome == ByKeyOutcome::Done) satzNr_ = record;
}

int32_t ADRV3Cls::SucheADR(std::string& MatchCode, int16_t TeilSuche) {
    GetIndexADR();
    return TeilSuche == 0 ? AdrSatzNrvonMatch(MatchCode) : AdrSatzNrvonMatchUngefähr(MatchCode);
}

int32_t ADRV3Cls::AdrSatzNrvonMatch(std::string& AdrMatch) {
    AdrMatch = fitted(AdrMatch, A::Nr.width);
    if (ind_ < kFirstSatz) return 0;
    int32_t position = 0;
    bool found = false;
    DB_SearchKey(AdrMatch, ind_, kKind, master_, position, found, false);
    return found ? position : 0;
}

int32_t ADRV3Cls::AdrSatzNrvonMatchUngefähr(std::string& AdrMatch) {
    AdrMatch = fitted(AdrMatch, A::Nr.width);
    if (ind_ < kFirstSatz) return kFirstSatz;
    int32_t position = 0;
    bool found = false;
    DB_SearchKey(AdrMatch, ind_, kKind, master_, position, found, false);
    return position;
}

void ADRV3Cls::GetIndexADR() {
    DB_GetAnz(ind_, master_);
    ind_ = heldMasterCount();
}

int32_t ADRV3Cls::heldMasterCount() {
    // A cursor never walks past the addresses the file holds, and its user
    // hears of a last address a power cut left without its code.
    return heldCount(master_, ind_, "ADR_V3:Move", A::Nr);
}

void ADRV3Cls::InitialisiereADRType() { ADRV3SatzLeeren(satz_); }

std::string ADRV3Cls::ownerKey() const { return satz_.text(A::Nr); }
std::string ADRV3Cls::text(Field f) const { return satz_.text(f); }
void ADRV3Cls::setText(Field f, const std::string& v) { satz_.setText(f, v); }

}  // namespace bau
