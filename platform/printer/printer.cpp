/*
 * Models the platform's printer as a surface measured in twips, with a font and a current
 * position. Text is split into lines, each drawn at the position, which then moves on; a full page
 * starts the next. Ending the document keeps it and hands it to the print output, killing it drops
 * it, and both leave an empty surface with the position back at 0.
 */
#include "platform/printer/printer.h"

#include "platform/printer/print_output.h"

namespace bau {

namespace {
// An inch is 1440 twips or 25.4 mm, so a millimetre is about 56.7 twips.
constexpr double kTwipsPerMm = 1440.0 / 25.4;
}  // namespace

Printer::Printer() : document_(kA4WidthTwips, kA4HeightTwips, kTwipsPerMm) {}

void Printer::setDevice(std::string deviceName, std::string driverName, std::string port) {
    deviceName_ = std::move(deviceName);
    driverName_ = std::move(driverName);
    port_ = std::move(port);
}

void Printer::setFontName(const std::string& v) {
    log_.enter("FontName", v);
    font_.name = v;
}

void Printer::setFontSize(double v) {
    log_.enter("FontSize", v);
    // Checked after logging but before the font is touched, so a refused size leaves the old one
    // in force.
    if (v <= 0) throw AutomationError(err::kInvalidPropertyValue, "Printer", errorText(err::kInvalidPropertyValue));
    font_.size = v;
}

void Printer::setFontBold(bool v) {
    log_.enter("FontBold", v);
    font_.bold = v;
}

void Printer::setFontItalic(bool v) {
    log_.enter("FontItalic", v);
    font_.italic = v;
}

void Printer::setFontUnderline(bool v) {
    log_.enter("FontUnderline", v);
    font_.underline = v;
}

void Printer::setCurrentX(double v) {
    log_.enter("CurrentX", v);
    x_ = v;
}

void Printer::setCurrentY(double v) {
    log_.enter("CurrentY", v);
    y_ = v;
}

void Printer::setScaleMode(int16_t mode) {
    log_.enter("ScaleMode", mode);
    // Positions and page size are kept in twips throughout, so no other mode is accepted.
    if (mode != vbTwips) throw AutomationError(err::kInvalidPropertyValue, "Printer", errorText(err::kInvalidPropertyValue));
}

double Printer::TextWidth(const std::string& text) {
    log_.enter("TextWidth", text);
    return document_.textWidth(font_, text);
}

double Printer::TextHeight(const std::string& text) {
    log_.enter("TextHeight", text);
    return document_.textHeight(font_);
}

void Printer::ensurePage() {
    if (document_.empty()) document_.newPage();
}

void Printer::printLine(const std::string& line, bool lineEnd) {
    double h = document_.textHeight(font_);
    // The test for y_ above 0 keeps a line taller than the page from starting one page after
    // another: at the top it is drawn where it is. x_ is kept across the break.
    if (y_ + h > kA4HeightTwips && y_ > 0) {
        document_.newPage();
        y_ = 0;
    }
    // An empty line draws nothing but still moves the position down when it ends.
    if (!line.empty()) document_.text(x_, y_, line, font_);
    if (lineEnd) {
        x_ = 0;
        y_ += h;
    } else {
        // The next Print goes on right behind this text.
        x_ += document_.textWidth(font_, line);
    }
}

void Printer::Print(const std::string& text, bool lineEnd) {
    log_.enter("Print", text, lineEnd);
    ensurePage();
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            printLine(text.substr(start), lineEnd);
            return;
        }
        // Drops the carriage return of a CR LF pair. For "a\r\nb" the break is at 2 and the end at
        // 1, so "a" is printed as an ended line, then "b" with the caller's lineEnd.
        std::size_t end = nl > start && text[nl - 1] == '\r' ? nl - 1 : nl;
        printLine(text.substr(start, end - start), true);
        start = nl + 1;
    }
}

void Printer::NewPage() {
    log_.enter("NewPage");
    // On an empty document this begins a first page, which stays blank, before the one that is
    // printed on next.
    ensurePage();
    document_.newPage();
    x_ = 0;
    y_ = 0;
}

void Printer::EndDoc() {
    log_.enter("EndDoc");
    // An empty document is neither kept nor written.
    if (!document_.empty()) {
        finished_.push_back(document_);
        writePrintOutput(finished_.back(), "drucker");
    }
    document_ = Surface(kA4WidthTwips, kA4HeightTwips, kTwipsPerMm);
    x_ = 0;
    y_ = 0;
}

void Printer::KillDoc() {
    log_.enter("KillDoc");
    document_ = Surface(kA4WidthTwips, kA4HeightTwips, kTwipsPerMm);
    x_ = 0;
    y_ = 0;
}

// Works through the call log: while the printer is unavailable, each member that logs its call
// fails at that point, before it changes anything.
void Printer::setAvailable(bool available) {
    if (available)
        log_.failAlways(0, {});
    else
        log_.failAlways(kPrinterError, errorText(kPrinterError));
}

}  // namespace bau
