/*
 * Keeps the process-wide launcher. A null pointer means the static desktop launcher is in use.
 */
#include "platform/url_launcher.h"

#include <QDesktopServices>

namespace {

DesktopUrlLauncher &desktopLauncher()
{
    static DesktopUrlLauncher launcher;
    return launcher;
}

// Everything runs on the UI thread, so a plain pointer is enough.
UrlLauncher *currentLauncher = nullptr;

} // namespace

bool DesktopUrlLauncher::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

UrlLauncher &UrlLauncher::current()
{
    return currentLauncher ? *currentLauncher : desktopLauncher();
}

UrlLauncher *UrlLauncher::setCurrent(UrlLauncher *launcher)
{
    UrlLauncher *previous = currentLauncher ? currentLauncher : &desktopLauncher();
    // The desktop instance is stored as null, so passing either it or nullptr restores the
    // default.
    currentLauncher = launcher == &desktopLauncher() ? nullptr : launcher;
    return previous;
}
