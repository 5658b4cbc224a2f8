// Planted: an auxiliary window reaching the export, which the table does not let it use.
#include "exchange/export.h"
