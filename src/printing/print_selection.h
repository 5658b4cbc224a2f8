#pragma once

namespace melodrion {

class FrmIstoriki;

// TO PRINT: draws the entry in the record buffer (not the text boxes) onto the printer's open
// document, eight to a page, each page headed with the date and time of its first entry.
// The finds and seeks call it for a match the user wants printed.
void toPrint(FrmIstoriki& w);

// PRINT: ends the printer document, so every page drawn since the last end goes out.
void endPrint(FrmIstoriki& w);

} // namespace melodrion
