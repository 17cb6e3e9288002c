// The document types (filters, getters, presets, the type test) and
// `EditTxFile` with the server's life events.

#include "tests/documents/tx_fixture.h"

#include "platform/helperservice/hilfsdienst.h"
#include "platform/textservice/textdienst.h"

#include <algorithm>

namespace bau::test {
namespace {

// Builds the expected filter entry from the getters, for example description + " (.ATD)|*.ATD".
// The tests therefore compare GetFileFilters with the getters, and one check against a fixed text
// id ties both to real values.
std::string eintrag(TXAllgCls& tx, int32_t k) {
    const std::string ext = tx.GetFileExtensionForKnownDocument(k);
    return tx.GetFileDescForKnownDocument(k) + " (" + ext + ")|*" + ext;
}

// Counts the logged calls of one name. Property assignments are logged as "Let " plus the property
// name, so that prefix belongs to the name passed in.
std::size_t anzahl(SkriptorDokument& d, const std::string& name) { return d.log().calls(name).size(); }

using TxDocumentTypes = TxTest;

TEST_F(TxDocumentTypes, FiltersAndGetters) {
    TXAllgCls tx;
    // The argument is not simply split into bits: 9 gives the entry of 16 alone, while 4097 (1 +
    // 4096) and 7 (1 + 2 + 4) give joined entries. The entry of 2 brings its own "|", so it starts
    // with one even when it stands alone.
    struct Case {
        int32_t which;
        std::string list;
    } cases[] = {
        {0, ""},
        {1, eintrag(tx, 8)},
        {2, "|" + eintrag(tx, 2)},
        {9, eintrag(tx, 16)},
        {4097, eintrag(tx, 8) + "|" + eintrag(tx, 4096)},
        {1 | 2 | 4, eintrag(tx, 8) + "|" + eintrag(tx, 2) + "|" + eintrag(tx, 4)},
    };
    for (Case& c : cases) EXPECT_EQ(tx.GetFileFilters(c.which), c.list) << c.which;
    EXPECT_EQ(eintrag(tx, 8), textdienst().GetText(24245) + " (.ATD)|*.ATD");
    // 3 is a combination and no single type, so the code is 0. Codes are signed, as the negative
    // one for 4096 shows.
    EXPECT_EQ(tx.GetFileTypeForKnownDocument(3), 0);
    EXPECT_EQ(tx.GetFileTypeForKnownDocument(4096), -32751);
    EXPECT_EQ(tx.GetFileTypeForKnownDocument(64), 299);
    EXPECT_EQ(tx.GetFileExtensionForKnownDocument(5), "");
    EXPECT_EQ(tx.GetFileDescForKnownDocument(0), "");
    EXPECT_EQ(tx.DefaultExtension(), ".ATD");
}

TEST_F(TxDocumentTypes, TypeTestShowsTheFiveTextBoxOnlyForZero) {
    TXAllgCls tx;
    EXPECT_TRUE(tx.IsDocTypeValid(5, true));
    // The silent call comes first, so the empty list after it shows that an invalid type alone
    // opens no box; the second argument has to ask for it.
    EXPECT_FALSE(tx.IsDocTypeValid(0, false));
    EXPECT_TRUE(dialogs_->messageBoxes().empty());
    EXPECT_FALSE(tx.IsDocTypeValid(0, true));
    // Stops the test here if no box was shown, because the next line reads element 0.
    ASSERT_EQ(dialogs_->messageBoxes().size(), 1u);
    const ShownDialog box = dialogs_->messageBoxes()[0];
    Textdienst& t = textdienst();
    EXPECT_EQ(box.title, t.GetText(780));
    EXPECT_EQ(box.style, 48);
    EXPECT_EQ(box.text, t.GetText(28500) + "\r\n\r\n" + t.GetText(28501) + "\r\n" + t.GetText(28502) + "\r\n" +
                            t.GetText(28503) + "\r\n" + t.GetText(28504));
}

// A type applied with the standard presets (Action 2, bUseStdDocType) and
// by the server's load event for a code in no row.
TEST_F(TxDocumentTypes, ApplyingATypeWithAndWithoutPreset) {
    // The preset switch, the last argument of EditTxFile, is on in all three cases. `preset` says
    // whether the type has presets of its own: 4 and 4096 do, 8 does not and keeps what the caller
    // passed.
    struct Case {
        int32_t which;
        int32_t code;
        bool preset;
        std::string ext;
        int32_t format;
    } cases[] = {
        {4, 57, true, ".ATV", 65536},
        {4096, -32751, true, ".RKF", 3},
        {8, 27, false, ".ATD", 3},
    };
    for (const Case& c : cases) {
        TXAllgCls tx;
        // The test keeps its own typed pointer and hands the same object in through `s`, so the
        // controller works on this document instead of creating one.
        auto doc = std::make_shared<SkriptorDokument>();
        std::shared_ptr<Skriptor_4> s = doc;
        tx.EditTxFile(2, "", c.which, false, "", Variant("/eigen/"), s, 0, false, "", 1, true, 3, std::nullopt,
                      std::nullopt, true);
        EXPECT_EQ(doc->number("DocumentType"), c.code) << c.which;
        EXPECT_EQ(doc->text("FormatExt(1)"), c.ext) << c.which;
        EXPECT_EQ(doc->number("DefaultFormat"), c.format) << c.which;
        EXPECT_EQ(doc->text("FormatOption(2)"), "False");
        // A preset replaces the caller's "/eigen/" with the template folder from the settings,
        // which the fixture sets to "/vorlagen/".
        EXPECT_EQ(doc->text("DefaultDir"), c.preset ? "/vorlagen/" : "/eigen/") << c.which;
        EXPECT_EQ(anzahl(*doc, "Let PresetFlag1"), c.preset ? 1u : 0u) << c.which;
    }
    // The load event re-applies the server's type; 5 is in no row.
    TXAllgCls tx;
    auto doc = std::make_shared<SkriptorDokument>();
    std::shared_ptr<Skriptor_4> s = doc;
    // Action 3 only attaches the controller to the document, which is enough for its events to
    // arrive.
    tx.EditTxFile(3, "", 0, false, "", Variant(""), s, 0, false, "", 0, true, 0);
    doc->setDocumentType(5);
    // Cleared after the type is set and before the event, so the counts below cover the load event
    // alone.
    doc->log().clear();
    doc->userLoadText();
    EXPECT_EQ(doc->number("DocumentType"), 5);
    // An unknown code falls back to the ".ATD" extension and format 3, while the code itself stays
    // 5. Menu items and folder are left alone.
    EXPECT_EQ(doc->text("FormatExt(1)"), ".ATD");
    EXPECT_EQ(doc->number("DefaultFormat"), 3);
    EXPECT_EQ(anzahl(*doc, "Let InvisibleMenuItems"), 0u);
    EXPECT_EQ(anzahl(*doc, "Let DefaultDir"), 0u);
    EXPECT_EQ(doc->log().calls("Let AddressFields"), std::vector<std::string>{"Let AddressFields(False)"});
}

using TxEditFile = TxTest;

TEST_F(TxEditFile, NothingHappensForAMissingFileOrNoDocument) {
    TXAllgCls tx;
    // Starts as null: an EditTxFile call that gives up early must return 0 and leave the caller's
    // pointer null, not hand out a half prepared server.
    std::shared_ptr<Skriptor_4> s;
    EXPECT_EQ(tx.EditTxFile(1, dir_.folder() + "fehlt.ATD", 0, false, "", Variant(""), s, 0, false, "", 0, false, 3),
              Variant(int16_t(0)));
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(tx.EditTxFile(2, "", 0, false, "", Variant(""), s, 0, false, "", 0, false, 3), Variant(int16_t(0)));
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(tx.server(), nullptr);
}

TEST_F(TxEditFile, OpensAnExistingDocument) {
    const std::string datei = dir_.folder() + "Brief.ATD";
    // Action 1 returns 0 for a missing path, so the file has to exist on disk before the call.
    std::ofstream(dir_.path() / "Brief.ATD") << "x";
    TXAllgCls tx;
    std::shared_ptr<Skriptor_4> s;
    EXPECT_EQ(tx.EditTxFile(1, datei, 0, false, "", Variant("/d/"), s, 4, false, "Brief", 7, false, 3),
              Variant(int16_t(1)));
    // EditTxFile has created the server and handed it back through `s`. The cast to a reference
    // throws if it is some other class.
    auto& doc = dynamic_cast<SkriptorDokument&>(*s);
    const std::vector<std::string>& l = doc.log().lines();
    // Only the last five calls are pinned. Their order is the point: menu items and preparation
    // come before the load, and the editor is shown last, on a refreshed document.
    const auto tail = std::vector<std::string>(l.end() - 5, l.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Let InvisibleMenuItems(7)", "PrepareDocument(0, True)",
                                              "LoadFile(\"" + datei + "\", 3, True)", "RefreshDocument()",
                                              "ShowEditor(\"\", 0, 0)"}));
    EXPECT_EQ(tx.server(), s.get());
}

