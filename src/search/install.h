#pragma once

namespace melodrion {

class FrmIstoriki;

// Binds the finds and seeks to the record window's menu items and buttons.
void installFinds(FrmIstoriki& w);

} // namespace melodrion
