#include "record_window/frm_istoriki.h"

namespace melodrion {

void installMaintenance(FrmIstoriki&) {}

} // namespace melodrion
