// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/record_source.h"

#include "core/db/count_people.h"
#include "core/db/data_connection.h"

// Holds one connection to a data file and the row set read over it, and passes that set's signals
// on as its own. The setters only note what to open; Refresh() and openRowSet() reach the file
// through ensureConnection(), and setRecordset() is where a set comes into force.
RecordSource::RecordSource(QObject* parent) : QObject(parent) {}

RecordSource::~RecordSource() = default;

void RecordSource::setDatabaseName(const QString& path) {
    m_databaseName = path;
}

void RecordSource::setRecordSource(const QString& source) {
    m_recordSource = source;
}

void RecordSource::ensureConnection() {
    if (m_conn && m_openPath == m_databaseName)
        return;
    if (m_databaseName.isEmpty())
        throw DataError(QStringLiteral("No data file has been given."));
    // Should opening throw, neither member has changed, so m_openPath still names the file m_conn
    // is on.
    m_conn = std::make_shared<DataConnection>(m_databaseName);
    m_openPath = m_databaseName;
}

void RecordSource::Refresh() {
    // The file may open and its rows still fail to read; without these copies m_conn would then be
    // on the new file with m_set on the old.
    std::shared_ptr<DataConnection> previous = m_conn;
    const QString previousPath = m_openPath;
    try {
        ensureConnection();
        setRecordset(std::make_shared<RowSet>(m_conn, m_recordSource));
    } catch (...) {
        // A file that cannot be opened leaves the source as it was.
        m_conn = previous;
        m_openPath = previousPath;
        throw;
    }
}

void RecordSource::setRecordset(std::shared_ptr<RowSet> set) {
    if (m_set == set)
        return;
    // A replaced set may live on with another holder, and its signals must no longer pass through
    // here.
    if (m_set)
        disconnect(m_set.get(), nullptr, this, nullptr);
    m_set = std::move(set);
    if (m_set) {
        connect(m_set.get(), &RowSet::currentChanged, this, &RecordSource::currentChanged);
        connect(m_set.get(), &RowSet::rowWritten, this, &RecordSource::rowWritten);
        connect(m_set.get(), &RowSet::rowDeleted, this, &RecordSource::rowDeleted);
        connect(m_set.get(), &RowSet::editDropped, this, &RecordSource::editDropped);
    }
    emit recordsetReplaced();
    // The set reached its first row before it was connected, so that is announced here.
    emit currentChanged();
}

std::shared_ptr<RowSet> RecordSource::openRowSet(const QString& source, const QHash<QString, QVariant>& params) {
    ensureConnection();
    // Its signals are not forwarded until setRecordset() is given it.
    return std::make_shared<RowSet>(m_conn, source, params);
}

std::shared_ptr<RowSet> RecordSource::openRowSet(const QString& source, const QHash<QString, QVariant>& params,
                                                 RowSet::KeyFinder keys) {
    ensureConnection();
    return std::make_shared<RowSet>(m_conn, source, params, std::move(keys));
}

qint64 RecordSource::UpdateRecord() {
    return m_set ? m_set->Update() : 0;
}

qint32 RecordSource::peopleCount() const {
    return m_conn ? CountPeople(*m_conn) : CountPeople(m_databaseName);
}
