// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/people_export.h"

#include "core/db/data_connection.h"
#include "core/db/saved_query.h"
#include "core/db/schema.h"
#include "core/exchange/person_file_layout.h"
#include "core/exchange/record_writer.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QSaveFile>
#include <QStringList>

namespace {
using Layout = decltype(PersonFileLayout::kFull);

// "*" is everybody, as the main window pages through them: table Data itself. ZindoIT would leave out a person
// whose nine searched columns are all null (a null matches no pattern), such as one with only an address.
QString selectSql(const QString& pattern) {
    QStringList names;
    for (Col c : PersonFileLayout::kFull)
        names << QLatin1String(columnInfo(c).name);
    const QString source = pattern == QLatin1String("*") ? RowSourceName::Data : RowSourceName::ZindoIT;
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(names.join(QStringLiteral(", ")), source, QLatin1String(kPersonOrder));
}

enum class Outcome { Written, NeedsUtf8 };

Outcome writeAll(DataConnection& conn, const QString& pattern, const QString& target, RecordWriter::Encoding encoding) {
    QSaveFile file(target);
    // Unbuffered: the writer holds back whole records itself, and a failing write tells it why at once.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw DataError(QStringLiteral("The file %1 could not be written: %2.").arg(target, file.errorString()));
    RecordWriter writer(file, encoding);
    constexpr int n = int(std::tuple_size_v<Layout>);
    std::array<QByteArrayView, n> values;
    for (int i = 0; i < n; ++i)
        values[i] = QByteArrayView(PersonFileLayout::kFullHeader[i]);
    writer.write(values.data(), n);
    try {
        SQLite::Statement q(conn.db(), selectSql(pattern).toStdString());
        while (q.executeStep()) {
            for (int i = 0; i < n; ++i) {
                const SQLite::Column c = q.getColumn(i);
                // A null column is an empty field; the text is asked for before its length, as SQLite wants it.
                const char* text = c.getText("");
                values[i] = QByteArrayView(text, c.getBytes());
            }
            if (!writer.write(values.data(), n))
                return Outcome::NeedsUtf8; // the file is dropped unwritten when `file` goes
        }
    } catch (const SQLite::Exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be read from %1").arg(conn.path()));
    }
    const bool written = writer.finish();
    if (!written || !file.commit())
        throw DataError(QStringLiteral("The file %1 could not be written: %2. The file of that name, if there was "
                                       "one, is as it was.")
                            .arg(target, written ? file.errorString() : writer.failure()));
    return Outcome::Written;
}
} // namespace

namespace PeopleExport {

void writeFile(const QString& dataFile, const QString& pattern, const QString& target) {
    DataConnection conn(dataFile, DataConnection::Mode::ReadOnly);
    conn.setParameter(QStringLiteral("f"), pattern);
    if (writeAll(conn, pattern, target, RecordWriter::Encoding::Cp1252) == Outcome::NeedsUtf8)
        writeAll(conn, pattern, target, RecordWriter::Encoding::Utf8);
}

} // namespace PeopleExport
