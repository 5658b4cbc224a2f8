#include "frm_istoriki.h"

#include "platform/application.h"

namespace melodrion {

void installCovers(FrmIstoriki&) {}

void showMediaIcon(FrmIstoriki&) {}

} // namespace melodrion

namespace melodrion {

void addCoverWindows(Application&) {}

} // namespace melodrion
