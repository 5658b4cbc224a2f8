/*
 * Hooks one runFind handler per search to its clicks; it holds references, so window and member
 * must outlive it.
 */
#include "install.h"

#include "find_family.h"

#include "record_window/frm_istoriki.h"

namespace melodrion {

void installFinds(FrmIstoriki& w)
{
    for (const auto& member : findFamily()) {
        auto run = [&w, &member] { runFind(w, member); };
        w.onClick(member.menu, run);
        if (member.button)
            w.onClick(member.button, run);
    }
}

} // namespace melodrion
