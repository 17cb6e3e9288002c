// Two users with the same project open change different header fields:
// each DBPut writes only its own change, so both survive.

#include "core/apartment.h"
#include "tests/project/project_fixture.h"
#include "tests/support/forked.h"

#include <chrono>
#include <thread>

namespace bau::test {
namespace {

using SharedHeader = ProjectTest;

TEST_F(SharedHeader, ChangesOfTwoUsersToDifferentFieldsBothSurvive) {
    {
        // The block ends this object before the processes start, which closes its channels, so
        // neither child begins with them. The "alt" values are what a stale header would bring
        // back.
        auto prj = neuesPRJ();
        std::string name = "P";
        ASSERT_EQ(oeffnen(*prj, name), Variant(int16_t(-1)));
        prj->setNr("alt");
        prj->setBez1("alt");
        prj->DBPut();
    }
    // Marker files order the two processes: process 1 sets the first once it has opened, process 0
    // the second once it has written.
    const std::filesystem::path geoeffnet = dir_.path() / "geoeffnet", geschrieben = dir_.path() / "geschrieben";
    const std::string projekt = pfad("P");
    const std::string stamm = stamm_.folder();
    // The children report by exit code: 1 for a failed open, 2 for a wait that failed.
    const std::vector<int> codes = runForked(2, [&](int i) {
        Apartment::reset();
        PRJ prj;
        einstellungen().glStmPf = stamm;
        std::string name = projekt;
        if (prj.DBOpen(name) != Variant(int16_t(-1))) return 1;
        if (i == 0) {
            // Both have loaded the header before either writes.
            if (!warten(geoeffnet)) return 2;
            prj.setNr("Nummer von 0");
            prj.DBPut();
            markieren(geschrieben);
        } else {
            markieren(geoeffnet);
            if (!warten(geschrieben)) return 2;
            // Process 1 still holds the header with Nr "alt". If DBPut wrote the whole record,
            // this later write would undo "Nummer von 0".
            prj.setBez1("Bezeichnung von 1");
            prj.setStatus(Variant("Status von 1"));
            prj.DBPut();
        }
        return 0;
    });
    ASSERT_EQ(codes, (std::vector<int>{0, 0}));

    auto prj = neuesPRJ();
    std::string name = "P";
    ASSERT_EQ(oeffnen(*prj, name), Variant(int16_t(-1)));
    EXPECT_EQ(prj->Nr(), "Nummer von 0");
    EXPECT_EQ(prj->Bez1(), "Bezeichnung von 1");
    EXPECT_EQ(prj->Status(), "Status von 1");
}

}  // namespace
}  // namespace bau::test
