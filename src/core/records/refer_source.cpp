// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/refer_source.h"

#include "core/db/data_connection.h"
#include "core/records/record_source.h"
#include "core/records/refer_list.h"

ReferSource::ReferSource(QObject* parent) : QObject(parent), m_list(new ReferList(this)) {
    setObjectName(QStringLiteral("Data2"));
}

ReferSource::~ReferSource() = default;

void ReferSource::follow(RecordSource& data1) {
    m_data1 = &data1;
    connect(&data1, &RecordSource::rowWritten, this, &ReferSource::personWritten);
    connect(&data1, &RecordSource::rowDeleted, this, &ReferSource::personRemoved);
}

void ReferSource::personWritten(qint64 id) {
    // Before the first full read, or after Data1 moved to another file, the next keepCurrent() reads it all.
    if (m_conn && m_data1 && m_data1->connection() == m_conn)
        m_list->personChanged(*m_conn, id);
}

void ReferSource::personRemoved(qint64 id) {
    m_list->personRemoved(id);
}

qint64 ReferSource::dataVersion() const {
    // Changes by other connections since the last look; our own connection's writes leave it alone.
    return m_conn->dataVersion();
}

void ReferSource::Refresh() {
    if (!m_data1 || !m_data1->connection())
        return;
    m_conn = m_data1->connection();
    m_version = dataVersion();
    m_list->reload(*m_conn);
    ++m_fullReads;
}

void ReferSource::keepCurrent() {
    if (!m_data1 || !m_data1->connection())
        return;
    if (m_conn != m_data1->connection() || dataVersion() != m_version)
        Refresh();
}
