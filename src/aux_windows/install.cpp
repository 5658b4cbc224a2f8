#include "aux_windows.h"

#include "framework/application.h"
#include "record_window/frm_istoriki.h"

namespace melodrion {

void installAuxiliary(FrmIstoriki& w)
{
    Application& app = w.app();
    w.onClick("mnuHelp", [&app] { showShortcutKeys(app); });
    w.onClick("mnuHelp1", [&app] { openHelpFile(app); });
    w.onClick("mnuAbout1", [&app] { showAbout(app); });
    w.onClick("mnuDedicationItem", [&app] { showDedication(app); });
    w.menu("mnuDedicationItem").checked = true;
}

} // namespace melodrion
