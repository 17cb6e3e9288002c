#pragma once
// The suite's print preview `Paginor_4` as the server's print routines and
// page legends use it. One object builds one document of pages; each page
// has four areas -- 1 page header, 2 legend, 3 page footer, 4 list body --
// and y counts from the top of an area, x from the left margin up to
// `UsableWidth`. The unit is a tenth of a millimetre; an "H" document is A4
// upright, any other orientation A4 across.
//
// Every call is recorded in the call log with its arguments as passed, and
// drawn on a recording surface (surface.h). Page events go to the
// subscribed sinks: `NewPage`(0) when a page begins (the first with
// StartDocument, the next ones when the body is full, on EnsureSpace or on
// NewPage), `EndPage`(0) when it is complete. While an event runs, nothing
// starts a new page. A sink that fails does not stop the document: the
// failure is kept in eventFailures() and the page goes on.
//
// The operations carry the names both families of callers use: PrintText
// and PrintCaption, LineFeed and AdvanceLines, MoveDown and AdvanceY,
// SetPosition and SetCurrentY, GetPosition and GetCurrentY, DrawRule and
// MarkLine, SetHeadField and SetPageField, RegionGap and AreaGap,
// HeadHeight and HeaderHeight, FootHeight and FooterHeight are the same
// operation under two names (the log shows the name used). Setting a
// property is logged as "Let HeadHeight(0)".
//
// The page geometry follows the paper and orientation; a test may set it
// (`setGeometry`) to reproduce a given page. From the top margin down: the
// header, the legend right under it, a gap, the body, a gap, the footer
// ending at the bottom margin -- so header, legend, body and footer heights
// and two gaps make the page, as the legends' page frames count it.
//
// The footer area is 350 units high by default, room for a footer block of
// a framed field and two lines under it (the measurement sheets' footer,
// the site diary's letterhead). A page whose footer area was drawn into
// (positioned in or drawn on, area 3) keeps that footer alone: the
// component's own footer lines are left out, so they never overprint it.
//
// The font, pen, fill and position of the document are kept aside while an
// event runs, so a legend drawn at the end of a page does not change the
// list's own font or line on the next page.

#include "platform/printer/call_log.h"
#include "platform/printer/property_bag.h"
#include "platform/printer/surface.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bau {

class PaginorEvents {
public:
    virtual ~PaginorEvents() = default;
    virtual void NewPage(int32_t PageType) = 0;
    virtual void EndPage(int32_t PageType) = 0;
};

inline constexpr int32_t kAreaHeader = 1;
inline constexpr int32_t kAreaLegend = 2;
inline constexpr int32_t kAreaFooter = 3;
inline constexpr int32_t kAreaBody = 4;

// A page geometry set from outside, in layout units, to reproduce a given
// page (a usable width of 2200, a legend of a given height). A value left
// empty keeps what the paper and the orientation give. The paper grows
// when the regions need more room than it has.
struct PageGeometry {
    std::optional<int32_t> usableWidth, headHeight, legendHeight, bodyHeight, footHeight, gap;
};

class Paginor_4 {
public:
    static constexpr double kUnitsPerMm = 10;

    Paginor_4();

    // Sinks receive the page events until removed; a sink removes itself
    // before it is destroyed.
    void addEventSink(PaginorEvents* sink);
    void removeEventSink(PaginorEvents* sink);
    bool hasEventSink(const PaginorEvents* sink) const;

    // Sets the page geometry; not a call of the component, so not logged.
    // Takes effect at once (and for the paper at the next StartDocument).
    void setGeometry(const PageGeometry& geometry);

    // Document.
    bool StartDocument(int32_t mode, int32_t copies, const std::string& title, const std::string& orientation,
                       int32_t flags);
    void StartDocument(int32_t mode, int32_t copies, const std::string& title, const std::string& orientation,
                       int32_t flags, bool& started);
    void EndDocument();
    void NewPage(int32_t a = 0, int32_t b = 0);
    // Output of the finished document: shown in the preview (value
    // argument) or printed (reference argument). Both write the pages to the
    // print output folder when one is set.
    void ShowDocument(int32_t how);
    void PrintDocument(int32_t& how);

    // Set-up of the page layout and the job.
    void LoadHeadLayout(const std::string& fileName);
    void SelectLayout(const std::string& name);
    void SetPlaceholders(const std::vector<std::pair<std::string, std::string>>& table);
    void SetJobValue(int32_t value);
    void SetProjectText(const std::string& text);
    void SetFooterStamp(const std::string& text);
    void SetProgramName(const std::string& text);
    void SetVersion(const std::string& text);
    void SetInstallationId(const std::string& text);
    void ApplySettings(const PropertyBag& bag);

    // Page geometry, in tenths of a millimetre. Reading a property is a call
    // of the component too: it is logged and can be made to fail.
    int32_t PageNumber() const;
    int32_t UsableWidth() const;
    int32_t HeadHeight() const;
    int32_t HeaderHeight() const;
    void setHeadHeight(int32_t v);
    void setHeaderHeight(int32_t v);
    int32_t LegendHeight() const;
    void setLegendHeight(int32_t v);
    int32_t BodyHeight() const;
    int32_t FootHeight() const;
    int32_t FooterHeight() const;
    int32_t RegionGap() const;
    int32_t AreaGap() const;
    int32_t LayoutMode() const;
    void setLayoutMode(int32_t v);
    std::string VersionText() const;
    std::string FooterText2() const;
    std::string FooterText3() const;

