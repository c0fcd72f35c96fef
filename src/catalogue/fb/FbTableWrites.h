#pragma once
// What an attachment has written, table by table, as the engine counts it.
#include <QtGlobal>
#include <map>

namespace fb {

class Connection;

// Rows inserted, updated and deleted per table (by relation id) through this
// attachment since it was made, triggers and procedures included. Two calls
// differ in exactly the tables written between them.
std::map<int, qint64> tableWriteCounts(Connection &conn);

} // namespace fb
