// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/people_import.h"

#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/exchange/bulk_load.h"
#include "core/exchange/code_page.h"
#include "core/exchange/field_reader.h"
#include "core/exchange/file_names.h"
#include "core/exchange/person_file_layout.h"

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include <QFile>

namespace {
constexpr qint64 kShowEveryMs = 33; // about 30 times a second
const QString kHeaderName = QStringLiteral("Import file header");
// How much of the start tells a file in UTF-16.
constexpr qint64 kUtf16Looked = 64 * 1024;

enum class Encoding { Cp1252, Utf8 };

// UTF-8 when the file starts with the byte-order mark (which is then passed over) or is valid UTF-8 throughout.
// A device that cannot go back is judged by its first piece.
Encoding readingEncoding(QIODevice& in) {
    const QByteArray start = in.peek(3);
    if (start == QByteArrayView(CodePage::kUtf8Bom)) {
        in.read(3);
        return Encoding::Utf8;
    }
    constexpr qint64 kPiece = 256 * 1024;
    if (in.isSequential())
        return CodePage::validUtf8Prefix(in.peek(kPiece)) >= 0 ? Encoding::Utf8 : Encoding::Cp1252;
    const qint64 from = in.pos();
    Encoding result = Encoding::Utf8;
    QByteArray carry;
    for (;;) {
        QByteArray piece = carry + in.read(kPiece);
        if (piece.size() == carry.size()) {
            if (!carry.isEmpty())
                result = Encoding::Cp1252; // a character cut off by the end of the file
            break;
        }
        const qsizetype good = CodePage::validUtf8Prefix(piece);
        if (good < 0) {
            result = Encoding::Cp1252;
            break;
        }
        carry = piece.mid(good);
    }
    in.seek(from);
    return result;
}

// The first line: 13 fields, then 2 more unless the first begins with "FIRST" (the short layout's header).
struct Header {
    bool read = true; // no read failed
    bool shortLayout = false;
    bool quoted = true;            // every field between quotes: so is every field of the file, as the export writes
    std::vector<QByteArray> names; // as the file has them, which the error question uses
};
Header readHeader(FieldReader& reader) {
    Header h;
    QByteArray field;
    for (int i = 0; i < 15 && h.read; ++i) {
        if (i == 13 && h.shortLayout)
            break;
        h.read = reader.read(field) == FieldReader::Status::Ok;
        h.quoted = h.quoted && reader.lastQuoted();
        if (i == 0)
            h.shortLayout = field.left(5).toUpper() == "FIRST";
        if (h.read)
            h.names.push_back(field.left(40));
    }
    h.shortLayout = h.shortLayout && h.read;
    return h;
}

// Characters of UTF-8 text, as SQLite counts a text's length.
qsizetype characters(const std::string& utf8) {
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// A refused value as the error question shows it: quoted, and cut short when long.
QString shownValue(const QString& value) {
    constexpr qsizetype kShown = 60;
    return QLatin1Char('"') + (value.size() > kShown ? value.left(kShown) + QStringLiteral("...") : value) +
           QLatin1Char('"');
}

QString people(int n) {
    return n == 1 ? QStringLiteral("1 person") : QStringLiteral("%1 people").arg(n);
}

// One record's values by column as UTF-8 text, each slot starting empty.
struct Slots {
    std::array<std::string, kColumnCount> text;
    void clear() {
        for (std::string& t : text)
            t.clear();
    }
    std::string& operator[](Col c) { return text[static_cast<int>(c)]; }
    QString value(Col c) const { return QString::fromStdString(text[static_cast<int>(c)]); }
};
} // namespace

PeopleImport::PeopleImport(DataConnection& conn, Dialogs& dialogs) : m_conn(conn), m_dialogs(dialogs) {}

bool PeopleImport::abortAsked(double share, const QString& what) {
    // The window shows the person the question names.
    report(share, true);
    return YesNo(m_dialogs,
                 QStringLiteral("Error loading at ") + m_progressName + CR + QStringLiteral("Abort the import?") + CR +
                     what,
                 QStringLiteral("IMPORT ERROR"));
}

bool PeopleImport::stopAsked(int stored) {
    return YesNo(m_dialogs,
                 QStringLiteral("Stop the import?") + CR +
                     QStringLiteral("What is stored so far (%1) stays stored.").arg(people(stored)),
                 QStringLiteral("Zindo"));
}

QString PeopleImport::summary(const Result& r) {
    const QString counts = QStringLiteral("%1 stored, %2 skipped.").arg(people(r.stored)).arg(r.skipped);
    if (!r.aborted)
        return QStringLiteral("The import is done: ") + counts;
    if (r.stoppedAt <= 0)
        return QStringLiteral("The import was stopped: ") + counts;
    return QStringLiteral("The import was stopped at line %1 of the file: ").arg(r.stoppedAt) + counts + CR +
           QStringLiteral("The people from that line on were not imported.");
}

void PeopleImport::report(double share, bool now) {
    if (!progress)
        return;
    if (now || !m_sinceShown.isValid() || m_sinceShown.elapsed() >= kShowEveryMs) {
        progress(m_progressName, share);
        m_sinceShown.start();
    }
}

PeopleImport::Result PeopleImport::importFile(const QString& path) {
    QFile file(path);
    // A pipe would wait for a writer and a device may never end: only an ordinary file is opened.
    if (!FileNames::isPlainFile(path) || !file.open(QIODevice::ReadOnly))
        return run(nullptr);
    return run(&file);
}

PeopleImport::Result PeopleImport::importFrom(QIODevice& in) {
    return run(&in);
}

PeopleImport::Result PeopleImport::run(QIODevice* in) {
    m_progressName = kHeaderName;
    m_sinceShown.invalidate();
    Result result;
    SQLite::Database& db = m_conn.db();
    try {
        db.exec("BEGIN IMMEDIATE");
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be added to %1").arg(m_conn.path()));
    }
    // Whatever ends the import early, nothing is left half done: the people stored stay, in one commit.
    struct Commit {
        SQLite::Database& db;
        bool done = false;
        ~Commit() {
            if (!done) {
                try {
                    db.exec("ROLLBACK");
                } catch (const std::exception&) {
                    // Nothing more can be done here: the transaction ends with the connection.
                }
            }
        }
    } commit{db};

    if (!in) {
        // The file does not open: there is nothing to read, whatever the answer.
        result.aborted = abortAsked(0, QStringLiteral("The file could not be opened."));
    } else if (CodePage::utf16Order(in->peek(kUtf16Looked)) != CodePage::Utf16::None) {
        // Two bytes a character: read a byte at a time it would give people of garbage.
        result.aborted = abortAsked(0, QStringLiteral("The file is Unicode text (UTF-16), which this import does not "
                                                      "read. Save it as CSV in the program that wrote it, or bring "
                                                      "it in with Import from a spreadsheet."));
    } else {
        const Encoding encoding = readingEncoding(*in);
        const qint64 size = in->isSequential() ? 0 : in->size();
        // Exported people take about 200 bytes each.
        BulkLoad bulk(m_conn, size / 200);
        FieldReader reader(*in);
        // A NUL is no character anybody typed: the file reads as if it did not hold them (as one a crash left
        // NULs at the end of).
        reader.setNulsDropped(true);
        PersonStatements people(m_conn, PersonStatements::Stamps::Gathered);
        QByteArray field;

        auto share = [&] { return size > 0 ? double(reader.consumed()) / double(size) : 0.0; };
        auto decode = [&](const QByteArray& bytes, std::string& out) {
            if (encoding == Encoding::Utf8) {
                out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
                return;
            }
            QByteArray utf8;
            CodePage::appendCp1252AsUtf8(utf8, bytes);
            out.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
        };
        const Header header = readHeader(reader);
        reader.setQuotes(header.read && header.quoted ? FieldReader::Quotes::Strict : FieldReader::Quotes::Rfc4180);
        const std::span<const Col> layout = header.shortLayout ? std::span<const Col>(PersonFileLayout::kShort)
                                                               : std::span<const Col>(PersonFileLayout::kFull);

        // A field as the error question names it: by the file's own header, else by its column.
        auto fieldName = [&](size_t i) {
            std::string name;
            if (i < header.names.size())
                decode(header.names[i], name);
            return name.empty() ? QLatin1String(columnInfo(layout[i]).name) : QString::fromStdString(name);
        };
        auto onLine = [](qint64 line) { return QStringLiteral("Line %1 of the file").arg(line); };

        // Reads fields into the slots of the columns given; false when any of them failed, with what went wrong
        // in failure (the record is read to its end all the same, so the next one starts where it should).
        Slots row;
        std::array<qint64, kColumnCount> lineOf{};
        QString failure;
        auto readInto = [&](std::span<const Col> columns) {
            bool ok = true;
            for (size_t i = 0; i < columns.size(); ++i) {
                const Col c = columns[i];
                lineOf[static_cast<int>(c)] = reader.line();
                const FieldReader::Status s = reader.read(field, c == columns.back());
                if (s == FieldReader::Status::PastEnd) {
                    failure = onLine(reader.line()) + QStringLiteral(": the file ends in the middle of a person.");
                    return false;
                }
                if (s == FieldReader::Status::ReadError) {
                    failure = onLine(reader.line()) + QStringLiteral(" could not be read.");
                    return false;
                }
                if (s == FieldReader::Status::TooLong) {
                    if (ok)
                        failure = onLine(lineOf[static_cast<int>(c)]) +
                                  QStringLiteral(", %1: a value longer than the %2 bytes a field may hold.")
                                      .arg(fieldName(i))
                                      .arg(FieldReader::kMaxField);
                    ok = false;
                } else {
                    decode(field, row[c]);
                }
            }
            return ok;
        };
        // Why the data file refused the person: the first value longer than its column holds, else its words.
        auto refusal = [&](const DataError& e, qint64 recordLine) {
            for (size_t i = 0; i < layout.size(); ++i) {
                const int limit = columnInfo(layout[i]).size;
                if (limit > 0 && characters(row[layout[i]]) > limit)
                    return onLine(lineOf[static_cast<int>(layout[i])]) +
                           QStringLiteral(", %1: %2 is longer than the %3 characters it can hold.")
                               .arg(fieldName(i), shownValue(row.value(layout[i])))
                               .arg(limit);
            }
            return onLine(recordLine) + QStringLiteral(": ") + e.message();
        };

        bool aborted =
            !header.read && abortAsked(share(), onLine(reader.line()) + QStringLiteral(": the header ends too soon."));
        constexpr ColumnMask kStoredColumns = kAllColumns & ~columnBit(Col::ID);
        bool first = true;
        qint64 packOwner = 0;
        qint64 recordLine = 0;
        while (!aborted && !reader.atEnd()) {
            row.clear();
            recordLine = reader.line();
            const bool wasFirst = first;
            first = false;
            bool ok = readInto(layout);
            if (ok) {
                try {
                    if (wasFirst) {
                        // Only what the first person has: its empty fields keep their columns' defaults.
                        ColumnMask columns = 0;
                        for (Col c : layout)
                            if (!row[c].empty())
                                columns |= columnBit(c);
                        const qint64 id = people.insertTexts(columns, row.text);
                        if (row.value(Col::TITLE).toUpper() == QLatin1String("DATA PACK"))
                            packOwner = id;
                    } else {
                        people.insertTexts(kStoredColumns, row.text, packOwner);
                    }
                    ++result.stored;
                    m_progressName = row.value(Col::FIRST_NAME) + QLatin1Char(' ') + row.value(Col::LAST_NAME);
                    report(share(), wasFirst);
                } catch (const DataError& e) {
                    // A full disk or a failing one can make SQLite take the whole transaction back: then nothing
                    // of this import is stored, and going on would store the rest one by one outside it.
                    if (sqlite3_get_autocommit(db.getHandle()))
                        throw DataError(e.message() + QStringLiteral(" The import has stopped: none of its people "
                                                                     "are stored."),
                                        e.sqliteCode());
                    failure = refusal(e, recordLine);
                    ok = false;
                }
            }
            if (!ok) {
                ++result.skipped;
                aborted = abortAsked(share(), failure);
                if (aborted)
                    result.stoppedAt = recordLine;
            } else if (stopRequested && stopRequested() && !reader.atEnd() && stopAsked(result.stored)) {
                aborted = true;
                result.stoppedAt = reader.line();
            }
        }
        result.aborted = aborted;
        people.writeStamps();
        bulk.finish();
    }
    try {
        db.exec("COMMIT");
        commit.done = true;
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The imported people could not be stored in %1").arg(m_conn.path()));
    }
    return result;
}
