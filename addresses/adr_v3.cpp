// ADR_V3: the cursor, its moves, and saving, inserting and deleting the
// current address.

#include "addresses/adr_v3.h"

#include "addresses/engine_support.h"
#include "addresses/search_dialog.h"
#include "base/error_object.h"
#include "base/startup.h"
#include "base/strings.h"
#include "core/apartment.h"
#include "core/status.h"
#include "records/by_key.h"

namespace bau {

namespace {

constexpr int16_t kOpenReadWrite = 101;
constexpr int32_t kBranchSlots = 60;
constexpr int32_t kPersons = 100;
constexpr int32_t kFurther = 50;

constexpr int32_t kUngueltigeSatzNr = 99003;
constexpr int32_t kLetzterGeloescht = 99013;
constexpr int32_t kKeyVorhanden = 990072;
constexpr int32_t kKeyLeer = 990073;

struct SearchDialogState {
    AddressSearchDialog dialog = showAddressSearchDialog;
};
PerApartment<SearchDialogState> gSearch;

}  // namespace

void setAddressSearchDialog(AddressSearchDialog dialog) { gSearch->dialog = std::move(dialog); }

ADR_V3::ADR_V3() {
    ServerStart();
    engine_ = std::make_unique<ADRV3Cls>();
    // The result is not looked at: a master that could not be opened makes
    // the later reads and writes fail with the file's error.
    (void)engine_->OpenADR(kOpenReadWrite);
    first_ = engine_->FirstSatz();
    count_ = engine_->Ind();
    PufferLeeren();
}

ADR_V3::~ADR_V3() {
    try {
        engine_->CloseADR();
    } catch (...) {
        // A close that fails leaves nothing to save; destructors never throw.
    }
}

void ADR_V3::report(int32_t nr, const char* member) const { FehlerMelden(nr, std::string("ADR_V3:") + member); }

void ADR_V3::PufferLeeren() {
    clearBuffers();
    engine_->InitialisiereADRType();
}

void ADR_V3::clearBuffers() {
    anm_.clear();
    branches_.assign(std::size_t(kBranchSlots) + 1, {});
    further_.assign(std::size_t(kFurther) + 1, {});
    remarksLoaded_.assign(std::size_t(kPersons) + 1, std::string());
    remarksEdited_.assign(std::size_t(kPersons) + 1, std::string());
}

void ADR_V3::Move() {
    eof_ = false;
    bof_ = false;
    if (cursor_ > count_) {
        cursor_ = count_;
        eof_ = true;
    }
    if (cursor_ <= first_) {
        cursor_ = first_;
        bof_ = true;
    }
    PufferLeeren();
    // A master without addresses has nothing to load: record 2 is the head
    // of the branch catalogue, not an address.
    if (count_ < first_) {
        cursor_ = count_;
        return;
    }
    engine_->GetADR(cursor_);
    loadAround();
}

void ADR_V3::loadAround() {
    anm_ = engine_->AnmTxt();
    engine_->GetAdrBra(branches_, branchCount_);
    engine_->GetAnspPers(personCount_);
    for (int32_t i = 1; i <= kPersons; ++i) {
        int32_t head = engine_->apzAnm(i);
        engine_->apAnmTxt(1, head, remarksLoaded_[std::size_t(i)]);
    }
    // A remark the client does not set again stays as it was loaded.
    remarksEdited_ = remarksLoaded_;
    engine_->GetKont(contactCount_);
    engine_->GetwAdr(further_);
}

void ADR_V3::MoveFirst() {
    cursor_ = first_;
    Move();
}

void ADR_V3::MoveLast() {
    cursor_ = count_;
    Move();
}

void ADR_V3::MoveNext() {
    ++cursor_;
    Move();
}

void ADR_V3::MovePrevious() {
    --cursor_;
    Move();
}

int32_t ADR_V3::Anz() {
    count_ = engine_->Ind();
    return std::max(count_ - first_ + 1, 0);
}

int32_t ADR_V3::Rec() const { return std::max(cursor_ - first_ + 1, 0); }

void ADR_V3::setRec(int32_t v) {
    cursor_ = first_ + v - 1;
    if (cursor_ > count_) cursor_ = count_;
    if (cursor_ < first_) cursor_ = first_;
    Move();
}

std::string ADR_V3::Key() const { return engine_->Nr(); }

bool ADR_V3::moveToKey(const std::string& key) {
    // Found and read under the master's lock: a search and a later read by
    // number could meet another user's insert or delete in between, and a
    // search made while records move can miss an address that is there.
    if (!engine_->loadByKey(key, cursor_)) return false;
    engine_->GetIndexADR();
    count_ = engine_->Ind();
    cursor_ = engine_->recordNumber();
    // The flags as a move to the record sets them.
    eof_ = false;
    bof_ = cursor_ <= first_;
    clearBuffers();
    loadAround();
    return true;
}

void ADR_V3::setKey(const std::string& v) {
    std::string key = fitted(UCase(v), 10);
    if (moveToKey(key)) return;
    // No address has the code: there is no current address, so a following
    // save cannot write the buffers over the chains of another one.
    cursor_ = 0;
    PufferLeeren();
    report(kUngueltigeSatzNr, "Key");
}

void ADR_V3::DBInsertKey(std::string& NewOFANr) {
    NewOFANr = fitted(UCase(NewOFANr), 10);
    if (Trim(NewOFANr).empty()) {
        FehlerMelden(kKeyLeer, "ADR:DBInsertKey");
        return;
    }
    std::string key = NewOFANr;
    if (const int32_t present = engine_->AdrSatzNrvonMatch(key); present > 0) {
        cursor_ = present;
        FehlerMelden(kKeyVorhanden, "ADR:DBInsertKey");
        if (!moveToKey(key)) Move();
        return;
    }
    cursor_ = engine_->NewADR(NewOFANr);
    const int32_t inserted = cursor_;
    readAfterChange([&] {
        cursor_ = inserted;
        engine_->GetIndexADR();
        count_ = engine_->Ind();
        Move();
        // Another user may have shifted the new address before it was read.
        if (cursor_ > 0 && fitted(engine_->Nr(), 10) != key) (void)moveToKey(key);
    });
}

void ADR_V3::DBPut() {
    if (cursor_ > count_ || cursor_ < first_) cursor_ = 0;
    if (cursor_ == 0) {
        report(kUngueltigeSatzNr, "DBPut");
        return;
    }
    // Every refusal comes before the first chain is written.
    switch (engine_->checkWritable()) {
    case WriteCheck::Writable:
        break;
    case WriteCheck::ReadOnly:
        FehlerMelden(err::kPermissionDenied, "ADR_V3:DBPut", errorText(err::kPermissionDenied));
        return;
    case WriteCheck::NotOpen:
        FehlerMelden(err::kBadFileNumber, "ADR_V3:DBPut", errorText(err::kBadFileNumber));
        return;
    case WriteCheck::KeyGone:
        report(kUngueltigeSatzNr, "DBPut");
        return;
    }
    std::vector<std::string> numbers(std::size_t(kBranchSlots) + 1);
    for (int32_t i = 1; i <= kBranchSlots; ++i) numbers[std::size_t(i)] = branches_[std::size_t(i)][0];
    engine_->PutAdrBra(numbers);
    for (int32_t i = 1; i <= kPersons; ++i) {
        const std::string& edited = remarksEdited_[std::size_t(i)];
        if (Trim(edited).empty()) {
            engine_->setapzAnm(i, 0);
        } else if (edited != remarksLoaded_[std::size_t(i)]) {
            // The remark's own blocks are read first, so the write reuses them.
            int32_t head = engine_->apzAnm(i);
            std::string old;
            engine_->apAnmTxt(1, head, old);
            std::string text = edited;
            engine_->apAnmTxt(2, head, text);
            engine_->setapzAnm(i, head);
        }
    }
    engine_->PutAnspPers();
    engine_->PutwAdr(further_);
    engine_->setAnmTxt(anm_);
    engine_->PutADR();
}

void ADR_V3::DBDelete() {
    if (cursor_ > count_ || cursor_ < first_) cursor_ = 0;
    if (cursor_ == 0) {
        PufferLeeren();
        report(kUngueltigeSatzNr, "DBDelete");
        return;
    }
    // The address is removed by its code: an insert by another user may
    // have moved it since it was loaded.
    const bool deleted = engine_->deleteByKey(engine_->Nr(), cursor_);
    count_ = engine_->Ind();
    if (!deleted) {
        report(kUngueltigeSatzNr, "DBDelete");
        return;
    }
    if (cursor_ > count_) cursor_ = count_;
    if (count_ < first_) {
        cursor_ = 0;
        eof_ = true;
        bof_ = true;
        PufferLeeren();
        report(kLetzterGeloescht, "DBDelete");
        return;
    }
    // The address is deleted: another user holding the master now delays the
    // reload of the next one instead of making the delete look failed.
    readAfterChange([&] { Move(); });
}

bool ADR_V3::AdresseSuchen(int16_t Suchenfunktion) {
    const int16_t key = Suchenfunktion == NummerSuchen ? 113 : 114;
    const AddressChoice choice = gSearch->dialog ? gSearch->dialog(key) : AddressChoice{};
    if (!choice.ok) return false;
    if (!choice.match.empty()) {
        // The match code names the address; its record number may have moved
        // since the dialog read it.
        return moveToKey(fitted(UCase(choice.match), 10));  // false: deleted meanwhile
    }
    cursor_ = choice.record;
    Move();
    return true;
}

}  // namespace bau
