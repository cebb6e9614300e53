// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/data_connection.h"

#include "core/app/paths.h"
#include "core/db/pattern_match.h"

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {
QString textArg(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// zindo_like(value, pattern): 1 when the value matches the Like pattern, null for a null value.
// The pattern of a saved query comes from zindo_param(), which SQLite does not treat as a constant, so it would
// drop a pattern kept with the statement after every row; the connection keeps the last compiled pattern instead.
void likeFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto* cache = static_cast<LikeCache*>(sqlite3_user_data(ctx));
    const QByteArrayView patternText(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                                     sqlite3_value_bytes(argv[1]));
    const auto letters =
        cache->ignoreAccents ? LikePattern::Letters::IgnoreAccentsAndCase : LikePattern::Letters::IgnoreCase;
    if (!cache->pattern || QByteArrayView(cache->text) != patternText || cache->pattern->letters() != letters) {
        cache->pattern = std::make_unique<LikePattern>(QString::fromUtf8(patternText), letters);
        cache->text = patternText.toByteArray();
    }
    // The value is decoded into a buffer kept between calls: this runs for every column of every person.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    if (cache->buffer.size() < static_cast<size_t>(size))
        cache->buffer.resize(static_cast<size_t>(size));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QChar* end = decoder.appendToBuffer(cache->buffer.data(), QByteArrayView(bytes, size));
    const QStringView value(cache->buffer.data(), end - cache->buffer.data());
    sqlite3_result_int(ctx, cache->pattern->matches(value) ? 1 : 0);
}

// How many written IDs a connection keeps for its readers: far more than a session of editing writes; an import
// of more simply has them read everything again.
constexpr size_t kKeptChanges = 1 << 16;

// Every row written to table Data through the connection, by rowid (which is the ID).
void rowWritten(void* log, int, const char* database, const char* table, sqlite3_int64 rowid) {
    if (qstrcmp(database, "main") != 0 || qstricmp(table, "Data") != 0)
        return;
    auto* changes = static_cast<DataConnection::ChangeLog*>(log);
    changes->ids.push_back(rowid);
    if (changes->ids.size() > kKeptChanges) {
        changes->ids.pop_front();
        ++changes->first;
    }
}

// A DELETE of every row of table Data would empty it in one step that the hook above never sees; told to IGNORE,
// SQLite deletes the rows one by one instead, each through the hook (and nothing else changes).
int authorize(void*, int action, const char* table, const char*, const char* database, const char*) {
    if (action == SQLITE_DELETE && table && qstricmp(table, "Data") == 0 && database && qstrcmp(database, "main") == 0)
        return SQLITE_IGNORE;
    return SQLITE_OK;
}

// zindo_param(name): the value of a saved query's parameter on this connection.
void paramFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* params = static_cast<const QHash<QString, QVariant>*>(sqlite3_user_data(ctx));
    const QVariant v = params->value(textArg(argv[0]));
    if (v.isNull() || !v.isValid()) {
        sqlite3_result_null(ctx);
    } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        sqlite3_result_int64(ctx, v.toLongLong());
    } else {
        const QByteArray utf8 = v.toString().toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
}
} // namespace

