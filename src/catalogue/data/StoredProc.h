#pragma once
// An executable stored procedure: input parameters by name, output values
// by name after ExecProc().
#include "catalogue/data/Param.h"

#include <memory>
#include <vector>

namespace fb {
class Transaction;
}

class StoredProc
{
public:
    explicit StoredProc(fb::Transaction *transaction = nullptr, const QString &name = QString());

    QString Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    fb::Transaction *Transaction() const { return m_tr; }
    void SetTransaction(fb::Transaction *transaction) { m_tr = transaction; }
    QString StoredProcName() const { return m_proc; }
    void SetStoredProcName(const QString &name);
    // Reads the procedure's parameters from the database.
    void Prepare();
    // Inputs before ExecProc, outputs after it.
    Param &ParamByName(const QString &name);
    const std::vector<std::unique_ptr<Param>> &Params() const { return m_params; }
    void ExecProc();

private:
    QString m_name;
    fb::Transaction *m_tr = nullptr;
    QString m_proc;
    bool m_prepared = false;
    QStringList m_inputs;
    std::vector<std::unique_ptr<Param>> m_params;
};
