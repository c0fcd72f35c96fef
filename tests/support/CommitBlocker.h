#pragma once
// Makes the next commit of a transaction fail while its connection lives, as
// a second desk can: the transaction drops a table that the desk is reading,
// which the engine refuses only when the drop is committed. The work in the
// transaction stays there; release() lets the next commit through.
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"

#include <memory>

class CommitBlocker
{
public:
    // TR works on the catalogue file CATALOGUE, attached embedded. What TR
    // holds is committed here (the table must exist for the desk): write the
    // work that the failing commit is to keep after this.
    CommitBlocker(fb::Transaction &tr, const QString &catalogue);
    ~CommitBlocker();
    CommitBlocker(const CommitBlocker &) = delete;
    CommitBlocker &operator=(const CommitBlocker &) = delete;

    void release();

private:
    fb::Connection m_desk;
    std::unique_ptr<fb::Transaction> m_deskTr;
    std::unique_ptr<fb::Statement> m_reading;
};
