#pragma once

namespace melodrion {

class FrmIstoriki;

// Binds TO PRINT, PRINT, Print Collection and Print for Filing to the record window.
void installPrinting(FrmIstoriki& w);

} // namespace melodrion
