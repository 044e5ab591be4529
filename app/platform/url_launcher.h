#pragma once

#include <QUrl>

// Hands a link to the system so that an external application opens it (the browser, the
// calendar registered for webcal links, the WhatsApp application). One launcher is current for
// the whole process; tests put a recording one in its place to see the exact address.
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;

    // True when the system accepted the link.
    virtual bool open(const QUrl &url) = 0;

    // The launcher in use: the desktop one unless a test replaced it.
    static UrlLauncher &current();
    // Makes `launcher` current (nullptr restores the desktop one) and gives back the previous
    // one. The caller keeps ownership and must restore the previous launcher before deleting it.
    static UrlLauncher *setCurrent(UrlLauncher *launcher);
};

// Opens links with the desktop's URL handler (QDesktopServices).
class DesktopUrlLauncher final : public UrlLauncher
{
public:
    bool open(const QUrl &url) override;
};
