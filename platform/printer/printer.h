#pragma once
// The platform's current printer as the server uses it: the input/output
// error dialog prints its report on it line by line. This stand-in records
// every call and draws the text on a recording surface in twips on A4
// paper; a finished document (EndDoc) is kept and, when a print output
// folder is set (print_output.h), written there as SVG pages.
//
// Like the platform's printer it starts a document with the first output,
// moves to a new page when a line would run past the paper, and after a
// line sets CurrentX back to 0 and CurrentY to the next line. A printer that
// is not available raises error 482 on every call.

#include "platform/printer/call_log.h"
#include "core/status.h"
#include "platform/printer/surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

inline constexpr int32_t kPrinterError = err::kPrinterError;
inline constexpr int16_t vbTwips = 1;
inline constexpr double kA4WidthTwips = 11906;
inline constexpr double kA4HeightTwips = 16838;

class Printer {
public:
    Printer();

    std::string DeviceName() const { return deviceName_; }
    std::string DriverName() const { return driverName_; }
    std::string Port() const { return port_; }
    void setDevice(std::string deviceName, std::string driverName, std::string port);

    std::string FontName() const { return font_.name; }
    void setFontName(const std::string& v);
    double FontSize() const { return font_.size; }
    void setFontSize(double v);
    bool FontBold() const { return font_.bold; }
    void setFontBold(bool v);
    bool FontItalic() const { return font_.italic; }
    void setFontItalic(bool v);
    bool FontUnderline() const { return font_.underline; }
    void setFontUnderline(bool v);

    double CurrentX() const { return x_; }
    void setCurrentX(double v);
    double CurrentY() const { return y_; }
    void setCurrentY(double v);
    // Only twips are kept; another scale mode raises error 380.
    int16_t ScaleMode() const { return vbTwips; }
    void setScaleMode(int16_t mode);
    double Width() const { return kA4WidthTwips; }
    double Height() const { return kA4HeightTwips; }
    double ScaleWidth() const { return kA4WidthTwips; }
    double ScaleHeight() const { return kA4HeightTwips; }
    // The page being printed, 1-based (0 before the first output).
    int32_t Page() const { return static_cast<int32_t>(document_.pageCount()); }

    double TextWidth(const std::string& text);
    double TextHeight(const std::string& text);
    // Prints the text at CurrentX/CurrentY. With a line end (the default)
    // the next output goes to the start of the next line; without, it
    // follows the text on the same line. CR LF inside the text starts lines.
    void Print(const std::string& text = std::string(), bool lineEnd = true);
    void NewPage();
    void EndDoc();
    void KillDoc();

    // Recording and fault planning.
    CallLog& log() { return log_; }
    const CallLog& log() const { return log_; }
    // Not available: every call raises error 482 (no printer installed).
    void setAvailable(bool available);
    const Surface& currentDocument() const { return document_; }
    const std::vector<Surface>& documents() const { return finished_; }

private:
    void ensurePage();
    void printLine(const std::string& line, bool lineEnd);

    std::string deviceName_ = "Bauserver-Drucker";
    std::string driverName_ = "svg";
    std::string port_ = "FILE:";
    Font font_;
    double x_ = 0, y_ = 0;
    Surface document_;
    std::vector<Surface> finished_;
    CallLog log_{"Printer"};
};

}  // namespace bau
