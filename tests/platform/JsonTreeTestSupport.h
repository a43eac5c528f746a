#pragma once

// What the JSON tree shows, for comparing trees in tests.

#include "JsonTreeModel.h"

#include <string>
#include <vector>

// A row as one line: depth, name, value, and "+"/"-" for an expanded/collapsed container.
inline std::string dumpRow(const JsonTreeModel& m, int r)
{
    std::string line = std::to_string(m.depthAt(r)) + " " +
                       m.index(r, JsonTreeModel::NameColumn).data().toString().toStdString();
    const QString value = m.index(r, JsonTreeModel::ValueColumn).data().toString();
    if (!value.isEmpty())
        line += " = " + value.toStdString();
    if (m.isExpandable(r))
        line += m.isExpanded(r) ? " +" : " -";
    return line;
}

// Every row, in order.
inline std::vector<std::string> dump(const JsonTreeModel& m)
{
    std::vector<std::string> rows;
    for (int r = 0; r < m.rowCount(); ++r)
        rows.push_back(dumpRow(m, r));
    return rows;
}
