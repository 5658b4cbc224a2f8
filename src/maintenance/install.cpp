#include "maintenance.h"

#include "record_window/frm_istoriki.h"
#include "record_window/frm_istoriki_names.h"

namespace melodrion {

void installMaintenance(FrmIstoriki& w)
{
    w.onClick(record_window::SortByComposerItem, [&w] { resortCatalogue(w, SortBy::Composer); });
    w.onClick(record_window::SortByIdentityItem, [&w] { resortCatalogue(w, SortBy::Identity); });
    w.onClick(record_window::MediaCountingItem, [&w] { countMedia(w); });
    w.onClick(record_window::BackUpItem, [&w] { backUp(w); });
}

} // namespace melodrion
