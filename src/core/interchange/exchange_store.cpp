// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/exchange_store.h"

#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/exchange/bulk_load.h"
#include "core/interchange/duplicate_rules.h"
#include "core/interchange/person_uids.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_set>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QSet>
#include <QStringEncoder>
#include <QUuid>

namespace {
constexpr ColumnMask kTextColumns = kAllColumns & ~columnBit(Col::ID) & ~columnBit(Col::REFERRED);
constexpr int kReportEvery = 512;

// The names a person answers to: "First Last", "Last, First", "Last First", and the company for one without a
// name.
QStringList namesOf(const QString& first, const QString& last, const QString& company) {
    const QString f = first.simplified(), l = last.simplified();
    QStringList names;
    if (!f.isEmpty() && !l.isEmpty())
        names << f + QLatin1Char(' ') + l << l + QStringLiteral(", ") + f << l + QLatin1Char(' ') + f;
    else if (!f.isEmpty() || !l.isEmpty())
        names << f + l;
    else if (!company.simplified().isEmpty())
        names << company.simplified();
    for (QString& n : names)
        n = DuplicateRules::nameForm(n);
    return names;
}

qsizetype characters(const QString& s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i, ++n)
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
    return n;
}

QString cutTo(const QString& s, int size) {
    const QList<uint> points = s.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), size);
}

// The text as UTF-8 into out, whose room is used again.
void toUtf8(const QString& text, std::string& out) {
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    out.resize(size_t(utf8.requiredSpace(text.size())));
    out.resize(size_t(utf8.appendToBuffer(out.data(), text) - out.data()));
}

// The identity of the n-th person of a file (n from 1) that gives a UID a later one gives too: its own, made from
// that UID and n, so a second import of the same file finds each of them again.
QString sharedUidOf(const QString& uid, qsizetype n) {
    static const QUuid kSpace = QUuid::fromString(QLatin1StringView("{314358a1-b88d-496c-bb9e-0babd8ecf6bb}"));
    return QStringLiteral("urn:uuid:") +
           QUuid::createUuidV5(kSpace, uid + QLatin1Char('\n') + QString::number(n)).toString(QUuid::WithoutBraces);
}

struct Rollback {
    SQLite::Database& db;
    bool done = false;
    ~Rollback() {
        if (!done) {
            try {
                db.exec("ROLLBACK");
            } catch (const std::exception&) {
                // The transaction ends with the connection all the same.
            }
        }
    }
};
} // namespace

QString ExchangeStore::columnWords(Col c) {
    switch (c) {
    case Col::PREFIX:
        return QStringLiteral("prefix");
    case Col::FIRST_NAME:
        return QStringLiteral("first name");
    case Col::LAST_NAME:
        return QStringLiteral("last name");
    case Col::SUFFIX:
        return QStringLiteral("suffix");
    case Col::COMPANY:
        return QStringLiteral("organization");
    case Col::ADDR:
        return QStringLiteral("address");
    case Col::CITY:
        return QStringLiteral("city");
    case Col::STATE:
        return QStringLiteral("state");
    case Col::ZIP:
        return QStringLiteral("ZIP code");
    case Col::PHONE:
        return QStringLiteral("telephone");
    case Col::FAX_PHONE:
        return QStringLiteral("fax");
    case Col::HOME_PHONE:
        return QStringLiteral("home telephone");
    case Col::E_MAIL:
        return QStringLiteral("e-mail");
    case Col::TITLE:
        return QStringLiteral("title");
    case Col::NOTES:
        return QStringLiteral("notes");
    default:
        return QString::fromLatin1(columnInfo(c).name);
    }
}

QString ExchangeStore::where(const ExchangePerson& p) {
    const QString name = (p.text(Col::FIRST_NAME) + QLatin1Char(' ') + p.text(Col::LAST_NAME)).simplified();
    const QString who = name.isEmpty() ? p.text(Col::COMPANY).simplified() : name;
    return who.isEmpty() ? QStringLiteral("line %1").arg(p.line) : QStringLiteral("line %1 (%2)").arg(p.line).arg(who);
}

std::vector<ExchangeStore::TooLong> ExchangeStore::tooLong(const std::vector<ExchangePerson>& people) {
    std::vector<TooLong> found;
    for (int i = 0; i < int(people.size()); ++i) {
        for (int c = 0; c < kColumnCount; ++c) {
            const ColumnInfo& info = dataColumns()[c];
            const Col col = static_cast<Col>(c);
            if (!info.text || info.size <= 0 || !(people[i].given & columnBit(col)))
                continue;
            // No text has more characters than UTF-16 units: only a value longer than that is counted.
            const QString text = people[i].text(col);
            if (text.size() > info.size && characters(text) > info.size)
                found.push_back({i, col});
        }
    }
    return found;
}

