// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

class DataConnection;

// A new, empty data file (roster.mdb) in a temporary folder of its own, with a read-write connection to it, for
// the life of the object. A fixture cannot fail a test from inside itself, so it tells: check ok() first, e.g.
// QVERIFY2(file.ok(), file.error()).
class TempDataFile {
public:
    TempDataFile();
    ~TempDataFile();
    TempDataFile(const TempDataFile&) = delete;
    TempDataFile& operator=(const TempDataFile&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    const char* error() const { return m_error.constData(); }

    QString folder() const { return m_dir.path(); }
    const QString& path() const { return m_path; }
    DataConnection& conn() const { return *m_conn; }
    const std::shared_ptr<DataConnection>& sharedConn() const { return m_conn; }
    // Rows of table Data as the file stands; -1 when it does not read.
    int people() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<DataConnection> m_conn;
    QByteArray m_error;
};

// A test class whose every test gets a data file of its own: derive from it, and Qt Test runs init() and cleanup()
// around each test (a file that could not be made fails the test in init()).
class DataFileTest : public QObject {
    Q_OBJECT
protected slots:
    void init();
    void cleanup();

protected:
    std::unique_ptr<TempDataFile> m_file;
    QString m_path;
    std::shared_ptr<DataConnection> m_conn;
};
