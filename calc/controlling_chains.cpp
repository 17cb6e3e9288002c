// Reading and changing the controlling chains of ".PK7" under one lock.

#include "calc/controlling_chains.h"

#include "base/variant.h"
#include "layouts/controlling_layout.h"
#include "platform/fs/file_system.h"
#include "project/project_state.h"
#include "records/field_access.h"

#include <chrono>
#include <limits>

namespace bau::controlling {

namespace {

namespace E = layout::COEintrag;

constexpr int32_t kKopfSatz = 4;
constexpr int kKopfSatzLaenge = 384;
// The lock lies far beyond any record of ".PLV": a lock on the heads
// themselves would refuse every reader of record 4 (the project's open,
// another cursor's load) while a chain is written.
constexpr int64_t kSperreAb = (int64_t{1} << 61) + (kHauptgruppen.kopf - 1);
constexpr int64_t kSperreLaenge = 16;
// Another user's change of a chain of 10,000 entries takes well under this.
constexpr std::chrono::milliseconds kSperreWarten{10000};
// A chain counts its entries in an Integer.
constexpr std::size_t kKettenPlaetze = std::size_t(std::numeric_limits<int16_t>::max());

std::string pk7Pfad() { return AktPrjPfad() + ".PK7"; }

}  // namespace

bool Kette::anfuegen(std::string eintrag) {
    if (std::size_t(n) >= kKettenPlaetze) return false;
    ++n;
    if (daten.size() <= std::size_t(n)) daten.resize(std::size_t(n) + 1);
    if (bloecke.size() <= std::size_t(n) + 1) bloecke.resize(std::size_t(n) + 2, 0);
    daten[std::size_t(n)] = std::move(eintrag);
    bloecke[std::size_t(n)] = 0;
    return true;
}

Status ketteLesen(const Kanal& plv, Kanal& pk7, int32_t& pk7Anz, KettenArt art, Kette& kette) {
    std::string satz;
    if (Status s = readRecord(plv, kKopfSatz, satz, kKopfSatzLaenge); !s.ok()) return s;
    kette = Kette{};
    kette.daten.resize(kKettenPlaetze + 1);
    kette.bloecke.assign(kKettenPlaetze + 2, 0);
    kette.bloecke[1] = Record(satz).int32(art.kopf);
    std::string pfad = pk7Pfad();
    kette.gelesen = DB_Folgedaten(folgemodus::kLesen, pfad, E::kLength, std::string(1, art.art), "", pk7, pk7Anz,
                                  kette.daten, kette.bloecke, kette.n);
    for (int i = 1; i <= kette.n; ++i) kette.daten[std::size_t(i)].resize(std::size_t(E::kLength), '\0');
    return Status::Ok();
}

KettenSperre::KettenSperre(const Kanal& plv) : plv_(plv) {
    File* datei = channelFile(plv);
    if (datei == nullptr) {
        status_ = Status::Error(err::kBadFileNumber, errorText(err::kBadFileNumber));
        return;
    }
    status_ = datei->lock(kSperreAb, kSperreLaenge, LockKind::exclusive, kSperreWarten);
}

KettenSperre::~KettenSperre() {
    if (!status_.ok()) return;
    if (File* datei = channelFile(plv_)) (void)datei->unlock(kSperreAb, kSperreLaenge);
}

Aenderung ketteAendern(const Kanal& plv, Kanal& pk7, int32_t& pk7Anz, KettenArt art,
                       const std::function<bool(Kette&)>& aendern, Status& status) {
    KettenSperre sperre(plv);
    status = sperre.status();
    if (!status.ok()) return Aenderung::Fehlgeschlagen;
    Kette kette;
    status = ketteLesen(plv, pk7, pk7Anz, art, kette);
    if (!status.ok()) return Aenderung::Fehlgeschlagen;
    if (kette.gelesen != ChainResult::Complete) return Aenderung::Beschaedigt;
    if (!aendern(kette)) return Aenderung::Unveraendert;
    std::string pfad = pk7Pfad();
    if (DB_Folgedaten(folgemodus::kSchreiben, pfad, E::kLength, std::string(1, art.art), "", pk7, pk7Anz, kette.daten,
                      kette.bloecke, kette.n) != ChainResult::Complete) {
        // The header keeps the old head, whose chain is whole.
        status = Status::Error(err::kDeviceIo, errorText(err::kDeviceIo));
        return Aenderung::Fehlgeschlagen;
    }
    if (!DB_WriteByte(plv, kKopfSatz, int16_t(kKopfSatzLaenge), art.kopf, 4, Variant(int32_t(kette.bloecke[1])))) {
        status = Status::Error(err::kDeviceIo, errorText(err::kDeviceIo));
        return Aenderung::Fehlgeschlagen;
    }
    return Aenderung::Geschrieben;
}

}  // namespace bau::controlling
