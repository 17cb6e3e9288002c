#pragma once
// `Call02Bas`: the two dialogs of the client application that the server
// drives -- the input form (`Eingabeformular`) and the text-module picker
// (`Textbausteinformular`) -- and the start form `frmStartForm`.
//
// The client hands its forms in as `ClientForm`s: headless forms whose
// members are reached by name, as a late-bound call reaches them. A member
// the form does not have raises 438 (object does not support this property
// or method) and reaches the caller untouched. The forms are shown modally
// through the apartment's dialog host and unloaded after every showing.
//
// Invariant: the main form's mouse pointer is back at the default when
// `ShowTextModuleDialog` returns, whichever way it leaves.

#include "base/basic_types.h"
#include "base/variant.h"
#include "platform/dialog/form_model.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace bau {

// A form of the client application, reached by member name. The default
// members are a map of values (indexed ones by name and index) that a
// derived form may override; a member that was never declared raises 438.
class ClientForm : public FormModel {
public:
    explicit ClientForm(std::string name) : FormModel(std::move(name)) {}

    // Declares a member, so that writing and reading it works.
    void declareMember(const std::string& member, Variant initial = Variant());

    virtual void letMember(const std::string& member, const Variant& value,
                           std::optional<Long> index = std::nullopt);
    virtual Variant getMember(const std::string& member, std::optional<Long> index = std::nullopt) const;
    // A member of one of the form's controls; a missing control or a
    // property the control does not declare raises 438 as well.
    virtual void letControlMember(const std::string& control, const std::string& member, const Variant& value);

    // What was written to an indexed member (Empty when never written).
    Variant memberAt(const std::string& member, Long index) const;

private:
    [[noreturn]] void noSuchMember(const std::string& member) const;
    std::map<std::string, Variant> members_;
    std::map<std::pair<std::string, Long>, Variant> indexed_;
};

// Hands the client's forms to the apartment (nullptr takes one back).
void setEingabeformular(std::shared_ptr<ClientForm> form);
void setTextbausteinformular(std::shared_ptr<ClientForm> form);

// The input dialog: caption, label, the three values of "ImText" and, when
// given, the password character of its control "Im". The answer is the
// form's "Eingabe".
Variant ShowInputDialog(const std::string& caption, const std::string& label, const Variant& firstValue,
                        Integer secondValue, const std::string& thirdValue,
                        const Variant& PasswordChar = Variant::missing());

// The text-module picker: confirmed is the picker's "pOk" as Integer, and 0
// whenever the chosen record number ("pSaNr", rounded) is not above 0.
void ShowTextModuleDialog(const std::string& pTbNr, const std::string& pFilter, Integer& confirmed,
                          Long& recordNumber, bool TopMost);

// The start picture: a file the host names, with its size in pixels.
struct Startbild {
    std::string fileName;
    Long widthPixels = 0;
    Long heightPixels = 0;
};

// The splash window: its picture box `Picture1` takes the start picture,
// the form takes the picture's size and stands in the middle of the screen.
class frmStartForm : public FormModel {
public:
    explicit frmStartForm(Startbild bild);
    // Loads the form, which shows it at once.
    void Show();

protected:
    void Form_Load() override;

private:
    Startbild bild_;
};

}  // namespace bau