    // Text.
    void SetFont(std::optional<std::string> name = std::nullopt, std::optional<double> size = std::nullopt,
                 std::optional<bool> bold = std::nullopt, std::optional<bool> italic = std::nullopt,
                 std::optional<bool> underline = std::nullopt, std::optional<bool> sixth = std::nullopt);
    void PrintText(int32_t x, const std::string& text, int32_t align, bool lineBreak, int16_t a = -1, int32_t b = 0,
                   const std::string& c = std::string());
    void PrintCaption(int32_t x, const std::string& text, int32_t align, bool endLine, int16_t a = -1, int32_t b = 0,
                      const std::string& c = std::string());
    // Text wrapped between x1 and x2, line after line.
    void PrintTextBlock(int32_t x1, int32_t x2, const std::string& text, int32_t a = -1, int32_t b = -1,
                        double spacing = 3.0);
    double TextWidth(const std::string& text);
    double TextHeight(const std::string& text);
    std::string FitText(const std::string& text, int32_t width);

    // Position.
    void LineFeed(double lines);
    void AdvanceLines(double lines);
    void MoveDown(int32_t units);
    void AdvanceY(int32_t units);
    void SetPosition(int32_t y, int32_t area);
    void SetCurrentY(int32_t y, int32_t area);
    int32_t GetPosition(int32_t area);
    int32_t GetCurrentY(int32_t area);
    void SetX(int32_t x);
    // A new page when less than `units` remain in the body; -1 when it began one.
    int32_t EnsureSpace(int32_t units);
    void EnsureSpace(int32_t units, int32_t& result);

    // Drawing.
    void SetPen(int32_t colour, int32_t style, int32_t width);
    void SetFill(std::optional<int32_t> style = std::nullopt, std::optional<int32_t> colour = std::nullopt,
                 std::optional<int32_t> third = std::nullopt);
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t area);
    void DrawBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t area);
    void DrawPicture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& file, int32_t area,
                     int32_t mode);
    // A rule under the current line from x1 to x2 (across the usable width
    // when x2 is not right of x1).
    void DrawRule(int32_t a, int32_t b, int32_t x1, int32_t x2, int32_t area);
    void MarkLine(int32_t a, int32_t b, int32_t x1, int32_t x2, int32_t area);
    void SetHeadField(int32_t field, const std::string& text);
    void SetPageField(int32_t field, const std::string& text);

    // What was recorded.
    CallLog& log() { return log_; }
    const CallLog& log() const { return log_; }
    const Surface& surface() const { return surface_; }
    const std::string& title() const { return title_; }
    bool documentOpen() const { return open_; }
    bool documentEnded() const { return ended_; }
    int32_t outputs() const { return outputs_; }
    const std::vector<std::string>& eventFailures() const { return eventFailures_; }
    const std::map<int32_t, std::string>& pageFields() const { return fields_; }
    const PropertyBag& settings() const { return settings_; }
    // The left margin on the paper: x 0 of every area.
    double left() const;

private:
    int32_t usableWidth() const;
    int32_t bodyHeight() const;
    double paperWidth() const;
    double paperHeight() const;
    std::string versionText() const;
    double areaTop(int32_t area) const;
    double bodyBottom() const;
    double lineHeight() const;
    void beginPage();
    void finishPage();
    void breakPage();
    void breakWhenFull(double needed);
    void raise(bool newPage);
    void printAt(int32_t x, const std::string& text, int32_t align, bool lineBreak);
    void setPos(int32_t y, int32_t area);
    int32_t getPos(int32_t area) const;
    void rule(int32_t x1, int32_t x2);
    void output();

    mutable CallLog log_{"Paginor_4"};
    Surface surface_;
    std::vector<PaginorEvents*> sinks_;
    std::vector<std::string> eventFailures_;
    bool landscape_ = false;
    bool open_ = false;
    bool ended_ = false;
    bool inEvent_ = false;
    int32_t page_ = 0;
    int32_t outputs_ = 0;
    std::string title_;
    int32_t headHeight_ = 200, legendHeight_ = 100, footHeight_ = 350, gap_ = 20;
    bool footerUsed_ = false;  // this page's footer area was drawn into
    std::optional<int32_t> usableWidthSet_, bodyHeightSet_;
    int32_t layoutMode_ = 0;
    int32_t jobValue_ = 0;
    std::string headLayout_, layoutName_, projectText_, footerStamp_, programName_, version_, installationId_;
    std::vector<std::pair<std::string, std::string>> placeholders_;
    PropertyBag settings_;
    std::map<int32_t, std::string> fields_;
    Font font_;
    Pen pen_;
    std::optional<int32_t> fill_;
    double x_ = 0;
    double y_ = 0;  // page coordinates
    int32_t area_ = kAreaBody;
};

}  // namespace bau
