// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QHash>
#include <QString>
#include <QVariant>

class DataConnection;

// Row sources a record source can open: the whole table, or one of the saved queries stored in the data file.
namespace RowSourceName {
inline const QString Data = QStringLiteral("Data");
inline const QString ZindoIT = QStringLiteral("ZindoIT");
inline const QString REFER = QStringLiteral("REFER");
} // namespace RowSourceName

// The IDs of the rows a row source delivers, in person order (last name, null first, then numbers, then texts in
// the order of the lists (Collation: the language of the user, letter case ignored); then ID).
// source is the table "Data" (any letter case) or a saved query; params are the saved query's parameters
// (ZindoIT takes "f", a Like pattern), bound for the run. Throws DataError.
std::vector<qint64> rowSourceKeys(DataConnection& conn, const QString& source,
                                  const QHash<QString, QVariant>& params = {});
