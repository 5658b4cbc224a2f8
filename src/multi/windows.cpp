#include "frm_multi.h"

#include "framework/application.h"

namespace melodrion {

void addMultiWindow(Application& app) { app.add(std::make_unique<FrmMulti>(app)); }

} // namespace melodrion
