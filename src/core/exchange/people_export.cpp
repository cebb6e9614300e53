// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/people_export.h"

#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/db/saved_query.h"
#include "core/db/schema.h"
#include "core/exchange/field_reader.h"
#include "core/exchange/person_file_layout.h"
#include "core/exchange/record_writer.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QBuffer>
#include <QDir>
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

// Whether the import reads the value back as it is, written as the writer writes it with what follows it in
// the file: the next field's opening quote, or for the notes a line end and the start of the next record. Only a
// value with a quote in it can fail, so only such a value is read.
bool readsBack(QByteArrayView value, bool last) {
    if (!value.contains('"'))
        return true;
    QByteArray bytes = '"' + value.toByteArray();
    bytes += last ? "\"\r\n\"\",\"" : "\",\"";
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    FieldReader reader(in);
    reader.setQuotes(FieldReader::Quotes::Strict);
    QByteArray field;
    return reader.read(field, last) == FieldReader::Status::Ok && field == value;
}

// A person in the user's words: the first and last name, else the organization.
template <typename Values> QString whoIs(const Values& values) {
    auto text = [&values](Col c) {
        for (size_t i = 0; i < PersonFileLayout::kFull.size(); ++i)
            if (PersonFileLayout::kFull[i] == c)
                return QString::fromUtf8(values[i]).trimmed();
        return QString();
    };
    const QString name = (text(Col::FIRST_NAME) + QLatin1Char(' ') + text(Col::LAST_NAME)).trimmed();
    if (!name.isEmpty())
        return name;
    const QString company = text(Col::COMPANY);
    return company.isEmpty() ? QStringLiteral("(a person without a name)") : company;
}

enum class Outcome { Written, NeedsUtf8 };

Outcome writeAll(DataConnection& conn, const QString& pattern, const QString& target, RecordWriter::Encoding encoding,
                 PeopleExport::Written& written) {
    written = {};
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
            ++written.people;
            bool whole = true;
            for (int i = 0; i < n && whole; ++i)
                whole = readsBack(values[i], i == n - 1);
            if (!whole)
                written.notReadBack << whoIs(values);
        }
    } catch (const SQLite::Exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be read from %1").arg(conn.path()));
    }
    const bool finished = writer.finish();
    if (!finished || !file.commit())
        throw DataError(QStringLiteral("The file %1 could not be written: %2. The file of that name, if there was "
                                       "one, is as it was.")
                            .arg(target, finished ? file.errorString() : writer.failure()));
    return Outcome::Written;
}
} // namespace

namespace PeopleExport {

Written writeFile(const QString& dataFile, const QString& pattern, const QString& target) {
    DataConnection conn(dataFile, DataConnection::Mode::ReadOnly);
    conn.setParameter(QStringLiteral("f"), pattern);
    Written written;
    if (writeAll(conn, pattern, target, RecordWriter::Encoding::Cp1252, written) == Outcome::NeedsUtf8)
        writeAll(conn, pattern, target, RecordWriter::Encoding::Utf8, written);
    return written;
}

QString notReadBackMessage(const QString& target, const Written& written) {
    if (written.notReadBack.isEmpty())
        return {};
    constexpr int kNamed = 10;
    QStringList named = written.notReadBack.mid(0, kNamed);
    if (written.notReadBack.size() > kNamed)
        named << QStringLiteral("and %1 more").arg(written.notReadBack.size() - kNamed);
    const QString people = written.people == 1 ? QStringLiteral("1 person was") : QStringLiteral("%1 people were");
    return people.arg(written.people) + QStringLiteral(" written to %1.").arg(QDir::toNativeSeparators(target)) + CR +
           QStringLiteral("These will not read back as they are: a value holds a quote, a comma and a quote in a row "
                          "(\",\"), or the notes hold a line that reads as the start of a person.") +
           CR + named.join(CR);
}

} // namespace PeopleExport