ExchangeStore::ExchangeStore(DataConnection& conn) : m_conn(conn) {}

ExchangeStore::Result ExchangeStore::store(std::vector<ExchangePerson>& people, LongValues longValues) {
    Result result;
    const std::vector<TooLong> longOnes = tooLong(people);
    if (!longOnes.empty() && longValues == LongValues::Refuse) {
        const TooLong& t = longOnes.front();
        throw DataError(QStringLiteral("Nothing was imported: at %1 the %2 \"%3\" is longer than the %4 characters "
                                       "Zindo keeps.")
                            .arg(where(people[t.person]), columnWords(t.column), people[t.person].text(t.column))
                            .arg(columnInfo(t.column).size));
    }
    for (const TooLong& t : longOnes) {
        ExchangePerson& p = people[t.person];
        p.record[t.column] = cutTo(p.text(t.column), columnInfo(t.column).size);
        const QString w = where(p);
        if (result.cut.isEmpty() || result.cut.last() != w)
            result.cut << w;
    }

    SQLite::Database& db = m_conn.db();
    try {
        db.exec("BEGIN IMMEDIATE");
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be added to %1").arg(m_conn.path()));
    }
    Rollback rollback{db};
    const ExchangePerson* current = nullptr;
    try {
        PersonUids uids(m_conn);
        PersonStatements statements(m_conn, PersonStatements::Stamps::Gathered);
        std::optional<DuplicateRules::Index> duplicates;
        if (askDuplicate)
            duplicates.emplace(m_conn);
        BulkLoad bulk(m_conn, qint64(people.size()));
        // What the file knows already, read once: the people there and the UIDs given before.
        std::unordered_set<qint64> present;
        {
            SQLite::Statement q(db, "SELECT ID FROM Data");
            while (q.executeStep())
                present.insert(q.getColumn(0).getInt64());
        }
        auto exists = [&](qint64 id) { return present.count(id) > 0; };
        QHash<QString, qint64> known = uids.all();
        auto personOf = [&](const QString& uid) -> std::optional<qint64> {
            const auto it = known.find(uid);
            return it == known.end() ? std::nullopt : std::optional<qint64>(*it);
        };
        // The UIDs given are written once everybody is stored, in the order of the UIDs where that keeps the outcome.
        std::vector<std::pair<qint64, QString>> given;
        given.reserve(people.size());
        auto give = [&](qint64 id, const QString& uid) {
            given.emplace_back(id, uid);
            known.insert(uid, id);
        };
        std::array<std::string, kColumnCount> texts;

        std::vector<qint64> ids(people.size(), 0); // 0: skipped
        QHash<QString, qint64> byUid;              // the UIDs of the file's people
        QHash<QString, QList<int>> claims;         // the lines of the people that gave each UID
        QStringList claimed;                       // the UIDs given, in the order of their first person
        // How many people of the file, from the one being stored on, have each UID: a referrer's UID that none of
        // them has names the same person now as once everybody is stored.
        QHash<QString, int> uidsAhead;
        for (const ExchangePerson& p : people)
            if (!p.uid.isEmpty())
                ++uidsAhead[p.uid];
        std::vector<char> linkedEarly(people.size(), 0);
        for (size_t i = 0; i < people.size(); ++i) {
            if (progress && i % kReportEvery == 0 && !progress(double(i) / double(people.size() * 2))) {
                result = Result();
                result.cancelled = true;
                return result;
            }
            ExchangePerson& p = people[i];
            current = &p;
            if (!p.uid.isEmpty())
                --uidsAhead[p.uid];
            const ColumnMask columns = p.given & kTextColumns;
            result.valuesToNotes += p.valuesToNotes;
            // A UID that a later person of the file gives too cannot name both: the last of them takes it (the
            // links by that UID go to it), each one before it is a person of its own with an identity of its own.
            QString uid = p.uid;
            if (!uid.isEmpty()) {
                QList<int>& lines = claims[uid];
                if (lines.isEmpty())
                    claimed << uid;
                lines << p.line;
                if (uidsAhead.value(uid) > 0)
                    uid = sharedUidOf(uid, lines.size());
            }
            std::optional<qint64> target;
            if (!uid.isEmpty()) {
                const std::optional<qint64> before = personOf(uid);
                if (before && exists(*before))
                    target = before;
            }
            bool keepBoth = false;
            if (!target && duplicates) {
                if (const std::optional<qint64> m = duplicates->match(p.record)) {
                    switch (askDuplicate(p, *duplicates->person(*m))) {
                    case Answer::Skip:
                        ++result.skipped;
                        if (!uid.isEmpty())
                            byUid.insert(uid, *m); // links to it still find the one there
                        continue;
                    case Answer::Update:
                        target = m;
                        break;
                    case Answer::KeepBoth:
                        keepBoth = true;
                        break;
                    }
                }
            }
            qint64 id;
            if (target) {
                id = *target;
                statements.update(id, columns, p.record);
                ++result.updated;
            } else {
                for (int c = 0; c < kColumnCount; ++c)
                    if (columns & columnBit(Col(c)))
                        toUtf8(p.record.values[c].toString(), texts[c]);
                // A referrer known for good already is written with the person, which spares an update later.
                std::optional<qint64> referrer;
                if (!p.referrerUid.isEmpty() && p.referrerUid != p.uid && uidsAhead.value(p.referrerUid) == 0) {
                    if (const auto it = byUid.find(p.referrerUid); it != byUid.end())
                        referrer = *it;
                    else if (const std::optional<qint64> before = personOf(p.referrerUid); before && exists(*before))
                        referrer = before;
                }
                id = statements.insertTexts(columns | (referrer ? columnBit(Col::REFERRED) : 0), texts, referrer);
                present.insert(id);
                ++result.added;
                if (referrer) {
                    linkedEarly[i] = 1;
                    ++result.linked;
                }
            }
            // The file's UID goes with the person it now names; one kept as a second person would take it from
            // the first, so that one gets a UID of its own.
            if (!uid.isEmpty() && !keepBoth)
                give(id, uid);
            else if (!target)
                give(id, PersonUids::newUid());
            if (!uid.isEmpty())
                byUid.insert(uid, id);
            // A later person of the file may be this one again.
            if (duplicates)
                duplicates->put(id, p.record, columns);
            ids[i] = id;
        }
        current = nullptr;
        uids.giveAll(std::move(given));
        for (const QString& uid : claimed) {
            const QList<int>& lines = claims[uid];
            if (lines.size() < 2)
                continue;
            QStringList at;
            for (int l : lines)
                at << QString::number(l);
            result.sharedUids << QStringLiteral("%1 (lines %2)").arg(uid, at.join(QStringLiteral(", ")));
            result.sharingUids += int(lines.size());
        }

        // The links, once everybody is stored.
        bool byName = false;
        for (const ExchangePerson& p : people)
            byName = byName || (p.referrerUid.isEmpty() && !p.referrerName.trimmed().isEmpty());
        QHash<QString, QSet<qint64>> named;
        if (byName) {
            SQLite::Statement q(db, "SELECT ID, FIRST_NAME, LAST_NAME, COMPANY FROM Data");
            while (q.executeStep()) {
                auto text = [&](int i) { return QString::fromUtf8(q.getColumn(i).getText("")); };
                for (const QString& n : namesOf(text(1), text(2), text(3)))
                    named[n].insert(q.getColumn(0).getInt64());
            }
        }
        SQLite::Statement link(db, "UPDATE Data SET REFERRED = ? WHERE ID = ?");
        QSet<QString> told;
        for (size_t i = 0; i < people.size(); ++i) {
            if (progress && i % kReportEvery == 0 && !progress(0.5 + double(i) / double(people.size() * 2))) {
                result = Result();
                result.cancelled = true;
                return result;
            }
            const ExchangePerson& p = people[i];
            if (!ids[i] || linkedEarly[i])
                continue;
            std::optional<qint64> referrer;
            if (!p.referrerUid.isEmpty()) {
                if (const auto it = byUid.find(p.referrerUid); it != byUid.end())
                    referrer = *it;
                else if (const std::optional<qint64> before = personOf(p.referrerUid); before && exists(*before))
                    referrer = before;
                else if (!told.contains(p.referrerUid)) {
                    told.insert(p.referrerUid);
                    result.unmatched << p.referrerUid;
                }
            } else if (!p.referrerName.trimmed().isEmpty()) {
                const QString n = DuplicateRules::nameForm(p.referrerName);
                const QSet<qint64> found = named.value(n);
                if (found.size() == 1)
                    referrer = *found.begin();
                else if (!told.contains(n)) {
                    told.insert(n);
                    (found.isEmpty() ? result.unmatched : result.ambiguous) << p.referrerName.simplified();
                }
            }
            if (referrer && *referrer != ids[i]) {
                link.bind(1, static_cast<int64_t>(*referrer));
                link.bind(2, static_cast<int64_t>(ids[i]));
                link.exec();
                link.reset();
                ++result.linked;
            }
        }
        statements.writeStamps();
        bulk.finish();
        db.exec("COMMIT");
        rollback.done = true;
    } catch (const DataError& e) {
        if (current)
            throw DataError(QStringLiteral("Nothing was imported: the person at %1 could not be stored. %2")
                                .arg(where(*current), e.message()),
                            e.sqliteCode());
        throw DataError(QStringLiteral("Nothing was imported. %1").arg(e.message()), e.sqliteCode());
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("Nothing was imported into %1").arg(m_conn.path()));
    }
    return result;
}
