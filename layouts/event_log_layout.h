#pragma once
// The records of the event log ".INT": 256 bytes each, numbered from 1.
// Record 1 is the ring header; records 2 to N hold one `EreignisSatz` each.
// Numbers are little-endian; the six text fields are blank-padded and then
// enciphered in place (same length); the reserved bytes stay zero.

#include "core/layout.h"

namespace bau::layout {

namespace EventLogHeader {
inline constexpr int kLength = 256;
inline constexpr Field Res1{1, 4};
inline constexpr Field lastRecord{5, 4};  // Long: the record written last
inline constexpr Field Res9{9, 248};

inline constexpr LayoutField kFields[] = {{Res1, kFiller}, {lastRecord, kNumber}, {Res9, kFiller}};
static_assert(tilesRecord(kFields, kLength));
}  // namespace EventLogHeader

namespace EreignisSatz {
inline constexpr int kLength = 256;
inline constexpr int kFirstRecord = 2;

inline constexpr Field eventNumber{1, 4};   // Long, given by the caller
inline constexpr Field date{5, 4};          // Long day number
inline constexpr Field time{9, 4};          // Long seconds since midnight
inline constexpr Field tickCount{13, 4};    // Long milliseconds since start
inline constexpr Field flags{17, 4};        // Long: kInstancesCounted, kAdministrator
inline constexpr Field platform{21, 4};     // Long Windows platform id
inline constexpr Field major{25, 4};        // Long Windows major version
inline constexpr Field minor{29, 4};        // Long Windows minor version
inline constexpr Field build{33, 4};        // Long Windows build number
inline constexpr Field checkValue{37, 4};   // Long, of the plain record with this field 0
inline constexpr Field origin{41, 60};      // enciphered
inline constexpr Field detail{101, 50};     // enciphered
inline constexpr Field installation{151, 10};  // enciphered `glInstallationsKennung`
inline constexpr Field version{161, 14};    // enciphered "V 4.05.012"
inline constexpr Field user{175, 30};       // enciphered
inline constexpr Field computer{205, 16};   // enciphered
inline constexpr Field instances{221, 2};   // Integer: running server processes
inline constexpr Field Res223{223, 2};      // Integer 0
inline constexpr Field Res225{225, 32};

inline constexpr Field kEnciphered[] = {origin, detail, installation, version, user, computer};

inline constexpr int32_t kInstancesCounted = 1;
inline constexpr int32_t kAdministrator = 2;

inline constexpr LayoutField kFields[] = {
    {eventNumber, kNumber}, {date, kNumber},      {time, kNumber},         {tickCount, kNumber},
    {flags, kNumber},       {platform, kNumber},  {major, kNumber},        {minor, kNumber},
    {build, kNumber},       {checkValue, kNumber}, {origin, kText},        {detail, kText},
    {installation, kText},  {version, kText},     {user, kText},           {computer, kText},
    {instances, kNumber},   {Res223, kNumber},    {Res225, kFiller},
};
static_assert(tilesRecord(kFields, kLength));
}  // namespace EreignisSatz

}  // namespace bau::layout