TEST_F(TxEditFile, NewDocumentsAndTheirSettings) {
    // The languages, the user name and the helper service must be in place before EditTxFile runs,
    // because it passes them on to the server while setting it up. The first block checks that
    // they arrive.
    Reg_SetValue(reg::HKEY_CURRENT_USER, einstellungen().glRegProgramm, "QV4_4_Sprache", Variant("England"));
    Reg_SetValue(reg::HKEY_CURRENT_USER, einstellungen().glRegProgramm, "QV4_4_PRNSprache", Variant("Austria"));
    setUser("UsrName", "Tina");
    auto hilfe = std::make_shared<RecordingHelperService>();
    hilfe->setHilfsTexte("H1", "H2");
    setHilfsdienst(hilfe);
    {
        // whichDocument 3 is no single type: code 0, no variables.
        TXAllgCls tx;
        std::shared_ptr<Skriptor_4> s;
        EXPECT_EQ(tx.EditTxFile(2, "", 3, true, "   ", Variant("/d/"), s, 0, false, "", 0, true, 3),
                  Variant(int16_t(1)));
        auto& doc = dynamic_cast<SkriptorDokument&>(*s);
        EXPECT_EQ(doc.number("DocumentType"), 0);
        EXPECT_TRUE(doc.variables().empty());
        EXPECT_EQ(anzahl(doc, "EndVariables"), 0u);
        EXPECT_EQ(doc.text("TemplateFile"), "/vorlagen/NORMAL.ATV");
        EXPECT_EQ(doc.log().calls("SetLanguageOption"), std::vector<std::string>{"SetLanguageOption(0, \"\")"});
        EXPECT_EQ(doc.log().calls("SetServiceInfo"), std::vector<std::string>{"SetServiceInfo(\"H1\", \"H2\")"});
        EXPECT_EQ(doc.log().calls("InitLanguage"),
                  std::vector<std::string>{"InitLanguage(\"" + einstellungen().glExePf +
                                           "\", \"QV4_4\", \"England\", \"Austria\")"});
        EXPECT_EQ(doc.text("UserName"), "Tina");
        EXPECT_EQ(doc.text("CompanyName"), "Bau GmbH");
        // With true as the twelfth argument the document is refreshed but the editor stays closed.
        // The opening test above passes false and gets ShowEditor.
        EXPECT_EQ(anzahl(doc, "ShowEditor"), 0u);
        EXPECT_EQ(anzahl(doc, "RefreshDocument"), 1u);
    }
    {
        // The letter template type with its presets: hidden items kept.
        TXAllgCls tx;
        std::shared_ptr<Skriptor_4> s;
        tx.EditTxFile(2, "/d/neu.ATV", 4, false, "", Variant("/d/"), s, 0, true, "", 1, false, 3, std::nullopt,
                      std::nullopt, true);
        auto& doc = dynamic_cast<SkriptorDokument&>(*s);
        // The caller's 1 survives and the preset's 2048 is added to it, giving 2049.
        EXPECT_EQ(doc.number("InvisibleMenuItems"), 1 | 2048);
        // Code 57 is 32 + 16 + 8 + 1. Bit 8 turns the address fields on, and True reads as -1 when
        // taken as a number.
        EXPECT_EQ(doc.number("AddressFields"), -1);
        EXPECT_EQ(doc.text("DefaultDir"), "/vorlagen/");
        EXPECT_EQ(doc.text("DocumentPath"), "/d/neu.ATV");
        EXPECT_EQ(doc.number("DocumentFormat"), 3);
        // Variables of mask 57 in index order, then EndVariables.
        std::vector<DokFeld> f;
        const int32_t mask = 57;
        // The same controller supplies the expected list. Its array counts from 1 and leaves entry
        // 0 unused, while variables() counts from 0, hence the i - 1 below.
        const int16_t n = tx.GetFelder(mask, f);
        ASSERT_EQ(doc.variables().size(), std::size_t(n));
        for (int16_t i = 1; i <= n; ++i) EXPECT_EQ(doc.variables()[std::size_t(i - 1)].FeldNr, f[std::size_t(i)].FeldNr);
        const auto& l = doc.log().lines();
        const auto end = std::find(l.begin(), l.end(), "EndVariables()");
        // Needed before `end - 1` is read: without the closing call there would be no valid line
        // in front of it.
        ASSERT_NE(end, l.end());
        // rfind with position 0 only matches at the start of the line, so this is a prefix test on
        // the last variable added.
        EXPECT_EQ((end - 1)->rfind("AddVariable(" + std::to_string(f.back().FeldNr), 0), 0u);
    }
    {
        // Own extension and description instead of the standard type.
        TXAllgCls tx;
        std::shared_ptr<Skriptor_4> s;
        // The two optional texts replace extension and description only; the type code of 8 still
        // decides the address fields.
        tx.EditTxFile(2, "", 8, false, "", Variant(""), s, 0, false, "", 0, true, 3, ".XYZ", "Eigenes");
        auto& doc = dynamic_cast<SkriptorDokument&>(*s);
        EXPECT_EQ(doc.text("FormatExt(1)"), ".XYZ");
        EXPECT_EQ(doc.text("FormatDesc(1)"), "Eigenes");
        EXPECT_EQ(doc.number("AddressFields"), -1);  // code 27 has bit 8
    }
}

