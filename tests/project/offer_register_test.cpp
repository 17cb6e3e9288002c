// The offer register: moves at the ends, inserting and seeking keys, the
// code tables with their error sources, writing back by key while another
// user inserts.

#include "base/date_text.h"
#include "base/registry_layer.h"
#include "core/automation_error.h"
#include "platform/registry/keys.h"
#include "project/offer_register.h"
#include "layouts/offer_register_layout.h"
#include "records/by_key.h"
#include "tests/project/project_fixture.h"
#include "tests/support/forked.h"

#include <chrono>

namespace bau::test {
namespace {

namespace L = layout::ABBSatz;

// Exercises the offer register object against a real register file in a temporary folder. Each
// test opens one or more ABB objects on that folder, moves, seeks, inserts or writes, and then
// checks what the getters return and which errors were reported. Refusals do not have to raise:
// most tests read them from the fixture's meldungen_ list, which grows in call order. Some tests
// also read the file's bytes or fork two processes, since an offer's record number shifts when
// another user inserts a smaller key.
class OfferRegister : public ProjectTest {
protected:
    // An opened register in its own folder.
    std::unique_ptr<ABB> offen() {
        // The folder goes into the user's registry key before DBOpen, which takes no path
        // argument. Every call gives a separate object on the same folder, so two calls in one
        // test stand for two users.
        auto abb = std::make_unique<ABB>();
        Reg_SetValue(reg::HKEY_CURRENT_USER, regkeys::kRegProgramm, "glABBDat", Variant(register_.folder()));
        abb->DBOpen();
        return abb;
    }
    static void einfuegen(ABB& abb, std::string j, std::string n, std::string b, std::string l) {
        abb.DBInsertKey(j, n, b, l);
    }
    // r counts physical records from 1, unlike Rec(), which counts offers: the tests below find
    // offer 2 in record 12. Reading record 12 thus starts at byte 11 * L::kLength. An r starting
    // beyond the end of the file makes substr throw.
    Record satzAmPlatz(int32_t r) const {
        std::ifstream in(register_.path() / "Angebotsbuch.ABB", std::ios::binary);
        std::string b(std::istreambuf_iterator<char>(in), {});
        return Record(b.substr(std::size_t(r - 1) * L::kLength, L::kLength));
    }
    // Number and source of each report (the description is the message text).
    using Quellen = std::vector<std::pair<Long, std::string>>;
    // Keeps the order of the reports and covers all of them since the last clear of meldungen_, so
    // an unexpected extra report also breaks a comparison.
    Quellen quellen() const {
        Quellen q;
        for (const Meldung& m : meldungen_) q.emplace_back(m.nr, m.quelle);
        return q;
    }
    TempDir register_;
};

// Repeats a step that met another user's insert (70) for a few seconds.
void trotzSperre(const std::function<void()>& f) {
    // The time limit is looked at after a failed attempt, so f runs at least once. Because f is
    // run again from its beginning, it must be repeatable after a refused attempt. An error other
    // than 70 ends the loop at once.
    const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const int32_t e = raisedError(f);
        if (e == 0) return;
        if (e != err::kPermissionDenied || std::chrono::steady_clock::now() > bis)
            throw AutomationError(e, "test", "step failed");
    }
}

// With no offer there is no current record: MoveFirst sets both end flags to -1 and reports, and a
// following DBPut reports under its own source.
TEST_F(OfferRegister, EmptyRegisterSetsBothEndsAndReports) {
    auto abb = offen();
    EXPECT_EQ(abb->Anz(), 0);
    abb->MoveFirst();
    EXPECT_EQ(abb->Eof(), -1);
    EXPECT_EQ(abb->Bof(), -1);
    EXPECT_EQ(abb->Rec(), 0);
    abb->DBPut();
    EXPECT_EQ(quellen(), (Quellen{{99003, "ABB:DBMove"}, {99003, "ABB:DBPut"}}));
}

TEST_F(OfferRegister, InsertKeyPadsUpperCasesAndRefuses) {
    auto abb = offen();
    // Named variables are needed because DBInsertKey takes its parts by reference and writes the
    // normalised form back into them.
    std::string j = "2005", n = "123", b = "w", l = "a";
    abb->DBInsertKey(j, n, b, l);
    // The widths are 4, 5, 4 and 3, which together make the 16 characters of the key: "123" gains
    // two blanks, "w" becomes "W" with three.
    EXPECT_EQ(j + "|" + n + "|" + b + "|" + l, "2005|123  |W   |A  ");
    EXPECT_EQ(abb->Key(), "2005123  W   A  ");
    EXPECT_EQ(abb->Rec(), 1);
    EXPECT_EQ(abb->Edat(), Dat_NumZuText(todayDayNumber()));
    EXPECT_TRUE(meldungen_.empty());

    // The same key in lower case is the stored key: found, not inserted twice.
    std::string j2 = "2005", n2 = "123", b2 = "W", l2 = "a";
    abb->DBInsertKey(j2, n2, b2, l2);
    // A part longer than its width: nothing inserted, variables unchanged.
    std::string lang = "20051", n3 = "1", b3 = "X", l3 = "A";
    // "20051" has five characters where four fit. The whole insert is refused, so n3 stays "1"
    // without padding.
    abb->DBInsertKey(lang, n3, b3, l3);
    EXPECT_EQ(lang + n3, "200511");
    EXPECT_EQ(abb->Anz(), 1);
    // The two refusals differ in number: 990072 for the key that exists already, 99003 for the
    // part that is too long.
    EXPECT_EQ(quellen(),
              (Quellen{{990072, "ABB:DBInsertKey"}, {99003, "ABB:DBInsertKey"}}));
    // After the refused insert no offer is current, and the key reads as 16 blanks.
    EXPECT_EQ(abb->Key(), std::string(16, ' '));
}

TEST_F(OfferRegister, KeyIsRightAlignedAndFoundInAnyCase) {
    auto abb = offen();
    einfuegen(*abb, "2005", "123", "W", "A");
    // 2004 sorts before 2005, so this later insert becomes offer 1 and pushes the first one to
    // offer 2. The Rec() values below depend on that.
    einfuegen(*abb, "2004", "9", "", "");
    // Without the two trailing blanks the key is searched right-aligned.
    std::string k = "2005123  W   A";
    abb->setKey(k);
    // The 14 characters are filled with two blanks in front. That shifts every part of the key, so
    // it no longer equals the stored one and the seek fails.
    EXPECT_EQ(k, "  2005123  W   A");
    EXPECT_EQ(quellen(), (Quellen{{99003, "ABB:Key"}}));
    EXPECT_EQ(abb->Key(), std::string(16, ' '));

    std::string klein = "2005123  w   a  ";
    abb->setKey(klein);
    EXPECT_EQ(klein, "2005123  W   A  ");
    EXPECT_EQ(abb->Rec(), 2);
    EXPECT_EQ(abb->Key(), "2005123  W   A  ");
    // A key longer than 16 keeps its first 16 characters.
    std::string lang = "2004" + std::string("9") + std::string(11, ' ') + "XYZ";
    // "2004", "9" and eleven blanks already make 16 characters; "XYZ" is cut off and the offer is
    // found.
    abb->setKey(lang);
    EXPECT_EQ(abb->Rec(), 1);
}

TEST_F(OfferRegister, MovesAndRecStayInsideTheData) {
    auto abb = offen();
    for (const char* nr : {"1", "2", "3"}) einfuegen(*abb, "2006", nr, "", "");
    // Numbers outside the data are moved to the nearest offer: with three offers 5 becomes 3, and
    // both -4 and 0 become 1.
    abb->setRec(5);
    EXPECT_EQ(abb->Rec(), 3);
    abb->setRec(-4);
    EXPECT_EQ(abb->Rec(), 1);
    abb->setRec(0);
    EXPECT_EQ(abb->Rec(), 1);
    EXPECT_EQ(abb->Eof(), 0);
    abb->MoveLast();
    abb->MovePrevious();
    EXPECT_EQ(abb->Key().substr(4, 5), "2    ");
    abb->MoveNext();
    // The first MoveNext goes from offer 2 to 3, this one passes the end. Running off the end
    // leaves no current offer, so Bof turns -1 together with Eof.
    abb->MoveNext();
    EXPECT_EQ(abb->Eof(), -1);
    EXPECT_EQ(abb->Bof(), -1);
    EXPECT_EQ(abb->Rec(), 0);
    EXPECT_EQ(abb->Key(), std::string(16, ' '));
    // One report in total: the corrected setRec calls were silent, and just the step past the end
    // was told.
    ASSERT_EQ(meldungen_.size(), 1u);
    EXPECT_EQ(meldungen_[0].quelle, "ABB:DBMove");
}

TEST_F(OfferRegister, CodeTablesAndTheirErrorSources) {
    auto abb = offen();
    einfuegen(*abb, "2007", "1", "", "");
    // One row per code table: the text lookup, the get and let of the code, the highest valid code
    // with its text, and the sources expected for a bad lookup and a bad let.
    struct Fall {
        std::string (ABB::*text)(Integer&) const;
        Integer (ABB::*get)() const;
        void (ABB::*let)(Integer);
        Integer letzter;
        const char* letzterText;
        const char* quelleGet;
        const char* quelleLet;
    };
    // Sources are compared character by character: the BrNe let reports with a trailing blank, and
    // Auftr uses one source for both lookup and let.
    const Fall faelle[] = {
        {&ABB::Aas_Beschreibung, &ABB::Aas, &ABB::setAas, 2, "Öffentlich", "ABB:Aas_Beschreibung", "ABB:Aas"},
        {&ABB::APr_Beschreibung, &ABB::APr, &ABB::setAPr, 2, "Veränderlich", "ABB:APr_Beschreibung", "ABB:APr"},
        {&ABB::BrNe_Bezeichnung, &ABB::BrNe, &ABB::setBrNe, 1, "Netto", "ABB:BrNe_Bezeichnung", "ABB:BrNe "},
        {&ABB::Abg_Bezeichnung, &ABB::Abg, &ABB::setAbg, 3, "Nein", "ABB:Abg_Bezeichnung", "ABB:Abg"},
        {&ABB::Auftr_Beschreibung, &ABB::Auftr, &ABB::setAuftr, 4, "Hoffnung", "ABB:Auftr", "ABB:Auftr"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.quelleGet);
        // Cleared per row, so that the comparison at the end sees the four reports of this table
        // alone.
        meldungen_.clear();
        Integer i = f.letzter;
        EXPECT_EQ(((*abb).*f.text)(i), f.letzterText);
        // The lookups take Integer by reference, hence variables for the values just above and
        // just below the range.
        Integer ueber = Integer(f.letzter + 1), unter = -1;
        EXPECT_EQ(((*abb).*f.text)(ueber), "");
        EXPECT_EQ(((*abb).*f.text)(unter), "");
        ((*abb).*f.let)(f.letzter);
        ((*abb).*f.let)(Integer(f.letzter + 1));
        ((*abb).*f.let)(-1);
        // The refused lets leave the code alone: for Aas 2 is stored, 3 and -1 are reported, and 2
        // is read.
        EXPECT_EQ(((*abb).*f.get)(), f.letzter);
        EXPECT_EQ(quellen(), (Quellen{{9, f.quelleGet},
                                                    {9, f.quelleGet},
                                                    {9, f.quelleLet},
                                                    {9, f.quelleLet}}));
    }
    // Code 0 is a valid entry with a text of its own, so the range starts at 0, not 1.
    Integer null = 0;
    EXPECT_EQ(abb->Abg_Bezeichnung(null), "leer");
    Integer zwei = 2;
    EXPECT_EQ(abb->Abg_Bezeichnung(zwei), "Firma");
    EXPECT_EQ(abb->Auftr_Beschreibung(zwei), "Firma");
}

TEST_F(OfferRegister, FieldsAreWrittenBackAndReadAgain) {
    {
        auto abb = offen();
        einfuegen(*abb, "2008", "77", "NORD", "AT");
        abb->setBez("Brücke über die Enns, Neubau der Tragwerke und Widerlager, Los 3");
        abb->setKat("XY");
        abb->setAbTag("03.02.2008");
        abb->setAbZ("09:30");
        abb->setEigPr(1234567.891234);
        abb->setAufPr(0.1);
        abb->DBPut();
        EXPECT_TRUE(meldungen_.empty());
    }
    auto abb = offen();
    abb->MoveFirst();
    // The text is longer than the field; what comes back is its first 43 characters.
    EXPECT_EQ(abb->Bez(), std::string("Brücke über die Enns, Neubau der Tragwerke und Widerlager").substr(0, 43));
    EXPECT_EQ(abb->Kat(), "X");
    // Unassigned fields differ by kind: a text reads as blanks in full width, a date as an empty
    // string, a time as "00:00".
    EXPECT_EQ(abb->Sach(), std::string(43, ' '));
    EXPECT_EQ(abb->AbTag(), "03.02.2008");
    EXPECT_EQ(abb->AbZ(), "09:30");
    EXPECT_EQ(abb->ErTag(), "");
    EXPECT_EQ(abb->ErZ(), "00:00");
    // Compared exactly: both amounts must survive the file without rounding, which single
    // precision would not give.
    EXPECT_EQ(abb->EigPr(), 1234567.891234);
    EXPECT_EQ(abb->AufPr(), 0.1);
}

TEST_F(OfferRegister, PutFindsItsOfferAfterAnotherInsertAndNeverWritesAGoneOne) {
    auto bearbeiter = offen();
    einfuegen(*bearbeiter, "2009", "50", "", "");
    auto anderer = offen();
    einfuegen(*anderer, "2009", "10", "", "");  // before it: the offer moves to record 12
    bearbeiter->setBez("Bearbeitet");
    bearbeiter->DBPut();
    // The editor's object still pointed at offer 1 when the other insert took that place. DBPut
    // seeks by key, writes to the new place and moves Rec() along.
    EXPECT_EQ(bearbeiter->Rec(), 2);
    EXPECT_EQ(satzAmPlatz(12).text(L::Bez).substr(0, 10), "Bearbeitet");
    EXPECT_EQ(satzAmPlatz(11).text(L::Bez), std::string(43, ' '));

    // Another user removed it: nothing is written, the put is reported.
    Kanal kanal;
    int32_t anz = 0;
    bool offenGewesen = false;
    std::string name = register_.folder() + "Angebotsbuch.ABB";
    DB_Open(name, access::kRecordsShared2, kanal, anz, offenGewesen);
    ASSERT_TRUE(offenGewesen);
    // Deletes through a separate channel, so the editor's object does not learn of it before its
    // next put.
    ASSERT_EQ(deleteByKey(kanal, *keyPlaceOf(20), "200950" + std::string(10, ' '), 12).outcome, ByKey::Found);
    bearbeiter->setBez("Noch einmal");
    bearbeiter->DBPut();
    // The single entry also shows that the first put, which had to follow its moved offer, was not
    // reported.
    EXPECT_EQ(quellen(), (Quellen{{99003, "ABB:DBPut"}}));
    EXPECT_EQ(satzAmPlatz(11).text(L::Bez), std::string(43, ' '));
}

TEST_F(OfferRegister, OneProcessInsertsWhileAnotherEditsAnOffer) {
    {
        auto abb = offen();
        einfuegen(*abb, "2010", "Z", "", "");
    }
    // Channels are closed before forking, so that the children do not share the parent's open
    // files; each opens the register for itself.
    DB_CloseAll();
    constexpr int kNeue = 40;
    const std::vector<int> codes = runForked(2, [&](int wer) {
        auto abb = offen();
        if (wer == 0) {
            // A100 to A139 all sort before Z, so every insert moves the offer that the other
            // process is editing.
            for (int i = 0; i < kNeue; ++i) {
                std::string j = "2010", n = "A" + std::to_string(100 + i), b = "", l = "";
                trotzSperre([&] { abb->DBInsertKey(j, n, b, l); });
            }
            return abb->Anz() == kNeue + 1 ? 0 : 1;
        }
        std::string k = "2010Z" + std::string(11, ' ');
        trotzSperre([&] { abb->setKey(k); });
        for (int i = 0; i < kNeue; ++i) {
            abb->setBez("Bearbeitung " + std::to_string(i));
            trotzSperre([&] { abb->DBPut(); });
        }
        // Exit codes tell the failures apart: 1 for a wrong number of offers, 2 for an editor that
        // lost its offer.
        return abb->Key() == k ? 0 : 2;
    });
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    EXPECT_TRUE(meldungen_.empty());

    auto abb = offen();
    ASSERT_EQ(abb->Anz(), kNeue + 1);
    int bearbeitet = 0;
    for (abb->MoveFirst(); abb->Eof() == 0; abb->MoveNext()) {
        if (abb->Key().substr(4, 1) == "Z") {
            // The last edit must have won: "Bearbeitung 39" and two blanks make the 16 characters
            // compared.
            EXPECT_EQ(abb->Bez().substr(0, 16), "Bearbeitung " + std::to_string(kNeue - 1) + "  ");
            ++bearbeitet;
        } else {
            // A put that landed on a neighbouring record would show here as text in an offer
            // nobody edited.
            EXPECT_EQ(abb->Bez(), std::string(43, ' ')) << abb->Key();
        }
    }
    EXPECT_EQ(bearbeitet, 1);
}

TEST_F(OfferRegister, ASeekFindsItsOfferWhileAnotherUserInsertsBeforeIt) {
    {
        auto abb = offen();
        einfuegen(*abb, "2010", "Z", "", "");
    }
    DB_CloseAll();
    // Fixed before the fork, so both processes work against the same end time and overlap.
    const auto bis = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    const std::vector<int> codes = runForked(2, [&](int wer) {
        auto abb = offen();
        const std::string k = "2010Z" + std::string(11, ' ');
        for (int i = 0; std::chrono::steady_clock::now() < bis; ++i) {
            try {
                if (wer == 0) {
                    std::string j = "2010", n = "A" + std::to_string(1000 + i), b = "", l = "";
                    abb->DBInsertKey(j, n, b, l);
                    continue;
                }
                // setKey may rewrite its argument, so each pass seeks with a fresh copy.
                std::string gesucht = k;
                abb->setKey(gesucht);
                if (abb->Key() != k) return 1;
            } catch (const AutomationError& e) {
                // 70 means the other process was in the way; the next pass tries again. Other
                // errors leave the child.
                if (e.number() != 70) throw;
            }
        }
        return 0;
    });
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace bau::test
