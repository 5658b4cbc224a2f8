#pragma once

#include <QString>

namespace melodrion {

// What the desktop program keeps of its own look between runs: the zoom of the record and multi
// windows. Kept in $XDG_CONFIG_HOME/melodrion/desktop.conf (~/.config/melodrion/desktop.conf),
// apart from the catalogue and its registry file, as the desktop's programs keep their settings.
class DesktopSettings {
public:
    // The zoom steps the View menu walks, in per cent of the windows' designed size.
    static constexpr int Steps[] = {100, 125, 150, 175, 200};

    DesktopSettings(); // reads the file; a missing or unreadable one gives 100 per cent
    static QString file();

    int zoomPercent() const { return m_zoom; }
    // Keeps the zoom (rounded to the nearest step) in the file at once. A file that cannot be
    // written leaves the zoom for this run only.
    void setZoomPercent(int percent);
    // The next step up or down from the zoom, or the zoom itself at either end.
    int nextStep(int direction) const;

private:
    int m_zoom = 100;
};

} // namespace melodrion