TEST_F(TxEditFile, Action3OnlySetsTheServerUp) {
    TXAllgCls tx;
    std::shared_ptr<Skriptor_4> s;
    EXPECT_EQ(tx.EditTxFile(3, "", 0, false, "", Variant(""), s, 0, false, "", 0, false, 3), Variant(int16_t(1)));
    auto& doc = dynamic_cast<SkriptorDokument&>(*s);
    EXPECT_EQ(anzahl(doc, "PrepareDocument") + anzahl(doc, "LoadFile") + anzahl(doc, "ShowEditor"), 0u);
    // The controller is already the event sink although nothing was loaded. The fixture's
    // controller() relies on this when tests fire events such as userSave.
    EXPECT_EQ(doc.eventSink(), &tx);
}

// A failing server call reaches the caller; earlier steps stay done.
TEST_F(TxEditFile, AServerFailureReachesTheCaller) {
    auto doc = std::make_shared<SkriptorDokument>();
    // The third logged call raises error 462. It is logged before it fails, so three lines remain,
    // and the controller does not keep a server whose setup broke off.
    doc->log().failAtCall(3, 462, "Server nicht erreichbar");
    std::shared_ptr<Skriptor_4> s = doc;
    TXAllgCls tx;
    EXPECT_EQ(raisedError([&] { tx.EditTxFile(3, "", 0, false, "", Variant(""), s, 0, false, "", 0, false, 3); }), 462);
    EXPECT_EQ(doc->log().lines().size(), 3u);
    EXPECT_EQ(tx.server(), nullptr);
}

