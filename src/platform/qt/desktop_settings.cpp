/*
 * Reads the zoom from an INI file at construction and writes it back on each change. Both paths
 * round through nearestStep, so m_zoom is one of Steps and nextStep can find it by equality.
 */
#include "desktop_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace melodrion {

namespace {

constexpr const char* ZoomKey = "View/Zoom";

// Values outside the range end at the first or last step: 112 gives 100, 113 gives 125 and 300
// gives 200.
int nearestStep(int percent)
{
    int best = DesktopSettings::Steps[0];
    for (int s : DesktopSettings::Steps)
        if (std::abs(s - percent) < std::abs(best - percent))
            best = s;
    return best;
}

} // namespace

QString DesktopSettings::file()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/melodrion/desktop.conf");
}

DesktopSettings::DesktopSettings()
{
    const QSettings s(file(), QSettings::IniFormat);
    bool ok = false;
    const int percent = s.value(QLatin1String(ZoomKey), 100).toInt(&ok);
    // Text that is no whole number clears ok and falls back to 100.
    m_zoom = ok ? nearestStep(percent) : 100;
}

void DesktopSettings::setZoomPercent(int percent)
{
    m_zoom = nearestStep(percent);
    QDir().mkpath(QFileInfo(file()).absolutePath());
    // QSettings writes the file anew beside the old one and renames it over: never half a file.
    QSettings s(file(), QSettings::IniFormat);
    s.setValue(QLatin1String(ZoomKey), m_zoom);
    s.sync();
}

int DesktopSettings::nextStep(int direction) const
{
    const int* at = std::find(std::begin(Steps), std::end(Steps), m_zoom);
    if (at == std::end(Steps))
        return m_zoom;
    // Only the sign of direction counts: from 150, +1 or +2 gives 175.
    if (direction > 0 && at + 1 != std::end(Steps))
        return *(at + 1);
    if (direction < 0 && at != std::begin(Steps))
        return *(at - 1);
    return m_zoom;
}

} // namespace melodrion
