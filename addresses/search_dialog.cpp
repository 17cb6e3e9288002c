// ADRSuchen3Frm: opening, the keys, the buttons, switching tabs and the
// choice handed back.

#include "addresses/search_dialog.h"

#include "addresses/adr_v3.h"
#include "base/input_fields.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "platform/dialog/dialog_host.h"
#include "platform/helperservice/hilfsdienst.h"

namespace bau {

namespace {

constexpr int16_t kOpenReadOnly = 102;
// 113 and 114 are also the values `pF2F3Key_` is compared with in `Form_Activate`.
constexpr int16_t kKeyF2 = 113, kKeyF3 = 114, kKeyF9 = 120;
constexpr int16_t kKeyPageUp = 33, kKeyPageDown = 34;

}  // namespace

ADRSuchen3Frm::ADRSuchen3Frm() : InputFieldForm("ADRSuchen3Frm", "") {
    // With key preview the form's `KeyDown` sees a key before the control in focus does, so Escape
    // and the function keys reach it from the lists and the input fields alike.
    setKeyPreview(true);
    createControls();
}

ADRSuchen3Frm::~ADRSuchen3Frm() {
    try {
        // An engine is left here only when `Form_Unload` has not run, for instance after an
        // exception; otherwise the pointer is already empty.
        if (engine_) engine_->CloseADR();
    } catch (...) {
        // A close that fails leaves nothing to keep; destructors never throw.
    }
}

void ADRSuchen3Frm::Form_Open() {
    engine_ = std::make_unique<ADRV3Cls>();
    // When the open fails, the dialog is not set up or shown and `tab_` keeps its initial -1. The
    // caller then reads no confirmation, record 0 and an empty match code.
    if (!engine_->OpenADR(kOpenReadOnly)) {
        engine_->CloseADR();
        engine_.reset();
        return;
    }
    recordCount_ = engine_->Ind();
    Load();
    control("StatBar").setProperty("Panel2", einstellungen().glAdrPf + "STAMM___");
    // The window is kept above all others; headless, that is only noted.
    control("SSTab").setProperty("TopMostWindow", topMost_ ? "1" : "0");
    dialogHost().showModal(*this);
}

void ADRSuchen3Frm::Form_Activate() {
    // The focus is placed at activation because `focusIfReachable` does nothing while the form is
    // not visible.
    if (!topMost_) return;
    if (pF2F3Key_ == 113) focusIfReachable(SS(kAddressList));
    if (pF2F3Key_ == 114) focusIfReachable(SS(kResultList));
}

void ADRSuchen3Frm::Form_Unload(int16_t& /*cancel*/) {
    if (engine_) engine_->CloseADR();
    // Dropping the engine keeps the destructor from closing it a second time.
    engine_.reset();
}

void ADRSuchen3Frm::QueryUnload(int16_t& cancel, int16_t unloadMode) {
    // The close box and the system menu hide the dialog; the caller reads
    // the answer and unloads it.
    if (unloadMode == vbFormControlMenu) {
        // Cancelling keeps the form loaded, so the lists and their active rows can still be read
        // after the close box. Other unload modes pass through unchanged.
        cancel = 1;
        Hide();
    }
}

// ---- results ----------------------------------------------------------------

int16_t ADRSuchen3Frm::listOfTab(int16_t tab) const {
    // The detail tab and the initial -1 have no list and give -1, which callers must test before
    // they use it as an index.
    if (tab == kListTab) return kAddressList;
    if (tab == kSearchTab) return kResultList;
    return -1;
}

int16_t ADRSuchen3Frm::resultList() const {
    const int16_t list = listOfTab(tab_);
    // Row 0 is the heading row: no row is active then.
    if (list < 0 || activeRow(list) < 1 || activeRow(list) > SS(list).MaxRows()) return -1;
    return list;
}

int32_t ADRSuchen3Frm::pAdrSaNr() const {
    const int16_t list = resultList();
    if (list < 0) return 0;
    // Column 5 holds the record number as text; text that converts to an empty value counts as
    // record 0, the same answer as for no active row.
    Variant cell(SS(list).cellText(activeRow(list), 5));
    const Variant number = G_ZahlKonvert(cell, "L");
    return number.isEmpty() ? 0 : int32_t(number.toDouble());
}

std::string ADRSuchen3Frm::pAdrMatch() const {
    const int16_t list = resultList();
    return list < 0 ? std::string() : SS(list).cellText(activeRow(list), 1);
}

std::string ADRSuchen3Frm::pAdrName() const {
    const int16_t list = resultList();
    return list < 0 ? std::string() : SS(list).cellText(activeRow(list), 2);
}

// ---- tabs and areas -----------------------------------------------------------

void ADRSuchen3Frm::setAreaEnabled(int16_t area, bool on) {
    // Areas carry the numbers of their tabs, 0 to 2; only 0 and 1 have a list.
    control("Pic", area).setEnabled(on);
    // What lies on an area is reachable only while the area is.
    if (area < 2) SS(area).setEnabled(on);
    if (area == 1) control("L1", 2).setEnabled(on);
    if (area == 2) Tx().setEnabled(on);
}

void ADRSuchen3Frm::focusIfReachable(Control& c) {
    // The set-up's own tab change happens before the dialog shows.
    if (Visible()) L_FocusSetzen(c);
}

void ADRSuchen3Frm::clickTab(int16_t tab) {
    // The modal test applies to clicks only; the function keys call `switchTab` directly.
    if (!modalActive() || tab < kListTab || tab > kDetailTab) return;
    switchTab(tab);
}

void ADRSuchen3Frm::switchTab(int16_t tab) {
    // The tab being left is kept because the detail branch needs its list after `tab_` has
    // changed. Choosing the current tab again does nothing, so its contents stay.
    const int16_t left = tab_;
    if (tab == left) return;
    tab_ = tab;
    control("SSTab").setValue(tab);
    clearPrefixes();
    // Switching all three areas off first means the branches below need to enable only their own,
    // whichever tab was left.
    for (int16_t area = 0; area < 3; ++area) setAreaEnabled(area, false);
    Control& cmd0 = control("Cmd", 0);
    Control& search = control("CmdSuchen");
    if (tab == kListTab) {
        setAreaEnabled(0, true);
        cmd0.setEnabled(true);
        focusIfReachable(SS(kAddressList));
        search.setEnabled(false);
    } else if (tab == kSearchTab) {
        setAreaEnabled(1, true);
        cmd0.setEnabled(true);
        focusIfReachable(control("Im"));
        search.setEnabled(true);
    } else {
        setAreaEnabled(2, true);
        // The old detail is cleared before the row is checked, so without an active row the tab
        // stays empty instead of showing the previous address.
        Tx().setText("");
        detail_.clear();
        // `resultList` would not do here: `tab_` already names the detail tab, for which it
        // returns -1.
        const int16_t list = listOfTab(left);
        if (list >= 0 && activeRow(list) >= 1 && activeRow(list) <= SS(list).MaxRows()) {
            cmd0.setEnabled(false);
            focusIfReachable(Tx());
            Variant cell(SS(list).cellText(activeRow(list), 5));
            const Variant number = G_ZahlKonvert(cell, "L");
            ShowAddressDetail(number.isEmpty() ? 0 : int32_t(number.toDouble()),
                              SS(list).cellText(activeRow(list), 1));
        }
        search.setEnabled(false);
    }
}

// ---- buttons and check boxes -------------------------------------------------------

void ADRSuchen3Frm::confirmIfRows(int16_t list) {
    // Without a list or without rows the dialog still hides, but `confirmed_` is left as it was,
    // so the caller sees no choice made.
    if (list >= 0 && SS(list).MaxRows() >= 1) confirmed_ = true;
    Hide();
}

void ADRSuchen3Frm::checkNewSearch() {
    // Boxes 4 and 5 apply only to a new search. For a narrowing they are unticked as well as
    // disabled, so an earlier tick cannot linger; re-enabling them does not bring it back.
    const bool fresh = control("ChkSucheNeu").Value() == 1;
    for (int16_t i = 4; i <= 5; ++i) {
        Control& box = control("ChkIn", i);
        box.setEnabled(fresh);
        if (!fresh) box.setValue(0);
    }
}

void ADRSuchen3Frm::Click(Control& c) {
    const std::string& name = c.Name();
    if (name == "Cmd" && c.Index() == 0) {
        // On the detail tab `listOfTab` gives -1, so this button would only hide the dialog there.
        confirmIfRows(listOfTab(tab_));
    } else if (name == "Cmd" && c.Index() == 1) {
        Hide();
    } else if (name == "CSCmd" || name == "CmdSuchen") {
        SearchAddresses(control("ChkSucheNeu").Value() == 1 ? 1 : 2);
    } else if (name == "ChkSucheNeu") {
        checkNewSearch();
        focusIfReachable(control("Im"));
    } else if (name == "ChkIn") {
        focusIfReachable(control("Im"));
    }
}

// ---- keys -------------------------------------------------------------------------

void ADRSuchen3Frm::KeyDown(Control* active, int16_t& keyCode, int16_t /*shift*/) {
    const int16_t list = listOf(active);
    switch (keyCode) {
        case vk::kF1:
            hilfsdienst().KontextHilfe(*this, "", "");
            break;
        case vk::kEscape:
            // A key code set to 0 is used up here and does not go on to the active control.
            keyCode = 0;
            Hide();
            break;
        case vk::kReturn:
            // Return in a list confirms the choice, while in the search field "Im" it starts the
            // search in the same mode as the button.
            if (list >= 0) {
                keyCode = 0;
                confirmIfRows(list);
            } else if (active && active->Name() == "Im") {
                keyCode = 0;
                SearchAddresses(control("ChkSucheNeu").Value() == 1 ? 1 : 2);
            }
            break;
        case kKeyF2:
            // F2 and F3 work only from the other list: F2 leads from the hits to all addresses, F3
            // the other way. In an input field they change nothing.
            if (list == kResultList) switchTab(kListTab);
            break;
        case kKeyF3:
            if (list == kAddressList) switchTab(kSearchTab);
            break;
        case kKeyF9:
            // Asking for a list first ensures that `switchTab` leaves a tab with a list, from
            // whose active row it takes the address to show.
            if (list >= 0) switchTab(kDetailTab);
            break;
        default:
            break;
    }
}

void ADRSuchen3Frm::ControlKeyDown(Control& c, int16_t& keyCode, int16_t& shift) {
    const int16_t list = listOf(&c);
    if (list < 0) {
        InputFieldForm::ControlKeyDown(c, keyCode, shift);
        return;
    }
    if (keyCode == vk::kUp || keyCode == vk::kDown || keyCode == kKeyPageUp || keyCode == kKeyPageDown) {
        // The letters typed so far belong to the row they led to. Once the row moves by key, the
        // next letter has to start a new prefix.
        clearPrefixes();
        // Then the list moves as it does for every key of that kind.
        moveActiveRow(list, keyCode);
    }
}

void ADRSuchen3Frm::ControlKeyPress(Control& c, int16_t& keyAscii) {
    const int16_t list = listOf(&c);
    if (list < 0) {
        InputFieldForm::ControlKeyPress(c, keyAscii);
        return;
    }
    typeAhead(list, keyAscii);
    // The character is used up by the type-ahead; clearing it afterwards keeps the grid from
    // handling it again.
    keyAscii = 0;
}

// ---- the hook of ADR_V3 ---------------------------------------------------------------

AddressChoice showAddressSearchDialog(int16_t pF2F3Key) {
    ADRSuchen3Frm dialog;
    dialog.setpF2F3Key(pF2F3Key);
    dialog.setTopMost(true);
    // The settings above must come first, since this call returns only when the dialog is hidden
    // or the open failed. The choice is then read before `Unload`, while the lists still hold
    // their rows.
    dialog.Form_Open();
    AddressChoice choice;
    choice.ok = dialog.pOk();
    choice.record = dialog.pAdrSaNr();
    choice.match = dialog.pAdrMatch();
    dialog.Unload();
    return choice;
}

}  // namespace bau
