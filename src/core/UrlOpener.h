#pragma once
// Opening a web address with the system's handler.
#include <QString>

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // Does not wait and ignores the outcome.
    virtual void open(const QString &address) = 0;
};

// The installed opener; until the program installs the desktop's, addresses
// are dropped (a headless run has nowhere to show them). nullptr restores that.
UrlOpener &urlOpener();
void setUrlOpener(UrlOpener *opener);
