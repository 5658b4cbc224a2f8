#include "frm_istoriki.h"

namespace melodrion {

void installBrowsing(FrmIstoriki&) {}

} // namespace melodrion
