// Planted: the low library calls a function that only the high one defines, which the link check
// must refuse.
namespace melodrion {

int plantedHigh();

int plantedLow() { return plantedHigh() + 1; }

} // namespace melodrion
