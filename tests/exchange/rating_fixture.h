#pragma once
// An address folder with an open address engine, a project base path in a
// folder of its own, an export folder, and the supplier ratings beside the
// engine; short ways to look at the central file and to run an import.

#include "addresses/adr_engine.h"
#include "base/project_basics.h"
#include "exchange/supplier_rating.h"
#include "layouts/rating_layout.h"
#include "platform/dialog/grid_model.h"
#include "platform/workbook/workbook.h"
#include "records/keyed_file.h"
#include "tests/addresses/address_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace bau::test {

class RatingTest : public AddressTest {
protected:
    void SetUp() override {
        AddressTest::SetUp();
        einstellungen().glExpPf = out_.folder();
        projektBasis().AktPrjPfad = prj_.folder() + "PROJEKT";
        engine_ = engine();
        ratings_ = std::make_unique<SupplierRatings>(*engine_);
    }
    void TearDown() override {
        ratings_.reset();
        engine_->CloseADR();
        engine_.reset();
        AddressTest::TearDown();
    }

    // A fixture workbook of tests/data/rating_workbooks copied into the
    // export folder; its path.
    std::string workbook(const std::string& name) const {
        const std::filesystem::path from =
            std::filesystem::path(std::getenv("BAUSERVER_TEST_DATA")) / "rating_workbooks" / name;
        std::filesystem::copy_file(from, out_.path() / name, std::filesystem::copy_options::overwrite_existing);
        return out_.folder() + name;
    }

    // Imports the file the open dialog answers with.
    void importFile(const std::string& path) {
        dialogs_->fileAnswer(path);
        ratings_->LiefBeurtAdrImport(grid_);
    }

    std::string central() const { return bytes("STAMM___.ADB"); }
    // The data slots of the central file, in file order.
    std::vector<std::string> slots() const {
        const std::string f = central();
        std::vector<std::string> out;
        for (std::size_t at = 256; at + 256 <= f.size(); at += 256) out.push_back(f.substr(at, 256));
        return out;
    }
    static std::string padded(const std::string& s, std::size_t width) {
        std::string t = s.substr(0, width);
        t.resize(width, ' ');
        return t;
    }
    static std::string key(const std::string& match, const std::string& site, const std::string& trade) {
        return padded(match, 10) + padded(site, 43) + padded(trade, 15);
    }
    // Inserts an empty rating with the key through the record layer.
    void insertRating(const std::string& match, const std::string& site, const std::string& trade) {
        std::string path = adr_.folder() + "STAMM___.ADB";
        Kanal kanal;
        int32_t anz = 0;
        bool wasOpen = false;
        DB_Open(path, access::kRecordsShared, kanal, anz, wasOpen);
        SchluesselTeile()[0] = Variant(site);
        SchluesselTeile()[1] = Variant(trade);
        std::string k = match;
        int32_t position = 0;
        bool ok = false;
        DB_NewKey(path, k, 52, kanal, anz, position, ok);
        DB_KeyTeileLeeren();
        DB_Close(kanal, wasOpen);
        ASSERT_TRUE(ok) << match << site;
    }

    TempDir out_, prj_;
    std::unique_ptr<ADRV3Cls> engine_;
    std::unique_ptr<SupplierRatings> ratings_;
    GridModel grid_{"vaSpread1"};
};

}  // namespace bau::test
