namespace melodrion {

int plantedLow();

int plantedHigh() { return 1; }

} // namespace melodrion
