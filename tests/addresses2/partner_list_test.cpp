// The partner list of the address engine: reading "Zq4_Partner.xml", the
// partner of an address and the maintenance of its branches with the
// protocol line on the print preview.

#include "tests/addresses/address_fixture.h"

#include "base/strings.h"
#include "platform/printer/paginor.h"

#include <fstream>

namespace bau::test {
namespace {

// Writes small partner files and address stores and checks what the address engine makes of them.
// The XML becomes rows of number, company and name, and a partner claims a branch that begins with
// its number. That rule finds the partner of an address and also picks the branches
// WartePartner_Branchen removes, unless the partner has a contact after a given date. The helpers
// store an address with branches and contacts and read the branches back with their positions,
// while the call log of Paginor_4 shows the protocol line.
class PartnerList : public AddressTest {
protected:
    void writePartners(const std::string& body) {
        std::ofstream out(adr_.path() / "Zq4_Partner.xml", std::ios::binary);
        out << body;
    }
    static std::string partner(const std::string& nr, const std::string& company, const std::string& name = "") {
        return "<Partner><Nr>" + nr + "</Nr><Company>" + company + "</Company><Name>" + name + "</Name></Partner>";
    }
    std::vector<PartnerRow> rows() {
        auto e = engine();
        // The rows are copied because the list belongs to the engine, which ends with this
        // function. A missing list and an empty one both give no rows here, so a test that must
        // tell them apart asks partnerList itself.
        return e->partnerList() ? *e->partnerList() : std::vector<PartnerRow>{};
    }
    // An address with the branches and contacts (partner name, date).
    std::unique_ptr<ADRV3Cls> address(const std::vector<std::string>& branches,
                                      const std::vector<std::pair<std::string, std::string>>& contacts) {
        addresses({"BAU"});
        auto e = engine();
        int32_t nr = 3;
        e->GetADR(nr);
        e->setNam1("Bau GmbH");
        ADRV3Cls::BranchRows unused(61);
        int16_t n = 0;
        e->GetAdrBra(unused, n);
        // Branches count from 1 to 60 and entry 0 stays unused. An empty text leaves a gap at its
        // position; more than 60 branches would write past the end of the list.
        std::vector<std::string> list(61);
        for (std::size_t i = 0; i < branches.size(); ++i) list[i + 1] = branches[i];
        e->PutAdrBra(list);
        e->GetKont(n);
        for (std::size_t i = 0; i < contacts.size(); ++i) {
            e->setkoWer(int32_t(i + 1), contacts[i].first);
            e->setkoDat(int32_t(i + 1), contacts[i].second);
        }
        // Contacts and address are stored and the address is then read again, so the caller gets
        // an engine standing on the stored state.
        e->PutKont();
        e->PutADR();
        e->GetADR(nr);
        return e;
    }
    static std::vector<std::string> branchesOf(ADRV3Cls& e) {
        ADRV3Cls::BranchRows rows(61);
        int16_t n = 0;
        e.GetAdrBra(rows, n);
        std::vector<std::string> out;
        // The position goes into the text, so that "3:12345" shows a gap which a plain list would
        // hide.
        for (std::size_t i = 1; i <= 60; ++i)
            if (!Trim(rows[i][0]).empty()) out.push_back(std::to_string(i) + ":" + Trim(rows[i][0]));
        return out;
    }
    static Variant dates(const std::string& company, const std::string& date) {
        // One row with both bounds starting at 1: the company, and the last day on which a contact
        // does not yet protect its branches.
        Variant t = Variant::array(1, 1, 1, 2);
        t.at(1, 1) = Variant(company);
        t.at(1, 2) = Variant(date);
        return t;
    }
};

TEST_F(PartnerList, RowsComeFromTheChildrenOfTheDocumentElement) {
    writePartners("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<Liste><!-- Partner -->" +
                  partner("12", "Alpha", "Alpha GmbH") + "<Partner><Name>erst</Name><Nr>7</Nr><Name>später</Name>"
                  "<Sonst>x</Sonst></Partner></Liste>");
    // The XML comment is also a child of the document element and gives the empty first row. In
    // the last partner the order of the elements does not matter, the later Name replaces the
    // earlier one, the missing Company stays empty and the unknown element is ignored.
    EXPECT_EQ(rows(), (std::vector<PartnerRow>{{"", "", ""}, {"12", "Alpha", "Alpha GmbH"}, {"7", "", "später"}}));

    auto e = engine();
    Variant all;
    e->GetAllPartners(all);
    // Row 0 exists but stays empty, so the upper bound equals the number of rows, and Alpha, the
    // second row, is found at (2, 2).
    EXPECT_EQ(all.lbound(1), 0);
    EXPECT_EQ(all.ubound(1), 3);
    EXPECT_EQ(all.ubound(2), 3);
    EXPECT_TRUE(all.at(0, 1).isEmpty());
    EXPECT_EQ(all.at(2, 2).toString(), "Alpha");
    EXPECT_EQ(all.at(3, 3).toString(), "später");
}

TEST_F(PartnerList, FilesFromElsewhereAreReadWithinBounds) {
    struct Case {
        const char* what;
        std::string body;
        bool list;
        std::size_t rows;
    };
    std::string many = "<L>";
    for (int i = 0; i < 60; ++i) many += partner(std::to_string(i + 10), "P" + std::to_string(i));
    many += "</L>";
    const Case cases[] = {
        {"no file", "", false, 0},
        {"not well-formed", "<L><Partner>", false, 0},
        {"a document type declaration", "<!DOCTYPE L [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><L>" +
                                            partner("1", "&x;") + "</L>", false, 0},
        {"an empty document element", "<L/>", true, 0},
        {"more than fifty rows", many, true, 50},
        {"a file beyond the bound", "<L>" + std::string(std::size_t(kMaxPartnerFileBytes), ' ') + "</L>", false, 0},
    };
    for (const Case& c : cases) {
        // Each case starts without a file, and an empty body means that none is written.
        std::filesystem::remove(adr_.path() / "Zq4_Partner.xml");
        if (!c.body.empty()) writePartners(c.body);
        auto e = engine();
        // A file that breaks a rule gives no list at all, not a shortened one; the last case
        // exceeds the bound by the 7 bytes of its two tags. Too many rows are cut instead: 60
        // partners give 50. GetAllPartners returns an array even without a list, then with the
        // upper bound 0.
        EXPECT_EQ(e->partnerList().has_value(), c.list) << c.what;
        if (e->partnerList()) {
            EXPECT_EQ(e->partnerList()->size(), c.rows) << c.what;
        }
        Variant all;
        e->GetAllPartners(all);
        EXPECT_EQ(all.ubound(1), Long(c.rows)) << c.what;
    }
    // A text longer than the bound is cut to it.
    writePartners("<L>" + partner("1", std::string(1000, 'C')) + "</L>");
    // The cut shows only as long as kMaxPartnerText is below the 1000 characters written.
    EXPECT_EQ(rows().at(0).Company, std::string(kMaxPartnerText, 'C'));
}

TEST_F(PartnerList, TheFirstBranchAndThenTheFirstPartnerDecide) {
    writePartners("<L>" + partner("", "Leer") + partner("12", "Zwoelf") + partner("123", "Drei") + partner("9", "Neun") +
                  "</L>");
    struct Case {
        std::vector<std::string> branches;
        const char* partner;
    } cases[] = {
        {{}, ""},
        {{"", "", "12345"}, "Zwoelf"},
        {{"9", "12"}, "Neun"},
        {{"55"}, ""},  // the empty number claims nothing
    };
    // Branches are tried in their order, and for each one the partners in file order. "12345"
    // begins with both 12 and 123, and Zwoelf wins by standing first, not Drei by its longer
    // number. With "9" and "12" the first branch decides for Neun, although Zwoelf comes earlier
    // in the file.
    for (const Case& c : cases) {
        std::filesystem::remove(adr_.path() / "STAMM___.ADR");
        std::filesystem::remove(adr_.path() / "STAMM___.ADF");
        auto e = address(c.branches, {});
        EXPECT_EQ(e->GetPartnerFromMatch(), c.partner);
        e->CloseADR();
    }
}

TEST_F(PartnerList, MaintenanceRemovesThePartnersBranchesWithAProtocolLine) {
    writePartners("<L>" + partner("12", "Zwoelf") + "</L>");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> contacts;
        bool removed;
    } cases[] = {
        {"no contact", {}, true},
        {"contacts on or before the cut-off", {{"Zwoelf Berater", "01.03.2024"}, {"Andere", "01.06.2024"}}, true},
        {"a contact a day after", {{"Zwoelf", "02.03.2024"}}, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(adr_.path() / "STAMM___.ADR");
        std::filesystem::remove(adr_.path() / "STAMM___.ADF");
        // Number 12 claims 12345 and 120 by their beginnings; 9 and 777 belong to nobody in the
        // list.
        auto e = address({"9", "", "12345", "777", "120"}, c.contacts);
        Paginor_4 pp;
        pp.StartDocument(3, 1, "Protokoll", "H", 0);
        // A contact on the cut-off day itself does not protect the branches, one on the next day
        // does. The June contact of Andere is later still but does not count for Zwoelf.
        e->WartePartner_Branchen(dates("Zwoelf", "01.03.2024"), pp);
        // A second engine reads the address, so the checks see what the maintenance stored and not
        // just what the first one holds.
        auto other = engine();
        int32_t nr = 3;
        other->GetADR(nr);
        if (c.removed) {
            // Removal also closes the gaps: 777 moves from position 4 to 2. Where nothing is
            // removed, the gap at 2 stays.
            EXPECT_EQ(branchesOf(*other), (std::vector<std::string>{"1:9", "2:777"})) << c.what;
            // One line carries three texts: the number in 10 characters, the name in 40 (8 letters
            // and 32 blanks) and the note.
            EXPECT_EQ(pp.log().calls("PrintText"),
                      (std::vector<std::string>{"PrintText(0, \"BAU       \", 1, False, -1, 0, \"\")",
                                                "PrintText(300, \"Bau GmbH" + std::string(32, ' ') +
                                                    "\", 1, False, -1, 0, \"\")",
                                                "PrintText(1000, \"Zwoelf entfernt!\", 1, False, -1, 0, \"\")"}))
                << c.what;
            EXPECT_EQ(pp.log().calls("LineFeed").size(), 1u) << c.what;
        } else {
            EXPECT_EQ(branchesOf(*other), (std::vector<std::string>{"1:9", "3:12345", "4:777", "5:120"})) << c.what;
            EXPECT_TRUE(pp.log().calls("PrintText").empty()) << c.what;
        }
        other->CloseADR();
        e->CloseADR();
    }
}

TEST_F(PartnerList, APartnerWhoseFirstRowHasNoNumberStripsNothing) {
    // The company's first row carries no number: removing by it would take
    // every branch of the address.
    writePartners("<L>" + partner("", "Zwoelf") + partner("12", "Zwoelf") + "</L>");
    auto e = address({"9", "12345"}, {});
    Paginor_4 pp;
    pp.StartDocument(3, 1, "Protokoll", "H", 0);
    e->WartePartner_Branchen(dates("Zwoelf", "01.03.2024"), pp);
    // The second row, with number 12, does not step in for the first one, so 12345 stays although
    // it begins with 12.
    EXPECT_EQ(branchesOf(*e), (std::vector<std::string>{"1:9", "2:12345"}));
    EXPECT_TRUE(pp.log().calls("PrintText").empty());
}

}  // namespace
}  // namespace bau::test
