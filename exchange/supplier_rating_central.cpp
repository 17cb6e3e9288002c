// The central rating file "STAMM___.ADB": open, close and delete.

#include "exchange/supplier_rating.h"

#include "base/error_object.h"
#include "base/settings.h"
#include "layouts/rating_layout.h"
#include "records/by_key.h"
#include "records/keyed_file.h"

namespace bau {

namespace {

constexpr int16_t kKind = 52;
constexpr Long kNichtGezeigt = 99003;
constexpr const char* kDel = "ADRV3Cls:LiefBeurtAdrDel";

}  // namespace

std::string SupplierRatings::adbPath() const { return einstellungen().glAdrPf + "STAMM___.ADB"; }

void SupplierRatings::OpenLiefBeuAdr() {
    std::string path = adbPath();
    DB_Open(path, access::kRecordsShared, adb_, adbAnz_, adbWasOpen_);
}

void SupplierRatings::CloseLiefBeuAdr() {
    DB_Close(adb_, adbWasOpen_);
    adb_ = Kanal{};
    adbWasOpen_ = false;
}

void SupplierRatings::LiefBeurtAdrDel(int32_t& SaNr) {
    // The count as the file holds it now: another user may have inserted or
    // deleted since the open.
    int32_t anz = 0;
    DB_GetAnz(anz, adb_);
    adbAnz_ = anz;
    if (SaNr < layout::LiefBeurtSatz::kFirstDataRecord || SaNr > anz) {
        FehlerMelden(kNichtGezeigt, kDel, "Die Beurteilung " + std::to_string(SaNr) + " gibt es nicht.");
        return;
    }
    auto shown = listed_.find(SaNr);
    if (shown == listed_.end()) {
        FehlerMelden(kNichtGezeigt, kDel,
                     "Die Beurteilung " + std::to_string(SaNr) + " wurde in der letzten Liste nicht gezeigt.");
        return;
    }
    const std::string key = shown->second;
    const KeyPlace place = *keyPlaceOf(kKind);
    const ByKeyResult done = waitingForFile([&] { return deleteByKey(adb_, place, key, SaNr); });
    if (done.outcome == ByKey::Gone) {
        FehlerMelden(kNichtGezeigt, kDel, "Die Beurteilung wurde inzwischen gelöscht.");
        return;
    }
    // The other numbers of the list still name their ratings by key.
    listed_.erase(shown);
    SaNr = done.position;
    DB_GetAnz(adbAnz_, adb_);
}

}  // namespace bau
