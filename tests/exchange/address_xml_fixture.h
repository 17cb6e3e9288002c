/*
 * Sets up folders, files and helpers for tests that send addresses through XML_Export and
 * XML_Import. SetUp writes the template and the country table, exchangeFile() wraps address
 * elements into a numbered input file, and fixtureAddress() builds a full address through the
 * engine. After import() a test calls load() to bring an address into the engine before it reads
 * fields. The log of a Paginor_4 is read back as text through logOf() and printed().
 */
#pragma once
// An address folder with the exchange template and a country table, and a
// fixture address with every part the exchange carries.

#include "addresses/adr_engine.h"
#include "exchange/address_xml.h"
#include "layouts/address_chain_layout.h"
#include "layouts/address_layout.h"
#include "platform/printer/print_output.h"
#include "tests/addresses/address_fixture.h"

#include "base/strings.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <memory>
#include <string>

namespace bau::test {

class AddressXmlTest : public AddressTest {
protected:
    void SetUp() override {
        AddressTest::SetUp();
        // The file name is spelled in UTF-8, the contents hold the single byte D6 for the umlaut.
        // A hex escape takes in all hex digits that follow it, so a text going on with a letter
        // from a to f would need splitting.
        writeFile(exe_.path() / "ADR_L\xC3\xA4ndercodes.csv",
                  "Land;Austria;Deutschland\r\nAT;\xD6sterreich;\xD6sterreich\r\nDE;Deutschland;Deutschland\r\n");
        template_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Adressen Version=\"4.00\"/>\n");
        einstellungen().glExpPf = out_.folder();
        einstellungen().glDrPrj = -1;
        // Tests install factories that capture a local vector by reference; starting from none
        // keeps such a factory from being called after its vector is gone.
        setPaginorFactory(nullptr);
    }

