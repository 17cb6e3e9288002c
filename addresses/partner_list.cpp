// The partner list of the address engine: loading "Zq4_Partner.xml", the
// partner of the current address and the maintenance of partner branches.

#include "addresses/adr_engine.h"

#include "layouts/address_chain_layout.h"
#include "layouts/address_layout.h"
#include "base/date_text.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/xml_document.h"
#include "platform/printer/paginor.h"
#include "platform/utility/files.h"

namespace bau {

namespace {

namespace K = layout::KontaktSatz;
// Branch tables get one element more than this, 61, so that rows 1 to 60 go by their number; the
// loops here leave row 0 alone.
constexpr int32_t kBranchRows = 60;

// A field of the file, cut to the bound of the list's texts.
std::string boundedText(const XmlNode& node) { return node.text().substr(0, kMaxPartnerText); }

// XML allows a document type declaration only beside the root element, not inside it, so walking
// the top-level nodes is enough.
bool hasDocumentType(XmlDocument& doc) {
    for (pugi::xml_node n = doc.dom().first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype) return true;
    return false;
}

}  // namespace

// The first test that fails gives nullopt, while a well-formed file whose root has no children
// gives an empty list. `GetPartnerFromMatch` treats both as no partner.
std::optional<std::vector<PartnerRow>> loadPartnerList(const std::string& path) {
    if (!util::Exist(path)) return std::nullopt;
    // A file far beyond fifty short rows is no partner list.
    const int64_t size = util::FileSize(path);
    // Tested before the load, so an oversized file is not parsed. A negative size is refused too;
    // exactly 1048576 bytes still pass.
    if (size < 0 || size > kMaxPartnerFileBytes) return std::nullopt;
    XmlDocument doc;
    if (!doc.Load(path) || hasDocumentType(doc)) return std::nullopt;
    const XmlNode root = doc.documentElement();
    if (root.isNothing()) return std::nullopt;
    std::vector<PartnerRow> rows;
    for (const XmlNode& child : root.childNodes()) {
        // Empty rows count towards the limit: with one comment ahead of 50 partner elements, the
        // last partner is dropped.
        if (rows.size() == kMaxPartners) break;
        PartnerRow row;
        // A node that is no element (a comment) still takes a row, empty.
        if (child.nodeType() == kXmlElement) {
            for (const XmlNode& field : child.childNodes()) {
                if (field.nodeType() != kXmlElement) continue;
                const std::string name = field.nodeName();
                if (name == "Nr") row.Nr = boundedText(field);
                else if (name == "Company") row.Company = boundedText(field);
                else if (name == "Name") row.Name = boundedText(field);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Folder and file name are joined as they are, so `glAdrPf` has to end with its separator. A
// failed load replaces an earlier list with nothing.
void ADRV3Cls::PartnerListeLaden() { partners_ = loadPartnerList(einstellungen().glAdrPf + kPartnerFileName); }

void ADRV3Cls::GetAllPartners(Variant& Partners) const {
    const std::size_t n = partners_ ? partners_->size() : 0;
    // Row 0 exists but stays unfilled, so partner i stands in row i; without a list there is row 0
    // alone.
    Partners = Variant::array(0, Long(n), 1, 3);
    for (std::size_t i = 1; i <= n; ++i) {
        const PartnerRow& p = (*partners_)[i - 1];
        Partners.at(Long(i), 1) = Variant(p.Nr);
        Partners.at(Long(i), 2) = Variant(p.Company);
        Partners.at(Long(i), 3) = Variant(p.Name);
    }
}

// The order of the branches decides first, then the order of the list; the length of a prefix
// plays no part. For branch "4711" and partners "47" and "4711" in that order, the company of "47"
// is returned.
std::string ADRV3Cls::GetPartnerFromMatch() {
    if (!partners_ || partners_->empty()) return {};
    BranchRows rows(std::size_t(kBranchRows) + 1);
    int16_t count = 0;
    GetAdrBra(rows, count);
    for (std::size_t j = 1; j < rows.size(); ++j) {
        const std::string number = RTrim(rows[j][0]);
        if (number.empty()) continue;
        for (const PartnerRow& p : *partners_) {
            // An empty number would claim every branch for its partner.
            if (p.Nr.empty()) continue;
            if (number.starts_with(p.Nr)) return p.Company;
        }
    }
    return {};
}

// 0 means a table of the wrong shape as well as a company without a row. As a cut-off it makes a
// contact with any positive date count as later.
int32_t ADRV3Cls::PartnerDatumSuchen(const Variant& Partner_Datum, const std::string& company) {
    if (!Partner_Datum.isArray() || Partner_Datum.dimensions() != 2) return 0;
    if (Partner_Datum.lbound(2) > 1 || Partner_Datum.ubound(2) < 2) return 0;
    for (Long k = std::max<Long>(1, Partner_Datum.lbound(1)); k <= Partner_Datum.ubound(1); ++k) {
        const Variant& name = Partner_Datum.at(k, 1);
        if (name.isNull() || name.isEmpty() || name.toString() != company) continue;
        return Dat_TextZuNum(Partner_Datum.at(k, 2));
    }
    return 0;
}

std::string ADRV3Cls::PartnerNrSuchen(const std::string& company) const {
    if (!partners_) return {};
    for (const PartnerRow& p : *partners_)
        if (p.Company == company) return p.Nr;
    return {};
}

// Handles one partner per call, the first that `GetPartnerFromMatch` finds. Each reason to keep
// the branches is tested before the first print, so an address left unchanged puts no line on the
// paper.
void ADRV3Cls::WartePartner_Branchen(const Variant& Partner_Datum, Paginor_4& PP) {
    const std::string partner = GetPartnerFromMatch();
    if (partner.empty()) return;
    // The first row of that company decides the number; an empty one would
    // strip every branch of the address, so nothing is removed then.
    const std::string number = PartnerNrSuchen(partner);
    if (number.empty()) return;
    int16_t contacts = 0;
    GetKont(contacts);
    const int32_t cutOff = PartnerDatumSuchen(Partner_Datum, partner);
    for (int32_t i = 1; i <= contacts; ++i) {
        if (!contact(i).text(K::koWer).starts_with(partner)) continue;
        // Only a later date keeps the branches: with a cut-off of 100, a contact at 100 lets the
        // loop go on and one at 101 ends the method.
        if (contact(i).int32(K::koDat.pos) > cutOff) return;
    }
    PP.PrintText(0, text(layout::ADRV3Satz::Nr), 1, false);
    PP.PrintText(300, text(layout::ADRV3Satz::Nam1), 1, false);
    PP.PrintText(1000, partner + " entfernt!", 1, false);
    PP.LineFeed(1.0);

    BranchRows rows(std::size_t(kBranchRows) + 1);
    int16_t count = 0;
    GetAdrBra(rows, count);
    // Remaining branches close up from row 1, and the full size hands the freed rows over as empty
    // strings. With number "47", the rows "4711", "5200", "4800" become "5200", "4800" and blanks.
    std::vector<std::string> kept(std::size_t(kBranchRows) + 1);
    std::size_t next = 1;
    for (std::size_t j = 1; j < rows.size(); ++j) {
        const std::string branch = RTrim(rows[j][0]);
        if (branch.empty() || rows[j][0].starts_with(number)) continue;
        kept[next++] = rows[j][0];
    }
    PutAdrBra(kept);
    PutADR();
}

}  // namespace bau
