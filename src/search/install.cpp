#include "record_window/frm_istoriki.h"

namespace melodrion {

void installFinds(FrmIstoriki&) {}

} // namespace melodrion
