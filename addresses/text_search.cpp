// ADRSuchen3Frm: the free-text search over the master, the narrowing of its
// hits, and the detail view of one address.

#include "addresses/search_dialog.h"

#include "base/input_fields.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/word_search.h"
#include "core/status.h"
#include "platform/utility/text_ops.h"
#include "records/channels.h"

#include <algorithm>

namespace bau {

namespace {

constexpr int32_t kRecordLength = ADRV3Cls::kADRSatzLen;
// Records per read: the scan holds one block in memory instead of the whole master.
constexpr int32_t kBlockRecords = 50;
constexpr int16_t kRawShared = 200;

// Positions of the raw record the search reads (1-based, as stored).
constexpr Field kNr{1, 10};
constexpr Field kNam1{63, 40};
constexpr Field kNam2{103, 40};
constexpr Field kNam3{143, 40};
constexpr Field kStr{183, 40};
constexpr Field kPLZ{243, 7};
constexpr Field kOrt{250, 40};
constexpr Field kLndKen{778, 2};

// The umlaut pairs handed to the upper-casing: a-umlaut, o-umlaut, u-umlaut.
constexpr char kUmlautPairs[] = "\xE4\xC4\xF6\xD6\xFC\xDC";

// Field positions count from 1 and string offsets from 0, so {63, 40} takes offsets 62 to 101. The
// record must have its full length, because substr throws when the start lies past the end.
std::string field(const std::string& record, Field f) { return record.substr(std::size_t(f.pos - 1), std::size_t(f.width)); }

std::string upper(std::string text) {
    util::UpperTbl(text, kUmlautPairs);
    return text;
}

// Column 3 of a hit: the country code, "-" and the postcode, or the
// postcode alone.
std::string countryAndPostcode(const std::string& record) {
    const std::string country = field(record, kLndKen);
    // The fields are not trimmed: country "A " and postcode "1010   " give "A -1010   ".
    if (Trim(country).empty()) return field(record, kPLZ);
    return country + "-" + field(record, kPLZ);
}

// The master's channel for the scan, closed with its already-open flag.
class RawScan {
public:
    explicit RawScan(const std::string& path) {
        std::string name = path;
        DB_Open(name, kRawShared, kanal_, count_, wasOpen_);
    }
    // A copy would close the same channel a second time in its destructor.
    RawScan(const RawScan&) = delete;
    RawScan& operator=(const RawScan&) = delete;
    ~RawScan() {
        try {
            // Hands back the flag from DB_Open, so the close knows whether the file had already
            // been open before this scan.
            DB_Close(kanal_, wasOpen_);
        } catch (...) {
            // Nothing is left to read; destructors never throw.
        }
    }
    // Channel number 0 means that opening failed; newSearch then treats the master as having no
    // records.
    bool open() const { return kanal_.nr != 0; }
    int32_t count() const { return count_; }
    const Kanal& kanal() const { return kanal_; }

private:
    Kanal kanal_;
    int32_t count_ = 0;
    bool wasOpen_ = false;
};

}  // namespace

// Runs a search over the text in Im: mode 1 reads the whole master, mode 2 goes through the
// present hits. Both report through the label L1 2.
void ADRSuchen3Frm::SearchAddresses(int16_t mode) {
    const std::string text = control("Im").Text();
    std::string firstWord;
    int16_t unused = 0;
    // This call takes the search text apart. The later calls with 2 pass an empty text and test
    // against the words from here, so it must come first.
    S_SuchWorte(1, text, firstWord, unused);
    GridModel& hits = SS(kResultList);
    control("StatBar").setProperty("MousePointer", "Sanduhr");
    hits.put(grid::kReDraw, false);
    // The list stays hidden unless newSearch or narrowSearch finds something and shows it again.
    hits.setVisible(false);
    control("L1", 2).setCaption("Suche nach " + text + " ...");
    if (mode == 1) newSearch(firstWord);
    else if (mode == 2) narrowSearch();
    hits.put(grid::kReDraw, true);
    control("StatBar").setProperty("MousePointer", "");
}

// Appends a hit straight from the raw record, so the engine need not have loaded it. The columns
// match those of the address list, including the record number in column 5.
void ADRSuchen3Frm::addHit(const std::string& record, int32_t number) {
    GridModel& hits = SS(kResultList);
    const int32_t row = hits.MaxRows() + 1;
    hits.setMaxRows(row);
    hits.setCellText(row, 1, field(record, kNr));
    hits.setCellText(row, 2, field(record, kNam1));
    hits.setCellText(row, 3, countryAndPostcode(record));
    hits.setCellText(row, 4, field(record, kOrt));
    hits.setCellText(row, 5, std::to_string(number));
}

// Scans the master block by block, joins the ticked fields of each record into one text and keeps
// the records in which all words occur.
void ADRSuchen3Frm::newSearch(const std::string& firstWord) {
    GridModel& hits = SS(kResultList);
    // Old hits go first, because the row count later tells whether anything was found.
    hits.setMaxRows(0);
    auto checked = [&](int16_t i) { return control("ChkIn", i).Value() == 1; };
    {
        // The enclosing block closes the scan's channel before the result is shown.
        RawScan scan(einstellungen().glAdrPf + "STAMM___.ADR");
        const int32_t last = scan.open() ? scan.count() : 0;
        for (int32_t first = ADRV3Cls::kFirstSatz; first <= last; first += kBlockRecords) {
            // The last block may be smaller: with 7 records left, 7 are read.
            const int32_t inBlock = std::min(kBlockRecords, last - first + 1);
            std::string block;
            const Status s = readBytes(scan.kanal(), int64_t(first - 1) * kRecordLength + 1,
                                       std::size_t(inBlock) * kRecordLength, block);
            if (!s) break;  // the scan ends as a search without further hits
            // Guarantees full-length records for field even when the read came back short.
            block.resize(std::size_t(inBlock) * kRecordLength, '\0');
            for (int32_t i = 0; i < inBlock; ++i) {
                const std::string record = block.substr(std::size_t(i) * kRecordLength, kRecordLength);
                std::string test;
                if (checked(0)) test += field(record, kNr);
                if (checked(1)) test += field(record, kNam1) + field(record, kNam2) + field(record, kNam3);
                if (checked(2)) test += field(record, kPLZ);
                if (checked(3)) test += field(record, kOrt) + field(record, kStr);
                // Remarks and persons are not in the raw fields read here, so the engine loads the
                // address, and only if one of these boxes is ticked.
                if ((checked(4) || checked(5)) && engine_) {
                    // Loaded by its code, looked for first where the scan
                    // read it: read by number, another user's shift could
                    // bring a neighbour's remark and persons into the test.
                    if (engine_->loadByKey(field(record, kNr), first + i)) {
                        if (checked(4)) test += engine_->AnmTxt();
                        if (checked(5)) {
                            // Puts a line break between the fields collected so far and the first
                            // person, so their words do not run together.
                            if (!test.empty()) test += "\r\n";
                            int16_t persons = 0;
                            engine_->GetAnspPers(persons);
                            for (int16_t p = 1; p <= persons; ++p)
                                test += Trim(engine_->apNam1(p) + " " + engine_->apNam2(p)) + "\r\n";
                        }
                    }
                }
                test = upper(std::move(test));
                int16_t all = 0;
                S_SuchWorte(2, "", test, all);
                // -1 is the true value of this flag. The first word is looked for separately in
                // addition to the test for all words.
                if (InStr(test, firstWord) > 0 && all == -1) addHit(record, first + i);
            }
        }
    }
    // An unreadable master ends here as well, with the same message as a search without hits.
    if (hits.MaxRows() == 0) {
        control("L1", 2).setCaption("Suchtext nicht gefunden!");
        focusIfReachable(control("Im"));
        return;
    }
    // With hits present the box for a new search is cleared; narrowSearch ticks it again once no
    // hit is left.
    control("ChkSucheNeu").setValue(0);
    checkNewSearch();
    control("L1", 2).setCaption("");
    hits.setVisible(true);
    setActiveRow(kResultList, 1);
    focusIfReachable(hits);
}

// Builds the text from the list's cells, not from the master. ChkIn 0 to 3 belong to columns 1 to
// 4, so narrowing sees the first name line, postcode with country, and place, but not street,
// remarks or persons.
std::string ADRSuchen3Frm::testTextOfRow(int32_t row) const {
    const GridModel& hits = SS(kResultList);
    std::string test;
    for (int16_t col = 1; col <= 4; ++col)
        if (control("ChkIn", int16_t(col - 1)).Value() == 1) test += hits.cellText(row, col);
    return upper(std::move(test));
}

// Hides the hits that fail the new words by setting their height to 0; no row is removed. Heights
// are never raised again here, so repeated narrowing can only shrink the visible set.
void ADRSuchen3Frm::narrowSearch() {
    GridModel& hits = SS(kResultList);
    int32_t firstMatch = 0;
    for (int32_t row = 1; row <= hits.MaxRows(); ++row) {
        std::string test = testTextOfRow(row);
        int16_t all = 0;
        S_SuchWorte(2, "", test, all);
        if (all != -1) {
            hits.put(grid::kRowHeight, 0.0, row);
        } else if (firstMatch == 0 && hits.rowHeight(row) > 0) {
            // A row hidden by an earlier narrowing stays hidden.
            firstMatch = row;
        }
    }
    // Nothing is left visible, so the list remains hidden and the dialog is switched back to a new
    // search.
    if (firstMatch == 0) {
        control("L1", 2).setCaption("Suchtext nicht gefunden!");
        control("ChkSucheNeu").setValue(1);
        checkNewSearch();
        focusIfReachable(control("Im"));
        return;
    }
    control("L1", 2).setCaption("");
    hits.setVisible(true);
    setActiveRow(kResultList, firstMatch);
    focusIfReachable(hits);
}

// ---- the detail ----------------------------------------------------------------------

void ADRSuchen3Frm::ShowAddressDetail(int32_t record, const std::string& match) {
    // Loads one address, collects its lines in detail_ and writes them as text into the detail
    // control.
    DetailTextControl& tx = Tx();
    // Hidden until the text is complete. If there is no engine or the address is no longer found,
    // it stays hidden and detail_ stays empty, so no outdated address is shown.
    tx.setVisible(false);
    tx.setNumber("TabStop1", 2268);  // 40 mm
    detail_.clear();
    if (!engine_) return;
    ADRV3Cls& e = *engine_;
    // A row's number is where its address stood when the list was read:
    // another user's insert or delete since then puts a neighbour there.
    if (match.empty()) e.GetADR(record);
    else if (!e.loadByKey(match, record)) return;
    // The frame flag marks the last line of a group, for example the country after street and
    // place.
    auto line = [&](const char* label, std::string value, bool frame = false) {
        detail_.push_back({label, std::move(value), frame});
    };
    line("Matchcode", e.Nr());
    line("Anrede", e.Anr());
    line("Name", e.Nam1());
    line("", e.Nam2());
    line("", e.Nam3());
    line("Kundennummer", e.KdNr());
    line("UID-Nummer", e.UIDNr(), true);
    line("Straße", e.Str());
    line("Postfach", e.pf());
    // The postcode field is padded with blanks, which would leave a gap before the place.
    line("PLZ/Ort", RTrim(e.Kenn_PLZ()) + " " + e.Ort());
    line("", UCase(e.GetLänderCodeName(1, e.LndKen())), true);
    line("Telefon", e.Tel1());
    line("", e.Tel2());
    line("Fax", e.Fax());
    line("E-Mail", e.Email());
    line("Homepage", e.www(), true);
    int16_t persons = 0;
    e.GetAnspPers(persons);
    // The label stands beside the first person only. Without persons there is no such line at all,
    // and LTrim drops the blank left by an empty form of address.
    for (int16_t p = 1; p <= persons; ++p)
        line(p == 1 ? "Ansprechpersonen" : "", LTrim(e.apAnr(p) + " " + e.apNam1(p) + " " + e.apNam2(p)));
    line("", "", true);
    line("Anmerkungen", "");
    std::string text;
    // The tab after each label moves the values to the stop at 40 mm, so they line up. The remarks
    // follow as plain text under their label and are not part of detail_.
    for (const DetailLine& l : detail_) text += l.label + "\t" + l.value + "\n";
    text += e.AnmTxt() + "\n";
    tx.setText(text);
    // Puts the cursor at the beginning, so the address is shown from its first line.
    tx.setSelStart(0);
    tx.setVisible(true);
}

}  // namespace bau
