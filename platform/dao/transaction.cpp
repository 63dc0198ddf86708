/*
 * Ties a database transaction to an object's lifetime; open_ tells the destructor whether a
 * rollback is still due.
 */
#include "platform/dao/transaction.h"

namespace dao {

Transaction::Transaction(Database& db) : db_(db)
{
    db_.BeginTrans();
}

Transaction::~Transaction()
{
    if (!open_)
        return;
    const std::vector<EngineError> first = DBEngine().Errors();
    try {
        db_.Rollback();
    } catch (...) {
    }
    DBEngine().setErrors(first);
}

void Transaction::Commit()
{
    db_.CommitTrans();
    // Reached only when CommitTrans did not throw.
    open_ = false;
}

} // namespace dao
