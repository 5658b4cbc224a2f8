#pragma once

namespace melodrion {

class FrmIstoriki;

// Refreshes the open cover panel for the current entry: its front cover, or, when the entry has
// no cover file, the warning and the panel closed.
void ShowCoverImage(FrmIstoriki& w);

} // namespace melodrion
