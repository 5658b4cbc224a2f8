#pragma once

#include "framework/form.h"

namespace melodrion {

// The splash window that bridges every rebuild of the record window: one second after it loads,
// its timer loads the record window (when it is not loaded), shows it and unloads the splash.
class FrmSplash : public Form {
public:
    explicit FrmSplash(Application& app);
    void onLoad() override;

private:
    void tick();
};

} // namespace melodrion
