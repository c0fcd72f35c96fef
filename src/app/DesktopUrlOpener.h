#pragma once
// The desktop's handler for web addresses.
#include "core/UrlOpener.h"

class DesktopUrlOpener : public UrlOpener
{
public:
    void open(const QString &address) override;
};
