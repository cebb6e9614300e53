// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "core/records/row_set.h"

class DataConnection;

// A record source the window's fields are bound to: a data file, a row source (a table or a saved query) and
// the row set in force, which the window code may replace by one it opened itself. It forwards the signals of
// whatever row set is in force.
class RecordSource : public QObject {
    Q_OBJECT
public:
    explicit RecordSource(QObject* parent = nullptr);
    ~RecordSource() override;

    void setDatabaseName(const QString& path); // takes effect at the next Refresh()
    const QString& databaseName() const { return m_databaseName; }
    void setRecordSource(const QString& source); // "DATA", "REFER", "ZindoIT"...
    const QString& recordSource() const { return m_recordSource; }

    // (Re)opens the connection if the file changed, runs the row source again and makes the first row current.
    // The new row set replaces the one in force (recordsetReplaced, then currentChanged). It does not store the
    // pending edit of the set it replaces: run UpdateRecord() first. Throws DataError.
    void Refresh();
    // The row set in force; nullptr before the first Refresh().
    RowSet* recordset() const { return m_set.get(); }
    std::shared_ptr<RowSet> recordsetShared() const { return m_set; }
    // Puts a row set the window opened itself in force (it stays until the next replacement or Refresh()).
    // Emits recordsetReplaced, then currentChanged.
    void setRecordset(std::shared_ptr<RowSet> set);
    // A new row set over a row source on this source's connection (opened first if need be), not yet in force.
    std::shared_ptr<RowSet> openRowSet(const QString& source, const QHash<QString, QVariant>& params = {});
    // The same with its keys found by keys() (see RowSet::KeyFinder).
    std::shared_ptr<RowSet> openRowSet(const QString& source, const QHash<QString, QVariant>& params,
                                       RowSet::KeyFinder keys);
    // Stores the pending edit of the current row (update-record) and returns the ID of the row written, 0 when
    // nothing was pending. Throws DataError.
    qint64 UpdateRecord();
    std::shared_ptr<DataConnection> connection() const { return m_conn; }
    // The people in the file, counted through this source's connection once it is open (its pages are read
    // already), through the file's name before. Throws DataError.
    qint32 peopleCount() const;

signals:
    void currentChanged();
    void rowWritten(qint64 id);
    void rowDeleted(qint64 id);
    // The pending edit of a person removed elsewhere could not be kept (see RowSet::editDropped).
    void editDropped(qint64 id, const QString& reason);
    void recordsetReplaced();

private:
    void ensureConnection();

    QString m_databaseName;
    QString m_recordSource = QStringLiteral("Data");
    QString m_openPath;
    std::shared_ptr<DataConnection> m_conn;
    std::shared_ptr<RowSet> m_set;
};
