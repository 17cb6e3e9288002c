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

#include <algorithm>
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
        const char* data = std::getenv("BAUSERVER_TEST_DATA");  // set by CTest
        if (!data) {
            ADD_FAILURE() << "BAUSERVER_TEST_DATA is not set";
            return out_.folder() + name;
        }
        const std::filesystem::path from = std::filesystem::path(data) / "rating_workbooks" / name;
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

    // A workbook held in memory: one sheet of text cells, row by row.
    std::string memoryBook(const std::string& name, const std::vector<std::vector<std::string>>& rows) {
        if (!books_) {
            books_ = std::make_shared<MemoryWorkbookReader>();
            setWorkbookReader(books_);
        }
        WorkbookSheet sheet;
        sheet.name = "Blatt1";
        sheet.rows = int32_t(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            sheet.cols = std::max(sheet.cols, int32_t(rows[r].size()));
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].empty()) sheet.cells.push_back({int32_t(r), int32_t(c), WorkbookCell::Kind::Text, 0, rows[r][c]});
        }
        const std::string path = out_.folder() + name;
        books_->add(path, {sheet});
        return path;
    }
    static std::vector<std::string> row(const std::string& match, const std::string& site, const std::string& trade,
                                        const std::string& mark1, const std::string& total, const std::string& text) {
        std::vector<std::string> r(25);
        r[0] = match;
        r[1] = site;
        r[2] = trade;
        r[13] = mark1;
        r[23] = total;
        r[24] = text;
        return r;
    }
    TempDir out_, prj_;
    std::shared_ptr<MemoryWorkbookReader> books_;
    std::unique_ptr<ADRV3Cls> engine_;
    std::unique_ptr<SupplierRatings> ratings_;
    GridModel grid_{"vaSpread1"};
};

}  // namespace bau::test
