#pragma once
// Planted: the low layer reaching up into the high one, which the check must refuse.
#include "high/top.h"