struct Verwaltung : TxDokuVerwaltung {
    std::vector<std::pair<int32_t, std::string>> gesichert;
    bool fehlt = false;
    void OnSKRDocumentSaved(int32_t& Index, std::string& FilePath) override {
        // Plays a host object without this method. It throws before recording, so the failed save
        // leaves no entry in `gesichert`.
        if (fehlt) throw AutomationError(438, "DokuVW", "Objekt unterstützt diese Eigenschaft oder Methode nicht");
        gesichert.emplace_back(Index, FilePath);
    }
};

TEST_F(TxEditFile, SavedDocumentsReachTheHostAndNothingAfterClosing) {
    controller();
    auto vw = std::make_shared<Verwaltung>();
    // The index is handed to the host with each saved path, hence the 12 in the expected pair.
    tx_->setIndex(12);
    doc_->userSave("/d/a.ATD");  // no document management: nothing
    tx_->SetTxDokuVWObjRef(vw);
    doc_->userSave("/d/b.ATD");
    vw->fehlt = true;
    // An error from the document management is swallowed, unlike the server failure in the test
    // above, which reaches the caller.
    EXPECT_NO_THROW(doc_->userSave("/d/c.ATD"));
    // Reset before closing, so that the absence of "/d/d.ATD" can only come from the detached
    // controller and not from this throw.
    vw->fehlt = false;
    doc_->userClose();
    EXPECT_EQ(tx_->server(), nullptr);
    EXPECT_EQ(doc_->eventSink(), nullptr);
    doc_->userSave("/d/d.ATD");
    doc_->setAdrMatchValue("MAIER");
    // With no sink attached the question goes unanswered and the old value comes back.
    EXPECT_EQ(doc_->userAskValue(2004, 1, "alt"), "alt");
    EXPECT_EQ(vw->gesichert, (std::vector<std::pair<int32_t, std::string>>{{12, "/d/b.ATD"}}));
}

}  // namespace
}  // namespace bau::test
