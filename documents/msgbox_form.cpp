/*
 * Shows a modal message box whose buttons, icon and size follow from a style number and a text.
 * ShowDialog stores the request in members, the load steps turn them into a laid-out form, and
 * Click records the pressed button's value for ShowDialog to return. ShowCheckDialog wraps this
 * with a registry lookup before and a possible registry write after. The button table and its
 * count, built on each load, are shared by layout, focus and Click.
 */
#include "documents/msgbox_form.h"

#include "base/form_scaling.h"
#include "base/host_form.h"
#include "base/input_fields.h"
#include "base/numbers.h"
#include "base/path_helpers.h"
#include "base/qv4.h"
#include "base/registry_layer.h"
#include "base/settings.h"
#include "platform/dialog/dialog_host.h"
#include "platform/printer/surface.h"
#include "platform/textservice/textdienst.h"

#include <algorithm>
#include <cmath>

namespace bau {

namespace {

// `value` is what ShowDialog returns when the button is pressed; `text` is the number under which
// the text service supplies the caption.
struct ButtonEntry {
    Long value;
    int32_t text;
};

// The button sets by code; codes 11 to 15 have no button.
const std::vector<ButtonEntry> kButtonSets[] = {
    {{1, 820}},
    {{1, 820}, {2, 815}},
    {{3, 815}, {4, 2370}, {5, 4895}},
    {{6, 14690}, {7, 14695}, {2, 815}},
    {{6, 14690}, {7, 14695}},
    {{4, 2370}, {2, 815}},
    {{6, 14690}, {7, 14695}, {8, 31565}},
    {{6, 14690}, {7, 14695}, {9, 31570}},
    {{6, 14690}, {7, 14695}, {8, 31565}, {9, 31570}},
    {{1, 820}, {10, 31560}},
    {{11, 31575}, {12, 1420}, {2, 815}},
};

constexpr int32_t kCheckCaption = 31555;

Long twips(Long metrik) { return L_SystemMetrikTwips(metrik); }

// DrawTextA with DT_CALCRECT | DT_WORDBREAK: the rectangle the text needs
// when lines may be at most `rightPixels` wide, in pixels of the screen;
// 0 (nothing measured) for an empty text.
int32_t measureText(const std::string& text, const Font& font, int32_t& rightPixels, int32_t& bottomPixels) {
    if (text.empty()) return 0;
    const Screen& screen = desktop().screen();
    // 1440 twips make an inch of 25.4 mm, so at 15 twips per pixel this is 96 / 25.4, about 3.78
    // pixels per mm.
    double pixelsPerMm = 1440.0 / 25.4 / screen.twipsPerPixelX;
    double widest = 0;
    std::vector<std::string> lines = wrapText(text, rightPixels, font, pixelsPerMm);
    for (const std::string& line : lines) widest = std::max(widest, textWidth(font, line, pixelsPerMm));
    // rightPixels comes in as the wrapping limit and goes out as the widest line's width. Rounding
    // up keeps the label from being narrower than its text.
    rightPixels = int32_t(std::ceil(widest));
    bottomPixels = int32_t(std::ceil(double(lines.size()) * textHeight(font, pixelsPerMm)));
    return bottomPixels;
}

}  // namespace

std::string dontShowAgainKey() {
    return D_PfadVerbinden(einstellungen().glRegProgramm, "DontShowAgain", '\\');
}

// The controls have to exist before designLayout looks them up by name. Cmd indexes 1 to 4 match
// the entries of table_.
QV4MsgBoxV4Frm::QV4MsgBoxV4Frm() : FormModel("QV4MsgBoxV4Frm") {
    addControl("PictureIcon", ControlKind::PictureBox);
    addControl("lblText", ControlKind::QVLabel);
    addControl("chkDontShowAgain", ControlKind::CheckBox);
    for (int16_t i = 1; i <= 4; ++i) addControl("Cmd", ControlKind::CommandButton, i);
    addControl("ImageList", ControlKind::ImageList);
    designLayout();
}

// Every load starts from the form as designed, as a form that is loaded
// anew does: no tick left from an earlier showing, no size of an earlier text.
void QV4MsgBoxV4Frm::designLayout() {
    setCaption("Form1");
    FormModel::move(Left(), Top(), 7260, 2190);
    // SteuerelementeAnordnen does not move the picture or resize the buttons; it measures from
    // them, so changing these sizes shifts the whole layout.
    control("PictureIcon").move(120, 120, 855, 855);
    Control& label = control("lblText");
    label.move(1260, 120, 5655, 1455);
    label.setFontName("MS Sans Serif");
    label.setFontSize(8.25f);
    Control& check = control("chkDontShowAgain");
    check.move(900, 1500, 5955, 255);
    check.setCaption("Check1");
    check.setValue(0);
    const int32_t lefts[] = {2220, 3480, 4740, 6000};
    for (int16_t i = 1; i <= 4; ++i) control("Cmd", i).move(lefts[i - 1], 1800, 1095, 315);
}

Long QV4MsgBoxV4Frm::ShowDialog(const std::string& strText, Long nButtons, const std::string& strTitle) {
    text_ = strText;
    style_ = nButtons;
    title_ = strTitle.empty() ? einstellungen().glAppTitel : strTitle;
    // Stays 0 unless Click stores a button's value.
    result_ = 0;
    dialogHost().showModal(*this);
    Long result = result_;
    // The tick is read before Unload, while the form still holds this showing's state.
    dontShowAgain_ = control("chkDontShowAgain").Value() == 1;
    Unload();
    return result;
}

Long QV4MsgBoxV4Frm::ShowCheckDialog(const std::string& strText, const std::string& strDialogId, Long nButtons,
                                     const std::string& strTitle, Long nDefaultValue) {
    const std::string key = dontShowAgainKey();
    bool show = false;
    // An empty id shows no box and yields nDefaultValue, just like an id stored as "1".
    if (!strDialogId.empty())
        show = Reg_GetValue(reg::HKEY_CURRENT_USER, key, strDialogId, Variant("0")).toString() != "1";
    if (!show) return nDefaultValue;
    // The id belongs to this showing alone.
    struct ForgetId {
        // A destructor clears the id even when ShowDialog throws.
        std::string& id;
        ~ForgetId() { id.clear(); }
    } forget{dialogId_};
    dialogId_ = strDialogId;
    Long result = ShowDialog(strText, nButtons, strTitle);
    // The tick is stored whichever button was pressed. The answer itself is not kept: later calls
    // return their own nDefaultValue.
    if (dontShowAgain_) Reg_SetValue(reg::HKEY_CURRENT_USER, key, strDialogId, Variant("1"));
    return result;
}

// The order matters: the layout needs the measured label, iconFlag_ and count_, and the default
// button is checked against count_.
void QV4MsgBoxV4Frm::Form_Load() {
    designLayout();
    L_FormAnpassen(*this);
    TextGroesseBerechnen();
    IconSetzen();
    ButtonsAufbauen();
    SteuerelementeAnordnen();
    StandardButtonSetzen();
    LeerProzedur2(*this, MDIMain());
}

void QV4MsgBoxV4Frm::TextGroesseBerechnen() {
    Control& label = control("lblText");
    setCaption(title_);
    label.setCaption(text_);
    const Screen& screen = desktop().screen();
    // Half the screen in pixels: 28800 twips at 15 per pixel give a limit of 960.
    int32_t right = CLng(double(screen.widthTwips()) / 2 / screen.twipsPerPixelX);
    int32_t bottom = 0;
    Font font{label.FontName(), label.FontSize()};
    // An empty text measures 0, and the label then keeps the size it already has.
    if (measureText(text_, font, right, bottom) > 0) {
        label.setWidth(right * screen.twipsPerPixelX);
        label.setHeight(bottom * screen.twipsPerPixelY);
    }
}

void QV4MsgBoxV4Frm::IconSetzen() {
    Control& picture = control("PictureIcon");
    picture.setVisible(false);
    // The icon bits are compared as one number, so style 36 (32 + 4) gives 32, the question icon.
    // iconFlag_ is set for any nonzero value, and the layout goes by it.
    Long icon = style_ & 240;
    iconFlag_ = icon != 0;
    const char* key = icon == 16 ? "ID_CRITICAL" : icon == 32 ? "ID_QUESTION" : icon == 48 ? "ID_EXCLAMATION"
                      : icon == 64 ? "ID_INFORMATION" : nullptr;
    if (key) {
        picture.setProperty("Picture", key);
        picture.setVisible(true);
    }
}

// Entries start at 1 to match the Cmd indexes, so a set may hold at most four buttons. Style 36
// has code 4 and fills entries 1 and 2 with the values 6 and 7. A code past the last set leaves
// the table cleared and count_ at 0.
void QV4MsgBoxV4Frm::ButtonsAufbauen() {
    table_.fill(Schaltflaeche{});
    count_ = 0;
    Long code = style_ & 15;
    if (code >= Long(std::size(kButtonSets))) return;
    for (const ButtonEntry& b : kButtonSets[code]) {
        ++count_;
        table_[std::size_t(count_)] = {b.value, textdienst().GetText(b.text, 0, 0), true};
    }
}

void QV4MsgBoxV4Frm::SteuerelementeAnordnen() {
    // Frame width, frame height and title bar height in twips; they serve as spacing units and
    // allow for the window's border.
    const Long fx = twips(32), fy = twips(33), cy = twips(4);
    Control& picture = control("PictureIcon");
    Control& label = control("lblText");
    Control& check = control("chkDontShowAgain");
    const Long n = count_;
    const Long W = control("Cmd", 1).Width(), H = control("Cmd", 1).Height();
    const bool withId = !dialogId_.empty();

    if (iconFlag_) {
        label.setLeft(picture.Left() + picture.Width() + 7 * fx);
        // A label lower than the picture is centred on it: with the picture at 120, 855 high, and
        // a label of 195, the top is 120 + 427.5 - 97.5 = 450.
        label.setTop(label.Height() < picture.Height()
                         ? CLng(picture.Top() + picture.Height() / 2.0 - label.Height() / 2.0)
                         : picture.Top());
    } else {
        label.setLeft(4 * fx);
    }
    check.setCaption(textdienst().GetText(kCheckCaption, 0, 0));
    check.setVisible(false);
    // All four are hidden first, since the loop below only reaches the n buttons of this set.
    for (int16_t i = 1; i <= 4; ++i) control("Cmd", i).setVisible(false);

    // Button row with its gaps and two more units: two buttons of 1095 with fx = 60 give 2190 + 60
    // + 120 = 2370.
    const Long R = CLng(double(n * W + (n - 1) * fx + 2 * fx));
    const Long width = std::max(label.Left() + label.Width() + 2 * fx, R) + 2 * fx;
    // The picture's lower edge counts even when it is hidden, which sets a least height for the
    // box.
    const Long bottom = std::max(label.Top() + label.Height(), picture.Top() + picture.Height());
    const Long height = bottom + 10 * fy + H + cy + (withId ? 4 * fy : 0);
    FormModel::move(Left(), Top(), width, height);

    const Long L0 = CLng(width / 2.0 - R / 2.0);
    // Undoes the sums in height, so the buttons start at bottom + 5 * fy with or without the tick
    // box; its extra 4 * fy falls below them.
    const Long T = CLng(double(height - 5 * fy - H - cy)) - (withId ? 4 * fy : 0);
    for (int16_t i = 1; i <= n; ++i) {
        Control& b = control("Cmd", i);
        b.setLeft((fx + W) * (i - 1) + L0);
        b.setTop(T);
        b.setVisible(table_[std::size_t(i)].visible);
        b.setCaption(table_[std::size_t(i)].caption);
    }
    if (withId) {
        check.setVisible(true);
        check.setLeft(picture.Left());
        check.setTop(control("Cmd", 1).Top() + H + 2 * fy);
    }
}

void QV4MsgBoxV4Frm::StandardButtonSetzen() {
    Long code = style_ & 3840;
    Integer index = code == 0 ? 1 : code == 256 ? 2 : code == 512 ? 3 : code == 768 ? 4 : 0;
    // The bits count in steps of 256, so 256 means the second button. A position beyond the set,
    // such as 512 with two buttons, is not taken.
    if (index > 0 && count_ >= index) defaultButton_ = index;
}

void QV4MsgBoxV4Frm::Form_Activate() {
    // The default button when it is there to press; else the first button
    // that shows; with no button nothing holds the focus.
    if (defaultButton_ >= 1 && defaultButton_ <= count_ && control("Cmd", defaultButton_).Visible()) {
        L_FocusSetzen(control("Cmd", defaultButton_));
        return;
    }
    for (int16_t i = 1; i <= count_; ++i) {
        if (control("Cmd", i).Visible()) {
            L_FocusSetzen(control("Cmd", i));
            return;
        }
    }
}

// Clicks on other controls, the tick box among them, do not end the showing. Hide, unlike Unload,
// leaves the tick for ShowDialog to read.
void QV4MsgBoxV4Frm::Click(Control& c) {
    if (c.Name() != "Cmd" || c.Index() < 1 || c.Index() > 4) return;
    result_ = table_[std::size_t(c.Index())].value;
    Hide();
}

}  // namespace bau
