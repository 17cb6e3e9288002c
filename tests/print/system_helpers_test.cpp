#include "base/device_kinds.h"
#include "base/printer_handover.h"

#include "platform/printer/print_output.h"
#include "layouts/resource_layout.h"
#include "tests/support/test_support.h"

namespace bau {
namespace {

using SystemHelpers = test::ApartmentTest;

TEST_F(SystemHelpers, PrinterIsHandedToTheControlAsMessage2037) {
    auto drucker = std::make_shared<Printer>();
    drucker->setDevice("Kyocera FS-2100", "winspool", "Ne01:");
    setCurrentPrinter(drucker);
    MessageSink tx;
    L_DruckerAnControl(tx, 1);
    ASSERT_EQ(tx.received().size(), 1u);
    EXPECT_EQ(tx.received()[0].message, 2037);
    EXPECT_EQ(tx.received()[0].wParam, 1);
    EXPECT_EQ(tx.received()[0].lParamText, "Kyocera FS-2100,winspool,Ne01:");
}

// Old records keep the kind in one character and two NULs in the new field;
// reading brings them to the new layout in memory, byte for byte.
TEST_F(SystemHelpers, EquipmentKindOfOldAndNewRecords) {
    namespace f = layout::BMGSatz;
    struct Fall {
        std::string gerArt, alt;  // stored
        std::string ergebnis, gerArtDanach, altDanach;
    };
    const Fall faelle[] = {
        {std::string(2, '\0'), "7", "7", "7 ", " "},  // older layout: moved over
        {"12", "3", "12", "12", "3"},                  // new layout: unchanged
        {"5 ", std::string(1, '\0'), "5", "5 ", std::string(1, '\0')},
        {"  ", "9", "", "  ", "9"},                    // blank kind
    };
    for (const Fall& c : faelle) {
        SCOPED_TRACE(c.ergebnis);
        Record satz(f::kLength, 'x');
        satz.setText(f::GerArt, c.gerArt);
        satz.setText(f::GerArtAlt, c.alt);
        Record erwartet = satz;
        erwartet.setText(f::GerArt, c.gerArtDanach);
        erwartet.setText(f::GerArtAlt, c.altDanach);
        EXPECT_EQ(GerArtLesen(satz), c.ergebnis);
        EXPECT_EQ(satz.bytes(), erwartet.bytes());
    }
    Record kurz(100);
    EXPECT_EQ(test::raisedError([&] { GerArtLesen(kurz); }), err::kSubscript);
}

}  // namespace
}  // namespace bau
