/*
 * Lays out a printed document on a surface of pages: it works out where header, legend, body and
 * footer lie, breaks pages, lets event sinks draw on each page and adds its own title, fields and
 * footer. StartDocument fixes the sheet and opens page 1; each break finishes the current page and
 * begins the next; EndDocument finishes the last one. Geometry and settings that shape the sheet
 * or the font must therefore be given before StartDocument. Public calls go through the log first,
 * which can make them fail before they change anything.
 */
#include "platform/printer/paginor.h"

#include "platform/printer/print_output.h"
#include "core/status.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace bau {

namespace {

constexpr double kShortSide = 2100;
constexpr double kLongSide = 2970;
constexpr double kMargin = 100;
constexpr double kFooterInset = 10;

// Throws before the caller assigns, so a refused value leaves its field as it was. The member's
// name goes into the error source.
int32_t checkedHeight(int32_t v, const char* member) {
    if (v < 0) throw AutomationError(err::kInvalidPropertyValue, std::string("Paginor_4:") + member, errorText(err::kInvalidPropertyValue));
    return v;
}

}  // namespace

Paginor_4::Paginor_4() : surface_(kShortSide, kLongSide, kUnitsPerMm) {}

void Paginor_4::addEventSink(PaginorEvents* sink) {
    // Null and a sink already in the list are ignored, so one sink gets each event once. The list
    // holds bare pointers: a sink must be removed before it is destroyed.
    if (sink && std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
}

void Paginor_4::removeEventSink(PaginorEvents* sink) {
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

bool Paginor_4::hasEventSink(const PaginorEvents* sink) const {
    return std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end();
}

// Values left out keep their present setting. They are taken in this order, so a negative one
// throws after those before it have been set.
void Paginor_4::setGeometry(const PageGeometry& g) {
    if (g.usableWidth) usableWidthSet_ = checkedHeight(*g.usableWidth, "UsableWidth");
    if (g.headHeight) headHeight_ = checkedHeight(*g.headHeight, "HeadHeight");
    if (g.legendHeight) legendHeight_ = checkedHeight(*g.legendHeight, "LegendHeight");
    if (g.bodyHeight) bodyHeightSet_ = checkedHeight(*g.bodyHeight, "BodyHeight");
    if (g.footHeight) footHeight_ = checkedHeight(*g.footHeight, "FootHeight");
    if (g.gap) gap_ = checkedHeight(*g.gap, "RegionGap");
}

// ---- geometry ------------------------------------------------------------

double Paginor_4::left() const { return kMargin; }

int32_t Paginor_4::usableWidth() const {
    if (usableWidthSet_) return *usableWidthSet_;
    // Portrait gives 2100 - 200 = 1900, landscape 2970 - 200 = 2770.
    return static_cast<int32_t>((landscape_ ? kLongSide : kShortSide) - 2 * kMargin);
}

// The paper: the orientation's sheet, wider or longer when a set geometry
// needs it.
double Paginor_4::paperWidth() const {
    // A set width of 2500 in portrait needs 2500 + 200 = 2700, so the sheet grows from 2100 to
    // 2700.
    return std::max<double>(landscape_ ? kLongSide : kShortSide, usableWidth() + 2 * kMargin);
}

double Paginor_4::paperHeight() const {
    double sheet = landscape_ ? kShortSide : kLongSide;
    // Only a set body height can lengthen the sheet; otherwise the body is fitted into it. A body
    // of 3000 with no header, legend, footer or gap needs 100 + 3000 + 100 = 3200, more than the
    // 2970 of a portrait sheet.
    if (!bodyHeightSet_) return sheet;
    return std::max(sheet, areaTop(kAreaBody) + *bodyHeightSet_ + gap_ + footHeight_ + kMargin);
}

// The legend continues the page header without a gap; one gap lies above
// the body and one below it. A drawing that adds header, legend, body and
// footer heights and two gaps (a page frame, a rule from the legend through
// the body) so ends where the areas do.
double Paginor_4::areaTop(int32_t area) const {
    double head = kMargin;
    double legend = head + headHeight_;
    // With header 200, legend 50 and gap 20 the header starts at 100, the legend at 300 and the
    // body at 370. With neither header nor legend the gap falls away and the body starts at the
    // margin.
    double body = legend + legendHeight_ + (headHeight_ > 0 || legendHeight_ > 0 ? gap_ : 0);
    switch (area) {
        case kAreaHeader: return head;
        case kAreaLegend: return legend;
        case kAreaFooter:
            // A set body pushes the footer down behind it; otherwise the footer stands on the
            // bottom margin and the body takes what is left. This must read bodyHeightSet_ and not
            // call bodyHeight(), which asks for the footer's top itself.
            if (bodyHeightSet_) return body + *bodyHeightSet_ + gap_;
            return (landscape_ ? kShortSide : kLongSide) - kMargin - footHeight_;
        default: return body;
    }
}

int32_t Paginor_4::bodyHeight() const {
    if (bodyHeightSet_) return *bodyHeightSet_;
    // In portrait with footer 100, gap 20 and the body at 370, the footer starts at 2770 and the
    // body gets 2770 - 20 - 370 = 2380. Zero when header and footer leave no room.
    return std::max(0, static_cast<int32_t>(areaTop(kAreaFooter) - gap_ - areaTop(kAreaBody)));
}

double Paginor_4::bodyBottom() const { return areaTop(kAreaBody) + bodyHeight(); }

double Paginor_4::lineHeight() const { return textHeight(font_, kUnitsPerMm); }

std::string Paginor_4::versionText() const {
    if (programName_.empty()) return version_;
    return version_.empty() ? programName_ : programName_ + " " + version_;
}

// These getters leave a line in the record, and a planned failure can hit them as well. Code
// within the class uses the fields and the lower-case methods instead, so its own reads do not
// show up as calls.
int32_t Paginor_4::PageNumber() const { log_.enter("PageNumber"); return page_; }
int32_t Paginor_4::UsableWidth() const { log_.enter("UsableWidth"); return usableWidth(); }
int32_t Paginor_4::HeadHeight() const { log_.enter("HeadHeight"); return headHeight_; }
int32_t Paginor_4::HeaderHeight() const { log_.enter("HeaderHeight"); return headHeight_; }
int32_t Paginor_4::LegendHeight() const { log_.enter("LegendHeight"); return legendHeight_; }
int32_t Paginor_4::BodyHeight() const { log_.enter("BodyHeight"); return bodyHeight(); }
int32_t Paginor_4::FootHeight() const { log_.enter("FootHeight"); return footHeight_; }
int32_t Paginor_4::FooterHeight() const { log_.enter("FooterHeight"); return footHeight_; }
int32_t Paginor_4::RegionGap() const { log_.enter("RegionGap"); return gap_; }
int32_t Paginor_4::AreaGap() const { log_.enter("AreaGap"); return gap_; }
int32_t Paginor_4::LayoutMode() const { log_.enter("LayoutMode"); return layoutMode_; }
std::string Paginor_4::VersionText() const { log_.enter("VersionText"); return versionText(); }
std::string Paginor_4::FooterText2() const { log_.enter("FooterText2"); return projectText_; }
std::string Paginor_4::FooterText3() const { log_.enter("FooterText3"); return footerStamp_; }

void Paginor_4::setHeadHeight(int32_t v) {
    // Logged before the check, so a refused value is in the record too.
    log_.enter("Let HeadHeight", v);
    headHeight_ = checkedHeight(v, "HeadHeight");
}

void Paginor_4::setHeaderHeight(int32_t v) {
    log_.enter("Let HeaderHeight", v);
    headHeight_ = checkedHeight(v, "HeaderHeight");
}

void Paginor_4::setLegendHeight(int32_t v) {
    log_.enter("Let LegendHeight", v);
    legendHeight_ = checkedHeight(v, "LegendHeight");
}

void Paginor_4::setLayoutMode(int32_t v) {
    log_.enter("Let LayoutMode", v);
    layoutMode_ = v;
}

// ---- pages and events ----------------------------------------------------

void Paginor_4::raise(bool newPage) {
    // A sink's own calls raise no further events, which would otherwise nest without end.
    if (inEvent_) return;
    // The document's drawing state is kept aside while a sink draws.
    Font font = font_;
    Pen pen = pen_;
    std::optional<int32_t> fill = fill_;
    double x = x_, y = y_;
    int32_t area = area_;
    inEvent_ = true;
    // Looping over a copy lets a sink add or remove sinks while it is called; the change counts
    // from the next event.
    std::vector<PaginorEvents*> sinks = sinks_;
    for (PaginorEvents* sink : sinks) {
        // A sink that throws a std::exception stops neither the other sinks nor the restoring of
        // the state below; its failure is kept as text with the page number.
        try {
            if (newPage)
                sink->NewPage(0);
            else
                sink->EndPage(0);
        } catch (const std::exception& e) {
            eventFailures_.push_back(std::string(newPage ? "NewPage " : "EndPage ") + std::to_string(page_) + ": " +
                                     e.what());
        }
    }
    inEvent_ = false;
    font_ = font;
    pen_ = pen;
    fill_ = fill;
    x_ = x;
    y_ = y;
    area_ = area;
}

void Paginor_4::beginPage() {
    // Number, surface and position are set before the event, so sinks draw on the new page. As
    // raise restores the position, the document's text starts at the top of the body wherever a
    // sink has drawn.
    ++page_;
    surface_.newPage();
    fields_.clear();
    footerUsed_ = false;
    x_ = 0;
    y_ = areaTop(kAreaBody);
    area_ = kAreaBody;
    raise(true);
}

// The component's own parts of a page, drawn when the page is complete:
// the title lines of the page head, the head fields, and the footer with
// the job's texts and the page number.
void Paginor_4::finishPage() {
    // Comes first, so that head fields or a used footer which sinks leave behind in this event
    // still count for the page.
    raise(false);
    Font small{font_.name, 8};
    Font titleFont{font_.name, 12, true};
    double w = usableWidth();
    if (headHeight_ > 0) {
        std::string title = title_, description;
        // A "<Titel1>" entry takes the place of the job's title even when its text is empty, and
        // then no title is drawn. Of several equal keys the last one wins.
        for (const auto& [key, value] : placeholders_) {
            if (key == "<Titel1>") title = value;
            if (key == "<Bez>") description = value;
        }
        double y = areaTop(kAreaHeader);
        if (!title.empty()) surface_.text(left(), y, title, titleFont);
        if (!description.empty()) surface_.text(left(), y + textHeight(titleFont, kUnitsPerMm), description, small);
        // The fields are stacked downwards from the header's top, at the right edge, beside the
        // title lines.
        for (const auto& [field, text] : fields_) {
            surface_.text(left() + w, y, text, small, 2);
            y += textHeight(small, kUnitsPerMm);
        }
    }
    if (footerUsed_) return;
    double fy = areaTop(kAreaFooter);
    surface_.line(left(), fy, left() + w, fy, Pen{});
    double lh = textHeight(small, kUnitsPerMm);
    // Inset from the margins: a legend's frame rules run on into the footer
    // there.
    const double x1 = left() + kFooterInset, x2 = left() + w - kFooterInset;
    surface_.text(x1, fy + 10, footerStamp_, small);
    surface_.text(x1, fy + 10 + lh, projectText_, small);
    surface_.text(x2, fy + 10, "Seite " + std::to_string(page_), small, 2);
    surface_.text(x2, fy + 10 + lh, versionText(), small, 2);
}

void Paginor_4::breakPage() {
    // The order matters: beginPage clears the head fields and raises the page number, both of
    // which finishPage still prints for the old page.
    finishPage();
    beginPage();
}

void Paginor_4::breakWhenFull(double needed) {
    // Breaks happen only for body text outside events. With the body from 370 to 2750, a line of
    // 40 at 2710 ends exactly at 2750 and stays; at 2720 it would reach 2760 and moves to the next
    // page.
    if (!open_ || inEvent_ || area_ != kAreaBody) return;
    // A line taller than the whole body goes on the page it starts on.
    if (y_ + needed > bodyBottom() && y_ > areaTop(kAreaBody)) breakPage();
}

bool Paginor_4::StartDocument(int32_t mode, int32_t copies, const std::string& title, const std::string& orientation,
                              int32_t flags) {
    log_.enter("StartDocument", mode, copies, title, orientation, flags);
    // A document already open goes on unchanged; the attempt is still in the record.
    if (open_) return false;
    title_ = title;
    // Portrait takes exactly one letter, "H" or "h"; everything else, an empty text included,
    // gives landscape.
    landscape_ = !(orientation.size() == 1 && std::toupper(static_cast<unsigned char>(orientation[0])) == 'H');
    // Must follow landscape_, on which both measures depend. The new surface replaces that of the
    // previous document, and later geometry changes do not resize it.
    surface_ = Surface(paperWidth(), paperHeight(), kUnitsPerMm);
    page_ = 0;
    open_ = true;
    ended_ = false;
    // Read before the first page begins, so its sinks already see the font. A missing, empty or
    // non-text setting keeps the present font name.
    if (auto font = settings_.ReadProperty("StdDruckFont"); font && std::holds_alternative<std::string>(*font) &&
                                                            !std::get<std::string>(*font).empty())
        font_.name = std::get<std::string>(*font);
    beginPage();
    return true;
}

void Paginor_4::StartDocument(int32_t mode, int32_t copies, const std::string& title, const std::string& orientation,
                              int32_t flags, bool& started) {
    started = StartDocument(mode, copies, title, orientation, flags);
}

void Paginor_4::EndDocument() {
    log_.enter("EndDocument");
    if (!open_) return;
    // Runs while the document still counts as open: the last page gets its EndPage event, head and
    // footer like the others. A second EndDocument returns above.
    finishPage();
    open_ = false;
    ended_ = true;
}

void Paginor_4::NewPage(int32_t a, int32_t b) {
    log_.enter("NewPage", a, b);
    // A break asked for by a sink is ignored, since the page is just being begun or finished.
    if (!open_ || inEvent_) return;
    breakPage();
}

void Paginor_4::output() {
    // Counted before writing, so an output that fails counts too. The surface is written as it
    // stands; the last page has its head and footer only after EndDocument.
    ++outputs_;
    writePrintOutput(surface_, title_.empty() ? std::string("liste") : title_);
}

void Paginor_4::ShowDocument(int32_t how) {
    log_.enter("ShowDocument", how);
    output();
}

void Paginor_4::PrintDocument(int32_t& how) {
    log_.enter("PrintDocument", how);
    output();
}

// ---- set-up --------------------------------------------------------------

void Paginor_4::LoadHeadLayout(const std::string& fileName) {
    log_.enter("LoadHeadLayout", fileName);
    headLayout_ = fileName;
}

void Paginor_4::SelectLayout(const std::string& name) {
    log_.enter("SelectLayout", name);
    layoutName_ = name;
}

void Paginor_4::SetPlaceholders(const std::vector<std::pair<std::string, std::string>>& table) {
    std::string flat;
    // The table becomes one argument in the record, such as "<Titel1>=Liste; <Bez>=Mai".
    for (const auto& [k, v] : table) flat += (flat.empty() ? "" : "; ") + k + "=" + v;
    log_.enter("SetPlaceholders", flat);
    placeholders_ = table;
}

void Paginor_4::SetJobValue(int32_t value) {
    log_.enter("SetJobValue", value);
    jobValue_ = value;
}

void Paginor_4::SetProjectText(const std::string& text) {
    log_.enter("SetProjectText", text);
    projectText_ = text;
}

void Paginor_4::SetFooterStamp(const std::string& text) {
    log_.enter("SetFooterStamp", text);
    footerStamp_ = text;
}

void Paginor_4::SetProgramName(const std::string& text) {
    log_.enter("SetProgramName", text);
    programName_ = text;
}

void Paginor_4::SetVersion(const std::string& text) {
    log_.enter("SetVersion", text);
    version_ = text;
}

void Paginor_4::SetInstallationId(const std::string& text) {
    log_.enter("SetInstallationId", text);
    installationId_ = text;
}

void Paginor_4::ApplySettings(const PropertyBag& bag) {
    std::string names;
    // Only the names of the settings are recorded, not their values. The new bag replaces the old
    // one whole, and its font takes effect at the next StartDocument.
    for (const auto& e : bag.entries()) names += (names.empty() ? "" : ", ") + e.first;
    log_.enter("ApplySettings", names);
    settings_ = bag;
}

}  // namespace bau
