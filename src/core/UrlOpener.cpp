/*
 * Holds the installed URL opener; while none is set, a do-nothing opener drops each address.
 */
#include "core/UrlOpener.h"

namespace {

class NoUrlOpener : public UrlOpener
{
public:
    void open(const QString &) override {}
};

NoUrlOpener g_none;
UrlOpener *g_opener = nullptr;

} // namespace

UrlOpener &urlOpener()
{
    return g_opener ? *g_opener : g_none;
}
void setUrlOpener(UrlOpener *opener)
{
    g_opener = opener;
}
