#pragma once

#include "platform/dao/dao.h"

namespace dao {

// A change of several statements that goes in whole or not at all: begun
// when made, rolled back when it goes out of scope without Commit (an error
// on its way out, a return). A rollback that fails then is ignored, so the
// error that ended the change stays the one the caller sees, and the
// engine's error list keeps naming it. Nests as BeginTrans does.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Stores the change. When the commit fails the change is still open and
    // the destructor rolls it back.
    void Commit();

private:
    Database& db_;
    bool open_ = true;
};

} // namespace dao
