#pragma once
// A data file of the record layer (".PRR", records of 64 bytes) with its
// header, for the tests of saves over a file that a channel or another
// user holds.

#include "core/record.h"
#include "records/file_header.h"

#include <cstdint>
#include <string>

namespace bau::test::prr {

constexpr int kRecord = 64;  // the record length of a ".PRR" file

// A ".PRR" file of `records` records: its header and the others filled
// with `fill`.
inline std::string recordFile(int32_t records, char fill) {
    Record kopf = neuerDateiKopf(*dateiTypVon(".PRR"));
    kopf.setInt32(layout::DateiKopf::LetzterSatz.pos, records);
    return kopf.bytes() + std::string(std::size_t(records - 1) * kRecord, fill);
}

}  // namespace bau::test::prr
