#include "record_window/frm_istoriki.h"

namespace melodrion {

void installAuxiliary(FrmIstoriki&) {}

} // namespace melodrion
