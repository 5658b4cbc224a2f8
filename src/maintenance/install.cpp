#include "maintenance.h"

#include "record_window/frm_istoriki.h"

namespace melodrion {

void installMaintenance(FrmIstoriki& w)
{
    w.onClick("mnuSortComp", [&w] { resortCatalogue(w, SortBy::Composer); });
    w.onClick("mnuSortId", [&w] { resortCatalogue(w, SortBy::Identity); });
    w.onClick("mnuCountMedia", [&w] { countMedia(w); });
    w.onClick("mnuBackUp", [&w] { backUp(w); });
}

} // namespace melodrion
