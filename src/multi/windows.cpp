#include "platform/application.h"

namespace melodrion {

void addMultiWindow(Application&) {}

} // namespace melodrion
