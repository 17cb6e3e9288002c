/*
 * Gives each apartment one helper service, made at the first request, and implements the recording
 * default. Calls for help and for the field editor only add a line to the record, while the two
 * text operations go straight to the shared placeholder routines. Setting another service drops
 * the apartment's hold on the old one, so a reference obtained before that must not be used
 * afterwards unless someone else keeps the object.
 */
#include "platform/helperservice/hilfsdienst.h"

#include "core/apartment.h"
#include "platform/dialog/form_model.h"
#include "platform/helperservice/placeholders.h"

namespace bau {

namespace {

struct HelperServiceState {
    std::shared_ptr<Hilfsdienst> service;
};
PerApartment<HelperServiceState> helperServiceState;

}  // namespace

// Ends in the virtual overload, so a service overrides one method and receives both kinds of call.
void Hilfsdienst::KontextHilfe(const FormModel& form, const std::string& topic, const std::string& extra) {
    KontextHilfe(form.Name(), topic, extra);
}

// Topic and extra are not recorded: calls that differ only in those leave equal lines.
void RecordingHelperService::KontextHilfe(const std::string& formName, const std::string&, const std::string&) {
    calls_.push_back("KontextHilfe " + formName);
}

std::string RecordingHelperService::TextErsetzen(const std::string& text, const std::string& search,
                                                 const std::string& replacement) {
    return replaceAll(text, search, replacement);
}

std::string RecordingHelperService::PlatzhalterFormatieren(const std::string& tmpl,
                                                           const std::vector<std::string>& values) {
    return fillPlaceholders(tmpl, values);
}

void RecordingHelperService::TextfeldBearbeiten(int16_t number, Control*& box) {
    // A null box is allowed; the line then ends after the number.
    calls_.push_back("TextfeldBearbeiten " + std::to_string(number) + (box ? " " + box->key() : std::string()));
}

void RecordingHelperService::setHilfsTexte(std::string text1, std::string text2) {
    hilfsText1_ = std::move(text1);
    hilfsText2_ = std::move(text2);
}

Hilfsdienst& hilfsdienst() {
    HelperServiceState& s = *helperServiceState;
    if (!s.service) s.service = std::make_shared<RecordingHelperService>();
    return *s.service;
}

void setHilfsdienst(std::shared_ptr<Hilfsdienst> service) { helperServiceState->service = std::move(service); }

}  // namespace bau
