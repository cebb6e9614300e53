// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/vcard/vcard_file.h"

#include "core/db/data_connection.h"
#include "core/db/saved_query.h"
#include "core/db/schema.h"
#include "core/exchange/file_names.h"
#include "core/interchange/person_uids.h"
#include "core/interchange/vcard/vcard_reader.h"
#include "core/interchange/vcard/vcard_writer.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace {
constexpr qint64 kLargestFile = qint64(1) << 30;

constexpr Col kWritten[] = {Col::PREFIX,    Col::FIRST_NAME, Col::LAST_NAME, Col::SUFFIX, Col::COMPANY,
                            Col::ADDR,      Col::CITY,       Col::STATE,     Col::ZIP,    Col::PHONE,
                            Col::FAX_PHONE, Col::HOME_PHONE, Col::E_MAIL,    Col::TITLE,  Col::NOTES};
} // namespace

namespace VCardFile {

int writeFile(const QString& dataFile, const QString& pattern, const QString& target, VCardMapping::Version version) {
    DataConnection conn(dataFile);
    conn.setParameter(QStringLiteral("f"), pattern);
    SQLite::Database& db = conn.db();
    QStringList names{QStringLiteral("ID"), QStringLiteral("REFERRED")};
    for (Col c : kWritten)
        names << QLatin1String(columnInfo(c).name);
    const QString source = pattern == QLatin1String("*") ? RowSourceName::Data : RowSourceName::ZindoIT;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(names.join(QStringLiteral(", ")), source, QLatin1String(kPersonOrder));
    int written = 0;
    try {
        db.exec("BEGIN IMMEDIATE");
        PersonUids uids(conn);
        std::unordered_map<qint64, QString> own = uids.own();
        auto uidOf = [&](qint64 id) {
            auto it = own.find(id);
            if (it != own.end())
                return it->second;
            const QString uid = PersonUids::newUid();
            uids.give(id, uid);
            own.emplace(id, uid);
            return uid;
        };
        QSet<qint64> present;
        {
            SQLite::Statement ids(db, "SELECT ID FROM Data");
            while (ids.executeStep())
                present.insert(ids.getColumn(0).getInt64());
        }
        VCardWriter out;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        SQLite::Statement q(db, sql.toStdString());
        PersonRecord p;
        while (q.executeStep()) {
            const qint64 id = q.getColumn(0).getInt64();
            const SQLite::Column referred = q.getColumn(1);
            for (int i = 0; i < int(std::size(kWritten)); ++i) {
                const SQLite::Column c = q.getColumn(i + 2);
                p[kWritten[i]] = c.isNull() ? QVariant() : QVariant(QString::fromUtf8(c.getText(""), c.getBytes()));
            }
            VCardMapping::Identity identity{uidOf(id), {}, now};
            // A link to nobody (a person deleted since) is no link.
            if (!referred.isNull() && referred.getInt64() != id && present.contains(referred.getInt64()))
                identity.referrerUid = uidOf(referred.getInt64());
            VCardMapping::write(out, p, identity, version);
            ++written;
        }
        q.reset();
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(out.bytes()) != out.bytes().size() || !file.commit())
            throw DataError(QStringLiteral("The file %1 could not be written: %2. The file of that name, if there "
                                           "was one, is as it was.")
                                .arg(target, file.errorString()));
        db.exec("COMMIT");
    } catch (const DataError&) {
        db.exec("ROLLBACK");
        throw;
    } catch (const std::exception& e) {
        try {
            db.exec("ROLLBACK");
        } catch (const std::exception&) {
            // The transaction ends with the connection.
        }
        throw toDataError(e, QStringLiteral("The people could not be read from %1").arg(dataFile));
    }
    return written;
}

Read readBytes(QByteArrayView bytes) {
    const VCardReader::Result cards = VCardReader::read(bytes);
    Read r;
    r.problems = cards.problems;
    r.people.reserve(cards.cards.size());
    for (const VCard& card : cards.cards)
        r.people.push_back(VCardMapping::read(card));
    return r;
}

Read readFile(const QString& path) {
    QFile file(path);
    if (!FileNames::isPlainFile(path) || !file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("The file %1 could not be opened.").arg(path));
    if (file.size() > kLargestFile)
        throw DataError(QStringLiteral("The file %1 is too large to be a file of address cards.").arg(path));
    return readBytes(file.readAll());
}

} // namespace VCardFile
