// ADR: the contact-person chain, and saving, inserting and deleting an
// address of the older store by its number.

#include "addresses/old_store.h"

#include "layouts/address_layout.h"
#include "addresses/engine_support.h"
#include "base/error_object.h"
#include "base/settings.h"
#include "base/strings.h"
#include "records/by_key.h"
#include "records/chain_packers.h"
#include "records/follow_chain.h"
#include "records/keyed_file.h"
#include "records/record_clearing.h"

namespace bau {

namespace {

using namespace oldstore;
namespace S = layout::ADRSatz;

constexpr int32_t kUngueltigeSatzNr = 99003;
constexpr int32_t kLetzterGeloescht = 99013;

// The entry fields of an "A" chunk (1-based positions in the entry).
constexpr Field kEntryNr{12, 2};
constexpr Field kEntryName{14, Ansprechperson::kNameWidth};
constexpr Field kEntryTel1{39, Ansprechperson::kTelWidth};
constexpr Field kEntryTel2{59, Ansprechperson::kTelWidth};
constexpr Field kEntryEmail{79, Ansprechperson::kEmailWidth};
constexpr Field kEntryExtra{115, Ansprechperson::kExtraWidth};

// A stored field trimmed and laid out again at its width.
std::string trimmedField(const Record& entry, Field f) { return fitted(Trim(entry.text(f)), std::size_t(f.width)); }

KeyPlace storePlace() { return *keyPlaceOf(kKind); }

}  // namespace

bool ADR::standOnKey(const std::string& key) {
    std::string stored;
    const ByKeyResult r = readByKey(ofa_, storePlace(), key, cur_, stored);
    if (r.outcome == ByKey::Gone) return false;
    DB_GetAnz(last_, ofa_);
    stored.resize(std::size_t(S::kLength), '\0');
    satz_.bytes() = std::move(stored);
    cur_ = r.position;
    // The flags as a move to the record sets them.
    eof_ = false;
    bof_ = cur_ <= S::kFirstDataRecord;
    loadRemark();
    loadPersons();
    return true;
}

void ADR::loadPersons() {
    PersonTable& table = personTable();
    table.count = 0;
    table.ownerObject = serial_;
    table.ownerKey = ownerKey();
    personBlocks_.assign(kPersonList, 0);
    personBlocks_[1] = satz_.int32(S::contactPersonsHead.pos);
    if (personBlocks_[1] < 2) return;
    std::vector<std::string> chunks(std::size_t(PersonTable::kCapacity) + 1);
    std::string unused;
    int16_t n = 0;
    (void)DB_Folgedaten(folgemodus::kLesen, unused, kChunk, "A", ownerKey(), off_, offCount_, chunks, personBlocks_,
                        n);
    // The list keeps room for a table that grows to its capacity.
    personBlocks_.resize(kPersonList, 0);
    for (int16_t i = 1; i <= n && i <= PersonTable::kCapacity; ++i) {
        Record entry(chunks[std::size_t(i)]);
        entry.bytes().resize(std::size_t(kEntryLength), '\0');
        Ansprechperson& p = table.entries[std::size_t(i)];
        p.Name = trimmedField(entry, kEntryName);
        p.Tel1 = trimmedField(entry, kEntryTel1);
        p.Tel2 = trimmedField(entry, kEntryTel2);
        p.Email = trimmedField(entry, kEntryEmail);
        p.extra = entry.text(kEntryExtra);
        table.count = i;
    }
}

void ADR::writePersons(const std::string& key) {
    const PersonTable& table = personTable();
    // The table holds the persons of whatever address some object moved to
    // last; only its owner may write it, or another address's persons would
    // land here. This address then keeps its stored persons.
    if (table.ownerObject != serial_ || table.ownerKey != key) return;
    std::vector<std::string> chunks(std::size_t(table.count) + 1);
    for (int16_t i = 1; i <= table.count; ++i) {
        const Ansprechperson& p = table.entries[std::size_t(i)];
        Record entry(std::size_t(kEntryLength), '\0');
        entry.setInt16(kEntryNr.pos, i);
        entry.setText(kEntryName, p.Name);
        entry.setText(kEntryTel1, p.Tel1);
        entry.setText(kEntryTel2, p.Tel2);
        entry.setText(kEntryEmail, p.Email);
        entry.setText(kEntryExtra, p.extra);
        chunks[std::size_t(i)] = entry.bytes();
    }
    std::string unused;
    int16_t n = table.count;
    const int32_t before = satz_.int32(S::contactPersonsHead.pos);
    const ChainResult r = DB_Folgedaten(folgemodus::kSchreiben, unused, kChunk, "A", key, off_, offCount_, chunks,
                                        personBlocks_, n);
    if (r == ChainResult::Complete || r == ChainResult::Damaged)
        satz_.setInt32(S::contactPersonsHead.pos, table.count == 0 ? 0 : personBlocks_[1]);
    else
        satz_.setInt32(S::contactPersonsHead.pos, before);
}

void ADR::writeRemark(const std::string& key) {
    if (remarkBlocks_.size() < kRemarkList) remarkBlocks_.resize(kRemarkList, 0);
    std::vector<int32_t> blocks = remarkBlocks_;
    std::string text = anm_;
    const ChainResult r =
        DB_FolgeText(folgemodus::kSchreiben, kChunk, "T", key, off_, offCount_, blocks, text, kTextFill);
    // A remark refused as too long, or a write given up, keeps the head the
    // record had: the stored remark stays readable.
    if (r != ChainResult::Complete && r != ChainResult::Damaged) return;
    remarkBlocks_ = std::move(blocks);
    satz_.setInt32(S::remarkHead.pos, text.empty() ? 0 : remarkBlocks_[1]);
}

void ADR::dropCurrent(const char* member) {
    cur_ = 0;
    report(kUngueltigeSatzNr, member);
    ADRSatzLeeren(satz_);
}

void ADR::DBPut() {
    if (!ready("DBPut")) return;
    if (cur_ > last_ || cur_ < S::kFirstDataRecord) {
        dropCurrent("DBPut");
        return;
    }
    const std::string key = ownerKey();
    // The address is looked for before its chains are written: one another
    // user deleted gets no chains and no record.
    std::string stored;
    const ByKeyResult found = readByKey(ofa_, storePlace(), key, cur_, stored);
    if (found.outcome == ByKey::Gone) {
        dropCurrent("DBPut");
        return;
    }
    cur_ = found.position;
    writeRemark(key);
    writePersons(key);
    const ByKeyResult written = writeByKey(ofa_, storePlace(), key, cur_, satz_.bytes());
    if (written.outcome == ByKey::Gone) {
        dropCurrent("DBPut");
        return;
    }
    cur_ = written.position;
}

void ADR::DBDelete() {
    if (!ready("DBDelete")) return;
    if (cur_ > last_ || cur_ < S::kFirstDataRecord) {
        dropCurrent("DBDelete");
        return;
    }
    const ByKeyResult r = deleteByKey(ofa_, storePlace(), ownerKey(), cur_);
    DB_GetAnz(last_, ofa_);
    if (r.outcome == ByKey::Gone) {
        // Another user deleted it already; nothing was removed here.
        dropCurrent("DBDelete");
        return;
    }
    cur_ = r.position;
    if (cur_ > last_) cur_ = last_;
    if (last_ < S::kFirstDataRecord) {
        cur_ = 0;
        eof_ = true;
        bof_ = true;
        report(kLetzterGeloescht, "DBDelete");
        ADRSatzLeeren(satz_);
        return;
    }
    Move("DBDelete");
}

void ADR::DBInsertKey(std::string& NewOFANr) {
    NewOFANr = UCase(NewOFANr);
    if (!ready("DBInsertKey")) return;
    std::string key = NewOFANr;
    int32_t position = 0;
    bool ok = false;
    DB_NewKey(ofaPath(), key, kKind, ofa_, last_, position, ok);
    cur_ = position;
    Move("DBInsertKey");
    // Another user may have shifted the address between the insert and the
    // read: the cursor must stand on the number, or a following DBPut would
    // write over a neighbour.
    const std::string stored = fitted(NewOFANr, std::size_t(S::Nr.width));
    if (!Trim(stored).empty() && satz_.text(S::Nr) != stored) (void)standOnKey(stored);
}

}  // namespace bau
