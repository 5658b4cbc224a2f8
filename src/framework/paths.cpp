/*
 * Chooses the default drive root from the environment, and turns a program path into a host path
 * by converting it to UTF-8, cutting the drive prefix and turning the backslashes, in that order.
 */
#include "paths.h"

#include "codepage.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace melodrion {

PathMap::PathMap(std::filesystem::path driveRoot) : m_driveRoot(std::move(driveRoot)) {}

std::filesystem::path PathMap::defaultDriveRoot()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "melodrion" / "drive_c";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') {
        // Without a usable HOME the account's own home folder is the place.
        const passwd* account = ::getpwuid(::getuid());
        home = account && account->pw_dir && *account->pw_dir == '/' ? account->pw_dir : "/tmp";
    }
    return std::filesystem::path(home) / ".local" / "share" / "melodrion" / "drive_c";
}

std::filesystem::path PathMap::host(std::string_view programPath) const
{
    std::string rest = codepage::toUtf8(programPath);
    bool onDrive = rest.size() >= 2 && (rest[0] == 'C' || rest[0] == 'c') && rest[1] == ':';
    if (onDrive)
        rest.erase(0, 2);
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    if (!onDrive)
        return std::filesystem::path(rest);
    // Joining a path that starts with a slash would replace the drive root instead of extending
    // it, so "C:\Music\a.dat" is reduced to "Music/a.dat" first.
    while (!rest.empty() && rest.front() == '/')
        rest.erase(0, 1);
    return rest.empty() ? m_driveRoot : m_driveRoot / rest;
}

} // namespace melodrion
