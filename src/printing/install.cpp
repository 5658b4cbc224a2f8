/*
 * Connects four click events of the record window to the print routines; each handler holds the
 * window by reference, so the window must outlive its handlers.
 */
#include "install.h"

#include "print_range.h"
#include "print_selection.h"

#include "record_window/frm_istoriki.h"
#include "record_window/frm_istoriki_names.h"

namespace melodrion {

void installPrinting(FrmIstoriki& w)
{
    w.onClick(record_window::ToPrintButton, [&w] { toPrint(w); });
    w.onClick(record_window::PrintButton, [&w] { endPrint(w); });
    w.onClick(record_window::PrintCollectionItem, [&w] { printCollection(w); });
    w.onClick(record_window::PrintForFilingItem, [&w] { printForFiling(w); });
}

} // namespace melodrion
