/*
 * Drives forms that belong to the client: values go in by member name, the form is shown modally,
 * the answer is read back and the form unloaded. g_call02 holds the forms per apartment, so one
 * has to be handed in there before its dialog function is called. ClientForm supplies the store
 * behind the member names, and a member must be declared before it is written or read. The start
 * form shares none of this; it centres a picture on the screen.
 */
#include "documents/client_dialogs.h"

#include "base/host_form.h"
#include "base/numbers.h"
#include "core/apartment.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "platform/dialog/dialog_host.h"

namespace bau {

namespace {

struct Call02State {
    std::shared_ptr<ClientForm> Eingabeformular;
    std::shared_ptr<ClientForm> Textbausteinformular;
};
PerApartment<Call02State> g_call02;

// A form that was never handed in is an object variable that is Nothing.
ClientForm& handedIn(const std::shared_ptr<ClientForm>& form) {
    if (!form) throw AutomationError(91, "Call02Bas", errorText(91));
    // The caller gets a plain reference without a share in the ownership, so the form must be kept
    // alive elsewhere until the dialog is done with.
    return *form;
}

}  // namespace

void ClientForm::noSuchMember(const std::string& member) const {
    throw AutomationError(err::kNoSuchMember, Name(), errorText(err::kNoSuchMember) + " (" + member + ")");
}

void ClientForm::declareMember(const std::string& member, Variant initial) {
    members_[member] = std::move(initial);
}

void ClientForm::letMember(const std::string& member, const Variant& value, std::optional<Long> index) {
    auto it = members_.find(member);
    if (it == members_.end()) noSuchMember(member);
    // Indexed values live in a map of their own: writing ImText with 1, 2 and 3 leaves the plain
    // ImText value alone.
    if (index)
        indexed_[{member, *index}] = value;
    else
        it->second = value;
}

Variant ClientForm::getMember(const std::string& member, std::optional<Long> index) const {
    auto it = members_.find(member);
    if (it == members_.end()) noSuchMember(member);
    if (!index) return it->second;
    return memberAt(member, *index);
}

Variant ClientForm::memberAt(const std::string& member, Long index) const {
    auto it = indexed_.find({member, index});
    return it == indexed_.end() ? Variant() : it->second;
}

void ClientForm::letControlMember(const std::string& control, const std::string& member, const Variant& value) {
    Control* c = findControl(control);
    if (!c) noSuchMember(control + "." + member);
    c->setProperty(member, value.toString());
}

void setEingabeformular(std::shared_ptr<ClientForm> form) { g_call02.get().Eingabeformular = std::move(form); }
void setTextbausteinformular(std::shared_ptr<ClientForm> form) {
    g_call02.get().Textbausteinformular = std::move(form);
}

Variant ShowInputDialog(const std::string& caption, const std::string& label, const Variant& firstValue,
                        Integer secondValue, const std::string& thirdValue, const Variant& PasswordChar) {
    ClientForm& form = handedIn(g_call02.get().Eingabeformular);
    form.letMember("frmCaption", caption);
    form.letMember("LCaption", label);
    form.letMember("ImText", firstValue, 1);
    form.letMember("ImText", secondValue, 2);
    form.letMember("ImText", thirdValue, 3);
    if (!PasswordChar.isMissing()) form.letControlMember("Im", "PasswordChar", PasswordChar);
    dialogHost().showModal(form);
    // The answer is fetched ahead of Unload, while the form is still loaded.
    Variant result = form.getMember("Eingabe");
    form.Unload();
    return result;
}

void ShowTextModuleDialog(const std::string& pTbNr, const std::string& pFilter, Integer& confirmed,
                          Long& recordNumber, bool TopMost) {
    ClientForm& form = handedIn(g_call02.get().Textbausteinformular);
    form.letMember("TopMost", TopMost);
    form.letMember("pTbNr", pTbNr);
    form.letMember("pFilter", pFilter);
    {
        // The hourglass only while the picker is shown.
        BusyPointer busy;
        dialogHost().showModal(form);
    }
    confirmed = form.getMember("pOk").toInteger();
    Variant saNr = form.getMember("pSaNr");
    // A text goes through Val, so "0815" gives 815; Empty counts as 0.
    recordNumber = CLng(saNr.isString() ? Val(saNr.toString()) : saNr.isEmpty() ? 0.0 : saNr.toDouble());
    // The number itself is passed on unchanged: -1 stays -1 and only the confirmation is taken
    // back.
    if (recordNumber <= 0) confirmed = 0;
    form.Unload();
}

frmStartForm::frmStartForm(Startbild bild) : FormModel("frmStartForm"), bild_(std::move(bild)) {
    addControl("Picture1", ControlKind::PictureBox);
}

void frmStartForm::Form_Load() {
    Control& picture = control("Picture1");
    const Screen& screen = desktop().screen();
    picture.setProperty("Picture", bild_.fileName);
    // The picture box sizes itself to its picture.
    picture.move(0, 0, bild_.widthPixels * screen.twipsPerPixelX, bild_.heightPixels * screen.twipsPerPixelY);
    // All sizes are in twips: 400 pixels at 15 twips make a width of 6000, which on a screen 15360
    // wide starts at 4680.
    int32_t width = picture.Width(), height = picture.Height();
    // A picture larger than the screen leaves the form's corner off screen.
    move((screen.widthTwips() - width) / 2, (screen.heightTwips() - height) / 2, width, height);
}

void frmStartForm::Show() {
    beginModal();
    // Events already waiting get their turn before the caller goes on.
    doEvents();
}

}  // namespace bau
