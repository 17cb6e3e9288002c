#pragma once
// An open project "P" whose bill is kept sorted, with short ways to add
// positions through the cursor and to look at the stored records.

#include "base/strings.h"
#include "project/header_fields.h"
#include "project/lv.h"
#include "project/lv_state.h"
#include "layouts/position_layout.h"
#include "layouts/project_header_layout.h"
#include "tests/project/project_fixture.h"

#include <initializer_list>

namespace bau::test {

class LVTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        oeffnen();
    }
    void TearDown() override {
        prj_.reset();
        ProjectTest::TearDown();
    }

    // A new empty project in place of the open one.
    void frischesProjekt() {
        prj_.reset();
        for (const auto& e : std::filesystem::directory_iterator(dir_.path())) std::filesystem::remove(e.path());
        oeffnen();
    }

    void oeffnen() {
        prj_ = neuesPRJ();
        std::string name = "P";
        ASSERT_EQ(ProjectTest::oeffnen(*prj_, name), Variant(int16_t(-1)));
        sortiertSetzen(-1);
    }

    static void sortiertSetzen(int16_t flag) {
        ASSERT_TRUE(feldSchreiben(projektZustand().PLVKan, 2, 384, layout::LVKopfProjekt::sortedFlag,
                                  Variant(flag)));
    }

    // Inserts the numbers in the order given; the reports they cause stay.
    void anlegen(std::initializer_list<const char*> nummern) {
        LV lv;
        for (const char* n : nummern) {
            std::string nr = n;
            lv.DBInsertKey(nr);
        }
    }

    // The 14-character number field as stored in each data record.
    std::vector<std::string> nummern() const {
        std::vector<std::string> out;
        const std::string b = bytes("P.PLV");
        for (std::size_t at = 40 * 384; at + 384 <= b.size(); at += 384) out.push_back(RTrim(b.substr(at + 6, 14)));
        return out;
    }

    Record position(int32_t r) const { return satz("P.PLV", r, 384); }

};

}  // namespace bau::test
