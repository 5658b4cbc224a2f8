#include "install.h"

#include "print_range.h"
#include "print_selection.h"

#include "record_window/frm_istoriki.h"

namespace melodrion {

void installPrinting(FrmIstoriki& w)
{
    w.onClick("cmdPrint", [&w] { toPrint(w); });
    w.onClick("cmdEndPrint", [&w] { endPrint(w); });
    w.onClick("mnuPrintCollection", [&w] { printCollection(w); });
    w.onClick("mnuPrintRange", [&w] { printForFiling(w); });
}

} // namespace melodrion
