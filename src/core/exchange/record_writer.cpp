#include "core/exchange/record_writer.h"

#include "core/exchange/code_page.h"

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
    if (!m_failed && !m_pending.isEmpty() && m_out.write(m_pending) != m_pending.size())
        m_failed = true;
    m_pending.clear();
    return !m_failed;
}

bool RecordWriter::finish() {
    return flush();
}

QString RecordWriter::errorString() const {
    return m_out.errorString();
}