namespace {
// The words a person uses for a column.
QString columnWords(const QString& column) {
    static const QHash<QString, QString> words{
        {QStringLiteral("PREFIX"), QStringLiteral("prefix")},
        {QStringLiteral("FIRST_NAME"), QStringLiteral("first name")},
        {QStringLiteral("LAST_NAME"), QStringLiteral("last name")},
        {QStringLiteral("SUFFIX"), QStringLiteral("suffix")},
        {QStringLiteral("COMPANY"), QStringLiteral("organization")},
        {QStringLiteral("ADDR"), QStringLiteral("address")},
        {QStringLiteral("CITY"), QStringLiteral("city")},
        {QStringLiteral("STATE"), QStringLiteral("state")},
        {QStringLiteral("ZIP"), QStringLiteral("ZIP code")},
        {QStringLiteral("PHONE"), QStringLiteral("business telephone")},
        {QStringLiteral("FAX_PHONE"), QStringLiteral("fax number")},
        {QStringLiteral("HOME_PHONE"), QStringLiteral("home telephone")},
        {QStringLiteral("E_MAIL"), QStringLiteral("e-mail address")},
        {QStringLiteral("TITLE"), QStringLiteral("title")},
    };
    return words.value(column, column);
}

// SQLite's own text, in plain words where we know what it means.
QString plainReason(const std::exception& e, int code) {
    if (QString words = plainWords(code); !words.isEmpty())
        return words;
    const QString what = QString::fromUtf8(e.what());
    static const QRegularExpression tooLong(QStringLiteral("CHECK constraint failed: length\\((\\w+)\\) <= (\\d+)"));
    if (const QRegularExpressionMatch m = tooLong.match(what); m.hasMatch())
        return QStringLiteral("the %1 is longer than the %2 characters it can hold")
            .arg(columnWords(m.captured(1)), m.captured(2));
    return what;
}
} // namespace

QString plainWords(int sqliteCode) {
    switch (sqliteCode & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("the disk is full");
    case SQLITE_READONLY:
        return QStringLiteral("the data file cannot be written to");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program is using the data file");
    case SQLITE_IOERR:
        return QStringLiteral("the disk could not be read or written");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("the data file is damaged");
    case SQLITE_CANTOPEN:
        return QStringLiteral("the file could not be opened or made there (the folder may not let Zindo write to it)");
    default:
        return {};
    }
}

DataError toDataError(const std::exception& e, const QString& context) {
    if (const auto* d = dynamic_cast<const DataError*>(&e))
        return *d;
    int code = 0;
    if (const auto* s = dynamic_cast<const SQLite::Exception*>(&e))
        code = s->getErrorCode();
    return DataError(context + QStringLiteral(": ") + plainReason(e, code) + QLatin1Char('.'), code);
}

DataConnection::DataConnection(const QString& path, Mode mode) : m_path(path), m_like(std::make_unique<LikeCache>()) {
    int flags = SQLite::OPEN_READWRITE;
    if (mode == Mode::ReadOnly)
        flags = SQLite::OPEN_READONLY;
    else if (mode == Mode::Create)
        flags = SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE;
    try {
        m_db = std::make_unique<SQLite::Database>(nativePath(path), flags, 5000);
        sqlite3* h = m_db->getHandle();
        sqlite3_create_function_v2(h, "zindo_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, m_like.get(), likeFunction,
                                   nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(h, "zindo_param", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &m_parameters,
                                   paramFunction, nullptr, nullptr, nullptr);
        sqlite3_update_hook(h, rowWritten, &m_changes);
        sqlite3_set_authorizer(h, authorize, nullptr);
        if (mode != Mode::ReadOnly) {
            m_db->exec("PRAGMA journal_mode=DELETE");
            m_db->exec("PRAGMA synchronous=FULL");
            // Room for the whole file of a large roster, so stepping and searching read pages from memory.
            m_db->exec("PRAGMA cache_size=-32768");
        }
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The data file %1 could not be opened").arg(path));
    }
}

qint64 DataConnection::dataVersion() {
    try {
        return m_db->execAndGet("PRAGMA data_version").getInt64();
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The data file %1 could not be read").arg(m_path));
    }
}

void DataConnection::releaseCache() {
    sqlite3_db_release_memory(m_db->getHandle());
}

std::optional<std::vector<qint64>> DataConnection::rowsChangedSince(qint64 n) const {
    if (n < m_changes.first || n > rowChanges())
        return std::nullopt;
    return std::vector<qint64>(m_changes.ids.begin() + (n - m_changes.first), m_changes.ids.end());
}

LikeCache::~LikeCache() = default;

DataConnection::~DataConnection() = default;
