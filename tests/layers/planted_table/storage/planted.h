#pragma once
// Planted: the record file reaching the desktop front end, which the table does not let it use.
#include "platform/qt/qt_platform.h"
