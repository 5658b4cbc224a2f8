#pragma once
// Stands for the real header in the planted tree.
