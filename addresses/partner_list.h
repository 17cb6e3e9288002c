#pragma once
// The partner list: partner firms known by a branch-number prefix, read
// from "Zq4_Partner.xml" in the address folder when an address engine is
// created (the engine's members are in partner_list.cpp).
//
// The file comes from elsewhere, so it is read defensively: a file above
// `kMaxPartnerFileBytes`, one that is not well-formed or that carries a
// document type declaration gives no list; each field keeps at most
// `kMaxPartnerText` characters; rows beyond `kMaxPartners` are dropped.
// Nothing outside the file is ever read (base/xml_document.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bau {

inline constexpr std::size_t kMaxPartners = 50;
inline constexpr std::size_t kMaxPartnerText = 255;
inline constexpr int64_t kMaxPartnerFileBytes = int64_t{1} << 20;
inline constexpr const char* kPartnerFileName = "Zq4_Partner.xml";

struct PartnerRow {
    std::string Nr;       // the branch-number prefix of the partner
    std::string Company;  // the partner's name in contacts and date tables
    std::string Name;
    bool operator==(const PartnerRow&) const = default;
};

// The rows of the file, or nothing when there is no usable file.
std::optional<std::vector<PartnerRow>> loadPartnerList(const std::string& path);

}  // namespace bau
