/*
 * Gives lazily created interfaces of the client library, each fetched once through the master
 * interface and then cached. Status owns an engine status object, and check() turns a failure into
 * fb::Error carrying the formatted message and the SQLCODE.
 */
#include "catalogue/fb/FbApi.h"

#include <QString>

namespace fb::api {

Firebird::IMaster *master()
{
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider *provider()
{
    static Firebird::IProvider *p = master()->getDispatcher();
    return p;
}

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status() { m_status->dispose(); }

bool Status::failed() const
{
    return const_cast<Firebird::CheckStatusWrapper &>(m_wrapper).getState() & Firebird::IStatus::STATE_ERRORS;
}

void Status::check()
{
    if (!failed())
        return;
    char buf[4096];
    util()->formatStatus(buf, sizeof buf, &m_wrapper);
    const ISC_STATUS *vec = m_wrapper.getErrors();
    const int sqlCode = isc_sqlcode(vec);
    QString text = QString::fromUtf8(buf).trimmed();
    // The wrapper is reset before throwing so that the same Status can serve later calls.
    m_wrapper.init();
    throw Error(text, sqlCode);
}

} // namespace fb::api
