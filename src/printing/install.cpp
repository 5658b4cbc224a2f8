#include "record_window/frm_istoriki.h"

namespace melodrion {

void installPrinting(FrmIstoriki&) {}

} // namespace melodrion
