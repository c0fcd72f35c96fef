#pragma once
// Internal: the client library's entry points and status checking.
#include "catalogue/fb/FbError.h"

#include <firebird/Interface.h>

namespace fb::api {

Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();

// A status object that turns an error into fb::Error with the engine's text.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
    Firebird::CheckStatusWrapper *operator&() { return &m_wrapper; }
    // Throws fb::Error when the last call failed.
    void check();
    bool failed() const;
    void clear() { m_wrapper.init(); }

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

} // namespace fb::api
