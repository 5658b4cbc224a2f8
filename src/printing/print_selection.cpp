#include "print_selection.h"

#include "framework/application.h"
#include "framework/errors.h"
#include "platform/number_text.h"
#include "print_layout.h"
#include "record_window/frm_istoriki.h"

namespace melodrion {

void toPrint(FrmIstoriki& w)
{
    w.setStatus(2, "Opus Number <" + numberText(w.cursor().number()) +
                       " > will be printed. Click on 'PRINT' to print all selected opus numbers");
    Printer& p = w.app().platform().printer();
    p.setFont(PrintFont, PrintPoints);

    try {
        if (w.cursor().chooseForPage() == 1) {
            for (int i = 0; i < 3; ++i)
                p.printEmptyLine();
            p.printItems({PrintItem::Text("Melodrion 5.0x64 My Music Collection: Printed on " +
                                          printedAt(w.app().platform()))});
        }

        const CatalogRecord& r = w.cursor().entry();
        p.printItems({PrintItem::Text(rule('-'))});
        printIdentityLine(p, r, 90, w.cursor().number());
        p.printItems({PrintItem::Text(composerAndTitle(r))});
        printField(p, r, Field::Orchestra);
        printField(p, r, Field::Soloists);
        printField(p, r, Field::Cover);
        p.printItems({PrintItem::Text(rule('-'))});
    } catch (const Failure&) {
        // The document could not be begun (a printer out of reach, a PDF that cannot be made):
        // nothing of this page exists, so the next entry starts a page with its heading.
        w.cursor().beginPageOfChosen();
        throw;
    }

    if (w.cursor().pageOfChosenFull()) {
        p.newPage();
        w.cursor().beginPageOfChosen();
    }
}

void endPrint(FrmIstoriki& w)
{
    w.setStatus(2, "");
    try {
        w.app().platform().printer().endDoc();
    } catch (const Failure&) {
        // The document is gone (a PDF that could not be written is removed): the next selection
        // starts a new page, and the failure is told instead of the printing notice.
        w.cursor().beginPageOfChosen();
        throw;
    }
    w.cursor().beginPageOfChosen();
    message(w.app(), "Opus Number(s) you have selected by clicking\r\non <TO PRINT>, are now being printed.",
            MsgIcon::Information);
}

} // namespace melodrion
