// Planted: maintenance reaching the multi window, which lies below it in the order but which the
// table does not let it use.
#include "multi/frm_multi.h"
