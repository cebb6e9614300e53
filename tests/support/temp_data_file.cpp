// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_data_file.h"

#include "core/db/data_connection.h"
#include "core/db/schema.h"

#include <SQLiteCpp/Database.h>

#include <QTest>

// Gives each test a data file and a connection of its own. The constructor keeps a missing folder
// or a DataError as text in m_error, and DataFileTest::init() turns that into a failed test before
// it hands out the path and connection.
TempDataFile::TempDataFile() : m_path(m_dir.filePath(QStringLiteral("roster.mdb"))) {
    if (!m_dir.isValid()) {
        m_error = "no temporary folder could be made";
        return;
    }
    try {
        createEmptyDataFile(m_path);
        m_conn = std::make_shared<DataConnection>(m_path);
    } catch (const DataError& e) {
        m_error = e.message().toUtf8();
    }
}

TempDataFile::~TempDataFile() = default;

int TempDataFile::people() const {
    try {
        return m_conn->db().execAndGet("SELECT count(*) FROM Data").getInt();
    } catch (const std::exception&) {
        return -1;
    }
}

void DataFileTest::init() {
    m_file = std::make_unique<TempDataFile>();
    QVERIFY2(m_file->ok(), m_file->error());
    m_path = m_file->path();
    m_conn = m_file->sharedConn();
}

void DataFileTest::cleanup() {
    // The test's share goes first, so it does not keep the connection open while the folder is
    // removed.
    m_conn.reset();
    m_file.reset();
}
