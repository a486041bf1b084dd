/*
 * Builds a session's shared helpers on its virtual calls: statements run to their end, integers
 * that keep NULL, and savepoints under one fixed name.
 */
#include "store/SqlSession.h"

std::optional<int64_t> TSqlStatement::OptionalInteger(int Column) const
{
    if (IsNull(Column))
        return std::nullopt;
    return Integer(Column);
}

int TSqlStatement::Run()
{
    while (Step()) {
    }
    return Changes();
}

void TSqlSession::Savepoint() { Prepare("SAVEPOINT work")->Run(); }

void TSqlSession::ReleaseSavepoint() { Prepare("RELEASE SAVEPOINT work")->Run(); }

void TSqlSession::RollbackToSavepoint() { Prepare("ROLLBACK TO SAVEPOINT work")->Run(); }
