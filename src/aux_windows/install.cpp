/*
 * Connects four menu items of the record window to the commands that open the auxiliary windows
 * and the help file.
 */
#include "aux_windows.h"

#include "framework/application.h"
#include "record_window/frm_istoriki.h"
#include "record_window/frm_istoriki_names.h"

namespace melodrion {

void installAuxiliary(FrmIstoriki& w)
{
    // The handlers keep this reference, so the application must outlive them.
    Application& app = w.app();
    w.onClick(record_window::ShortcutKeysItem, [&app] { showShortcutKeys(app); });
    w.onClick(record_window::HelpItem, [&app] { openHelpFile(app); });
    w.onClick(record_window::AboutItem, [&app] { showAbout(app); });
    w.onClick(record_window::DedicationItem, [&app] { showDedication(app); });
    w.menu(record_window::DedicationItem).checked = true;
}

} // namespace melodrion
