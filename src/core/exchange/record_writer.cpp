// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/record_writer.h"

#include "core/exchange/code_page.h"

#include <cerrno>

#include <QIODevice>

namespace {
constexpr qsizetype kFlushAt = 256 * 1024;
}

RecordWriter::RecordWriter(QIODevice& out, Encoding encoding) : m_out(out), m_encoding(encoding) {
    m_pending.reserve(kFlushAt + 4096);
    if (m_encoding == Encoding::Utf8)
        m_pending.append(CodePage::kUtf8Bom);
}

RecordWriter::~RecordWriter() = default;

bool RecordWriter::write(const QByteArrayView* values, int count) {
    const qsizetype start = m_pending.size();
    for (int i = 0; i < count; ++i) {
        m_pending.append(i == 0 ? "\"" : ",\"");
        if (m_encoding == Encoding::Utf8) {
            m_pending.append(values[i]);
        } else if (!CodePage::appendUtf8AsCp1252(m_pending, values[i])) {
            m_pending.truncate(start);
            return false;
        }
        m_pending.append('"');
    }
    m_pending.append("\r\n");
    if (m_pending.size() >= kFlushAt)
        flush();
    return true;
}

bool RecordWriter::flush() {
    // A disk that fills up takes part of a write without a word; only the write of the rest says why.
    qsizetype done = 0;
    while (!m_failed && done < m_pending.size()) {
        errno = 0;
        const qint64 n = m_out.write(m_pending.constData() + done, m_pending.size() - done);
        if (n <= 0) {
            m_failed = true;
            m_errno = errno;
        }
        done += qMax<qint64>(n, 0);
    }
    m_pending.clear();
    return !m_failed;
}

bool RecordWriter::finish() {
    return flush();
}

QString RecordWriter::failure() const {
    switch (m_errno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // a limit on the size of the files this program may write: the disk is full for it
        return QStringLiteral("the disk is full");
    case EIO:
        return QStringLiteral("the disk could not be written");
    default:
        return m_out.errorString();
    }
}
