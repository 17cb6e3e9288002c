#pragma once
// `QV4ArrayViewerFrm`: a modal dialog showing a two-dimensional array in one
// of seventeen layouts (array_viewer_layouts.h) as a read-only list, and
// handing back the row the user picks. The user finds a row by typing the
// start of its first-column text (quick search), by filtering with F3 on
// words of the marked column, or by moving through the list; Enter, a double
// click or OK confirm, Esc or Cancel abandon.
//
// The dialog is driven by the events of its form and grid models (the
// grid's click, double click, key down, key press and key up; the buttons
// through the form), exactly what a person's actions raise.
//
// Invariants: the dialog copies the array into the grid and keeps no
// reference to it. Filtering only hides rows (an earlier filter's hidden
// rows stay hidden) and runs with the grid's drawing suspended, so the list
// redraws once. The quick search always reads column 1, hidden rows too.

#include "base/basic_types.h"
#include "base/variant.h"
#include "documents/array_viewer_layouts.h"
#include "platform/dialog/form_model.h"
#include "platform/dialog/grid_model.h"

#include <string>

namespace bau {

class QV4ArrayViewerFrm : public FormModel {
public:
    // Creating the dialog loads it.
    QV4ArrayViewerFrm();

    void Init(Integer Aktion, const std::string& frmCapt, const Variant& Werte);
    // Shows the dialog modally through the dialog host.
    void Show();

    // The chosen row after a confirmation, else 0; a confirmation without an
    // active row gives 0 and takes the confirmation back.
    Variant pElemNr();
    // Preselects a row (> 0) and scrolls it to the centre.
    void setpElemNr(const Variant& v);
    bool pOk() const { return pOk_; }

    GridModel& SS() const { return *ss_; }
    const std::string& TippText() const { return tippText_; }
    const std::string& FilterText() const { return filterText_; }
    Integer SuchSpalte() const { return suchSpalte_; }
    const ViewerLayout& layout() const { return layout_; }

protected:
    void Form_Load() override;
    void Click(Control& c) override;
    void KeyDown(Control* active, int16_t& keyCode, int16_t shift) override;

private:
    void wireGridEvents();
    void sizeWindow(Long n, Long k);
    void placePanel();
    void fillCells(const Variant& Werte, Long n, Long k);
    void applyColumnFormats();
    void setMarker(Integer column);

    void quickSearch(int16_t ch);
    void filter();
    void showAll();
    void confirm();
    void cancel();
    void help();

    GridModel* ss_ = nullptr;
    bool pOk_ = false;
    std::string tippText_, filterText_;
    Integer suchSpalte_ = 0;
    Long tippStartZeile_ = 1;
    ViewerLayout layout_;
};

}  // namespace bau
