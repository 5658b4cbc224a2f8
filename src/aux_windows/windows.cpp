#include "platform/application.h"

namespace melodrion {

void addAuxiliaryWindows(Application&) {}

} // namespace melodrion
