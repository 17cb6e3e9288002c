// An import while another process inserts and deletes addresses of the
// same master.

#include "tests/exchange/address_xml_fixture.h"
#include "tests/helpers/peer_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace bau::test {
namespace {

class AddressXmlShared : public AddressXmlTest {};

// Every imported address lands on its own code with its own chains, and
// the addresses the file does not hold keep their records.
TEST_F(AddressXmlShared, ImportBesideAnotherUsersInsertsAndDeletes) {
    std::vector<std::string> kept;
    {
        auto e = engine();
        for (int i = 0; i < 40; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "M%04d", i * 2);
            std::string c = code;
            int32_t nr = e->NewADR(c);
            e->GetADR(nr);
            e->setNam1("alt");
            e->PutADR();
            if (i % 2) kept.push_back(code);
        }
        e->CloseADR();
    }
    std::map<std::string, std::string> before;
    for (const std::string& c : codes()) before[c] = "";
    {
        const std::string m = master();
        for (std::size_t at = 2 * 896; at + 896 <= m.size(); at += 896) before[m.substr(at, 10)] = m.substr(at, 896);
    }
    // The file: the even "M" codes again (updates) and new codes between
    // them, each with a remark and a person naming its code.
    std::string file;
    std::vector<std::string> imported;
    for (int i = 0; i < 80; ++i) {
        if (i % 4 == 2) continue;  // the "M" codes with i % 4 == 2 stay as they are
        char code[16];
        std::snprintf(code, sizeof code, "M%04d", i);
        imported.push_back(code);
        file += "<Adresse><Adressdaten><MATCH>" + std::string(code) + "</MATCH><Nam1>" + code +
                "</Nam1></Adressdaten><Anmerkungen><Text>R" + code +
                "</Text></Anmerkungen><Ansprechpersonen><Ansprechperson><AnPe_Nam1>P" + code +
                "</AnPe_Nam1></Ansprechperson></Ansprechpersonen></Adresse>";
    }
    const std::string path = exchangeFile(file);

    PeerProcess peer("address_xml_peer");
    ASSERT_EQ(peer.ask("churn 1500 " + adr_.folder()), "started");
    auto e = engine();
    import(*e, path);
    EXPECT_EQ(peer.ask("done", std::chrono::seconds(30)), "done 0");

    e->GetIndexADR();
    std::set<std::string> expected;
    for (const auto& [c, bytes] : before) expected.insert(c);
    for (const std::string& c : imported) expected.insert(std::string(c) + "     ");
    const std::vector<std::string> now = codes();
    EXPECT_EQ(std::set<std::string>(now.begin(), now.end()), expected);
    for (const std::string& c : imported) {
        SCOPED_TRACE(c);
        load(*e, c);
        EXPECT_EQ(e->Nam1(), c);
        EXPECT_EQ(e->AnmTxt(), "R" + c);
        int16_t n = 0;
        e->GetAnspPers(n);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(e->apNam1(1), "P" + c);
    }
    const std::string m = master();
    for (std::size_t at = 2 * 896; at + 896 <= m.size(); at += 896) {
        const std::string code = m.substr(at, 10);
        if (std::find(imported.begin(), imported.end(), RTrim(code)) != imported.end()) continue;
        EXPECT_EQ(m.substr(at, 896), before[code]) << code;
    }
}

}  // namespace
}  // namespace bau::test
