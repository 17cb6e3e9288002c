#pragma once
// The suite's helper service `Hilfsdienst`: the debug switch, context help
// for a form, text replacement and placeholder filling, and the few further
// operations that single callers use. One object per apartment, created at
// its first use and kept.
//
// This build has no help viewer and no field editor of the suite: context
// help and the field editor are recorded and do nothing else, the debug
// switch is off until set. The default service is therefore also the one
// tests use: they set the switch and read the record.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bau {

class Control;
class FormModel;

class Hilfsdienst {
public:
    virtual ~Hilfsdienst() = default;
    virtual bool IstDebugModus() = 0;
    // Shows the help of a form (forms call it on F1).
    virtual void KontextHilfe(const std::string& formName, const std::string& topic, const std::string& extra) = 0;
    void KontextHilfe(const FormModel& form, const std::string& topic, const std::string& extra);
    virtual std::string TextErsetzen(const std::string& text, const std::string& search,
                                     const std::string& replacement) = 0;
    // "{1}" takes values[0], "{2}" values[1] ...
    virtual std::string PlatzhalterFormatieren(const std::string& tmpl, const std::vector<std::string>& values) = 0;
    // The field editor on Ctrl+R: works on the text box in its own way and
    // hands back the box that gets the focus afterwards.
    virtual void TextfeldBearbeiten(int16_t number, Control*& box) = 0;
    // Two texts the text-document controller hands on to the text server.
    virtual std::string HilfsText1() = 0;
    virtual std::string HilfsText2() = 0;
};

class RecordingHelperService : public Hilfsdienst {
public:
    bool IstDebugModus() override { return debug_; }
    void setDebugModus(bool on) { debug_ = on; }

    using Hilfsdienst::KontextHilfe;
    void KontextHilfe(const std::string& formName, const std::string& topic, const std::string& extra) override;
    std::string TextErsetzen(const std::string& text, const std::string& search,
                             const std::string& replacement) override;
    std::string PlatzhalterFormatieren(const std::string& tmpl, const std::vector<std::string>& values) override;
    // Leaves the box and its text as they are.
    void TextfeldBearbeiten(int16_t number, Control*& box) override;
    std::string HilfsText1() override { return hilfsText1_; }
    std::string HilfsText2() override { return hilfsText2_; }
    void setHilfsTexte(std::string text1, std::string text2);

    // "KontextHilfe Error01Frm", "TextfeldBearbeiten 1 SE1" ...
    const std::vector<std::string>& calls() const { return calls_; }

private:
    bool debug_ = false;
    std::string hilfsText1_ = "Bauserver";
    std::string hilfsText2_ = "Hilfsdienst";
    std::vector<std::string> calls_;
};

// The apartment's helper service; a RecordingHelperService until one is set.
Hilfsdienst& hilfsdienst();
// Sets the apartment's helper service; nullptr returns to a fresh default.
void setHilfsdienst(std::shared_ptr<Hilfsdienst> service);

}  // namespace bau
