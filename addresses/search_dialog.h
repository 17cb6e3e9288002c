#pragma once
// `ADRSuchen3Frm`: the modal dialog in which the user picks an address of
// "STAMM___.ADR". Three tabs: the list of all addresses (filled as rows come
// into view, sortable, with type-ahead on the match code), the free-text
// search with its hit list, and the detail of one address. The dialog keeps
// an engine of its own, opened read-only while it is loaded.
//
// The dialog is driven by the events of its form and grid models: keys go
// through the form (the form previews them), a tab, a heading cell, a data
// row or a scroll of a list is one of the event calls below, exactly what a
// person's click or scroll raises. A test drives it as a person would.
//
// Invariants
// - A row of the address list is read from the master once, when it first
//   comes into view (the rows in view and three after them); the whole
//   master is read only before the first sort.
// - Row r of the address list stands for record r + 2 until the list is
//   sorted; every row carries its record number (hidden column 5) and its
//   match code, so the choice is handed back by both and the caller moves by
//   the match code (another user's insert or delete shifts record numbers).
// - Type-ahead works only while a list stands in ascending match-code order.

#include "addresses/adr_engine.h"
#include "base/input_form.h"
#include "base/printer_handover.h"
#include "platform/dialog/grid_model.h"

#include <memory>
#include <string>
#include <vector>

namespace bau {

// The rich-text control of the detail tab: a control that also receives
// window messages (the printer hand-over).
class DetailTextControl : public Control, public MessageSink {
public:
    explicit DetailTextControl(std::string name) : Control(std::move(name), -1, ControlKind::TextEditor) {}
};

// One line of the detail view: a bold label, a tab, the value; a frame line
// below it where a group ends.
struct DetailLine {
    std::string label;
    std::string value;
    bool frameBelow = false;
    bool operator==(const DetailLine&) const = default;
};

class ADRSuchen3Frm : public InputFieldForm {
public:
    static constexpr int16_t kListTab = 0, kSearchTab = 1, kDetailTab = 2;
    static constexpr int16_t kAddressList = 0, kResultList = 1;

    ADRSuchen3Frm();
    ~ADRSuchen3Frm() override;

    // Set by the caller before opening.
    void setpF2F3Key(int16_t v) { pF2F3Key_ = v; }
    void setpStartMatch(const std::string& v) { pStartMatch_ = v; }
    void setTopMost(bool v) { topMost_ = v; }
    bool TopMost() const { return topMost_; }
    // Opens the engine, sets the dialog up and shows it modally; returns at
    // once when the master cannot be opened.
    void Form_Open();
    // Read after the dialog was hidden, from the list of the current tab.
    bool pOk() const { return confirmed_; }
    int32_t pAdrSaNr() const;
    std::string pAdrMatch() const;
    std::string pAdrName() const;

    // --- Events of the tab control and the lists (a person's clicks) -------
    void clickTab(int16_t tab);
    // A click on a cell: row 0 is the heading row (a sort), a data row
    // becomes the active row.
    void clickCell(int16_t list, int32_t col, int32_t row);
    void dblClickCell(int16_t list, int32_t col, int32_t row);
    // The list's top row changed (scroll bar, wheel).
    void scrollTo(int16_t list, int32_t topRow);

    // --- The search tab and the detail (text_search.cpp) ---------------------
    // Mode 1 a new search over the master, 2 a narrowing of the hits.
    void SearchAddresses(int16_t mode);
    // The detail of the address at `record`; given its match code, of the
    // address that holds the code (`record` looked at first), none when
    // no address holds it any longer.
    void ShowAddressDetail(int32_t record, const std::string& match = {});

    // --- What the dialog shows ---------------------------------------------------
    GridModel& SS(int16_t list) const { return *lists_[std::size_t(list)]; }
    DetailTextControl& Tx() const { return *tx_; }
    int16_t currentTab() const { return tab_; }
    int32_t activeRow(int16_t list) const;
    int32_t topRow(int16_t list) const;
    int32_t visibleRowCount() const { return visibleRows_; }
    std::string statusPanel(int panel) const;
    const std::vector<DetailLine>& detailLines() const { return detail_; }
    int16_t sortDirection(int16_t list) const { return sortDir_[std::size_t(list)]; }
    bool naturalOrder(int16_t list) const { return natural_[std::size_t(list)]; }
    ADRV3Cls* engine() const { return engine_.get(); }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Click(Control& c) override;
    void KeyDown(Control* active, int16_t& keyCode, int16_t shift) override;
    void ControlKeyDown(Control& c, int16_t& keyCode, int16_t& shift) override;
    void ControlKeyPress(Control& c, int16_t& keyAscii) override;
    void QueryUnload(int16_t& cancel, int16_t unloadMode) override;
    void Form_Unload(int16_t& cancel) override;

private:
    // Set-up (search_dialog_setup.cpp).
    void createControls();
    void setCaptions();
    void setUpList(GridModel& list);
    void layOut();

    // The lists (search_lists.cpp).
    void loadRow(int32_t row);
    void loadVisibleRows(int32_t top);
    void loadAllRows();
    void sortList(int16_t list, int32_t col);
    void typeAhead(int16_t list, int16_t character);
    void position(int16_t list, int32_t row);
    void setActiveRow(int16_t list, int32_t row);
    void moveActiveRow(int16_t list, int16_t keyCode);
    void clearPrefixes();
    int16_t listOf(const Control* c) const;

    // Tabs and the search tab.
    void switchTab(int16_t tab);
    void setAreaEnabled(int16_t area, bool on);
    void focusIfReachable(Control& c);
    void checkNewSearch();
    void confirmIfRows(int16_t list);
    int16_t listOfTab(int16_t tab) const;
    // The list of the current tab when it has an active data row, else -1.
    int16_t resultList() const;

    // Text search helpers (text_search.cpp).
    void newSearch(const std::string& firstWord);
    void narrowSearch();
    std::string testTextOfRow(int32_t row) const;
    void addHit(const std::string& record, int32_t number);

    std::unique_ptr<ADRV3Cls> engine_;
    int16_t pF2F3Key_ = 113;
    std::string pStartMatch_;
    bool topMost_ = false;

    int32_t recordCount_ = 0;
    bool confirmed_ = false;
    bool allLoaded_ = false;
    int16_t sortDir_[2] = {2, 2};
    bool natural_[2] = {true, true};
    std::string prefix_[2];
    int32_t scanRow_ = 1;
    int32_t visibleRows_ = 0;
    int16_t tab_ = -1;
    std::vector<DetailLine> detail_;

    GridModel* lists_[2] = {nullptr, nullptr};
    DetailTextControl* tx_ = nullptr;
};

// Shows the dialog for `ADR_V3.AdresseSuchen`: opens on the list (113) or
// the search tab (114); the choice with record number and match code.
struct AddressChoice;
AddressChoice showAddressSearchDialog(int16_t pF2F3Key);

}  // namespace bau