    static void writeFile(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A file that is missing or cannot be opened reads as an empty string.
    static std::string readFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void template_(const std::string& bytes) const { writeFile(adr_.path() / "Tevo_Orbitex_V4_Adressen.xml", bytes); }

    // An exchange file of the addresses' XML under a root of the version.
    std::string exchangeFile(const std::string& addresses, const std::string& rootAttributes = "Version=\"4.00\"") {
        // The counter gives each call its own file. The addresses go in as they are, so they must
        // be well-formed XML in the declared encoding.
        const std::string path = out_.folder() + "in" + std::to_string(++files_) + ".xml";
        writeFile(path, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<Adressen " + rootAttributes + ">" +
                            addresses + "</Adressen>");
        return path;
    }

    // "MAYER": every field and chain the exchange carries, and some it
    // does not (print flag, assignments, lock mark, UID tail, mail ids).
    void fixtureAddress(ADRV3Cls& e, const std::string& code = "MAYER") {
        std::string c = code;
        int32_t nr = e.NewADR(c);
        // A failed ASSERT leaves this function but not the test that called it.
        ASSERT_GT(nr, 0);
        e.GetADR(nr);
        e.setKdNr("K-17");
        e.setAnr("Firma");
        e.setUIDNr("ATU12345678");
        // The ampersand, the angle brackets and the leading blanks of the next field show whether
        // the exchange escapes and keeps them.
        e.setNam1("Mayer & Söhne");
        e.setNam2("  Bau <GmbH>");
        e.setStr("Hauptstraße 1");
        e.setPLZ("1010");
        e.setOrt("Wien");
        e.setLndKen("AT");
        e.setTel1("01/234");
        e.setEmail("office@mayer.at");
        e.setHerold("H1");
        e.setBon(-3);
        e.setFGr(123456);
        e.setQKen(2);
        e.sets1t(14);
        e.sets1p(2.5);
        e.sets3p(0.125);
        e.setZA("ZA");
        e.setReMatch("HUBER");
        e.setBaNa("Erste Bank");
        e.setKtn("0012345");
        e.setKdSeitAsLong(10000);
        e.setMtgNr("M9");
        e.setAdrArt(2);
        e.setExpOutL(1);
        e.setPrFl(1);
        e.setZuo(3, 7);
        e.DimAnmTxtPtr();
        e.setAnmTxt("Zeile eins\r\nZeile zwei");
        e.DimAdrBraPtr();
        // Element 0 is unused. Rows 1 and 3 are filled and row 2 stays empty, so the row numbers
        // have a gap.
        e.PutAdrBra({"", "12", "", "140"});
        e.DimAnspPers();
        e.setapAnr(1, "Herr");
        e.setapNam1(1, "Karl");
        e.setapNam2(1, "Mayer");
        e.personEntry(1).setInt32(layout::AnspPersSatz::apGDat.pos, -5000);
        int32_t head = 0;
        // head starts at 0, as there is no remark yet. The call with 2 stores the text and hands
        // back its head, which setapzAnm then notes in the entry.
        std::string none, remark = "mag Kaffee";
        e.apAnmTxt(1, head, none);
        e.apAnmTxt(2, head, remark);
        e.setapzAnm(1, head);
        e.setapNam1(2, "Eva");
        e.PutAnspPers();
        ADRV3Cls::FurtherRows further(51);
        // 51 elements stand for rows 1 to 50; the filled rows 2 and 5 leave gaps.
        further[2] = {"HUBER", "Lager"};
        further[5] = {"ZEHNER", ""};
        e.PutwAdr(further);
        e.DimKont();
        e.setkoThem(1, "Angebot");
        e.contactEntry(1).setInt32(layout::KontaktSatz::koDat.pos, 9000);
        e.contactEntry(1).setInt32(layout::KontaktSatz::koZeit.pos, 36000);
        e.setkoArt(1, 1);
        e.setkoStat(1, 2);
        // Back to 0, since head still holds the person's remark.
        head = 0;
        remark = "rückrufen";
        e.KoAnmTxt(1, head, none);
        e.KoAnmTxt(2, head, remark);
        e.setKozAnm(1, head);
        e.PutKont();
        e.PutADR();
    }

    // Runs the import, answering the protocol question with No.
    void import(ADRV3Cls& e, const std::string& file, int16_t f1 = -1, int16_t f2 = -1, int16_t f3 = 0) {
        // The answer must be queued before the import runs, because the question comes up inside
        // it.
        dialogs_->answer(vbNo);
        XML_Import(e, file, f1, f2, f3);
    }
    // Loads the address of the code into the engine.
    void load(ADRV3Cls& e, const std::string& code) {
        e.GetIndexADR();
        std::string c = code;
        int32_t nr = e.AdrSatzNrvonMatch(c);
        ASSERT_GT(nr, 0) << code;
        e.GetADR(nr);
    }

    static std::string logOf(const Paginor_4& p) {
        std::string all;
        for (const std::string& l : p.log().lines()) all += l + "\n";
        return all;
    }
    // The texts printed with PrintText at x (all when x < 0), in order.
    static std::vector<std::string> printed(const Paginor_4& p, int x = -1) {
        std::vector<std::string> out;
        for (const std::string& l : p.log().calls("PrintText")) {
            const std::size_t open = l.find(", \""), close = l.rfind("\", 1, True");
            if (open == std::string::npos || close == std::string::npos) continue;
            // The whole start of the line is compared, so x = 5 does not match a text printed at
            // 50.
            if (x >= 0 && l.substr(0, open) != "PrintText(" + std::to_string(x)) continue;
            // In PrintText(50, "AB", 1, True the opening mark is found at 12 and the closing one
            // at 17, which gives 2 characters from 15. The closing mark is sought from the end, so
            // quotes inside a text do no harm.
            out.push_back(l.substr(open + 3, close - open - 3));
        }
        return out;
    }

    void catalogue(ADRV3Cls& e, const ADRV3Cls::CatalogueRows& rows) { e.PutBRA(rows); }

    TempDir out_;
    int files_ = 0;
};

}  // namespace bau::test
