// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QObject>
#include <QString>

class DataConnection;
class RecordSource;
class ReferList;

// Data2, the row source of the referred-by list: the saved query REFER read into a list model. Reading REFER
// again for every person is far too slow to do on every step, so the list follows the people written or deleted
// through Data1 as it happens, and is read in full only when another connection has changed the data file
// since (a delete's link update, an import) or when Data1 has moved to another file.
class ReferSource : public QObject {
    Q_OBJECT
public:
    explicit ReferSource(QObject* parent = nullptr);
    ~ReferSource() override;

    ReferList* list() const { return m_list; }
    const QString& recordSource() const { return m_recordSource; } // always "REFER"

    // Follows Data1: shares its connection and its writes.
    void follow(RecordSource& data1);
    // A person was stored or deleted through a row set of Data1's connection that is not (yet) in force.
    void personWritten(qint64 id);
    void personRemoved(qint64 id);
    // Reads REFER in full on Data1's connection. Throws DataError.
    void Refresh();
    // Brings the list up to date: a full read when someone else wrote to the file (or the file changed),
    // otherwise nothing, since Data1's own writes have already been applied. Throws DataError.
    void keepCurrent();
    // How many full reads have been made (for the benchmarks and tests that show the list is not re-read).
    int fullReads() const { return m_fullReads; }

private:
    qint64 dataVersion() const;

    RecordSource* m_data1 = nullptr;
    ReferList* m_list = nullptr;
    QString m_recordSource = QStringLiteral("REFER");
    std::shared_ptr<DataConnection> m_conn; // the connection the list was read on
    qint64 m_version = -1;
    int m_fullReads = 0;
};
