// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/exchange_store.h"

#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/exchange/bulk_load.h"
#include "core/interchange/duplicate_rules.h"
#include "core/interchange/person_uids.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <sqlite3.h>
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

// How many parts inParts cuts n people into: one for each thread to be had, each of 2048 people at least.
size_t partsFor(size_t n) {
    constexpr size_t kLeastPart = 2048;
    constexpr size_t kMostThreads = 8;
    return std::clamp<size_t>(n / kLeastPart, 1,
                              std::min<size_t>(kMostThreads, std::max(1u, std::thread::hardware_concurrency())));
}

// Runs work(part, begin, end) over [0, n) cut into partsFor(n) parts, each on a thread of its own.
template <typename Work> void inParts(size_t n, const Work& work) {
    const size_t parts = partsFor(n);
    const size_t size = (n + parts - 1) / parts;
    std::vector<std::jthread> workers;
    workers.reserve(parts);
    for (size_t t = 1; t < parts; ++t) {
        const size_t begin = std::min(n, t * size), end = std::min(n, begin + size);
        try {
            workers.emplace_back([&work, t, begin, end] { work(t, begin, end); });
        } catch (const std::system_error&) {
            work(t, begin, end); // no thread to be had: done here
        }
    }
    work(size_t(0), size_t(0), std::min(n, size));
}

// What a person of the file needs that depends on nobody else.
struct Ahead {
    std::array<std::string, kColumnCount> texts; // the text columns it gives, as UTF-8
    QString newUid;                              // an identity of its own, for a person without one
    QStringList names;                           // the names it answers to (nameForm), for referrers by name
    QString referrerName;                        // the name of its referrer (nameForm)
    DuplicateRules::Keys keys;                   // what the duplicate question compares, when it is asked
};

std::vector<Ahead> prepare(const std::vector<ExchangePerson>& people, bool byName, bool duplicates) {
    std::vector<Ahead> ahead(people.size());
    inParts(people.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const ExchangePerson& p = people[i];
            Ahead& a = ahead[i];
            const ColumnMask columns = p.given & kTextColumns;
            for (int c = 0; c < kColumnCount; ++c)
                if (columns & columnBit(Col(c)))
                    toUtf8(p.record.values[c].toString(), a.texts[c]);
            if (p.uid.isEmpty())
                a.newUid = PersonUids::newUid();
            if (duplicates)
                a.keys = DuplicateRules::keysOf(p.record);
            if (byName) {
                a.names = namesOf(p.given & columnBit(Col::FIRST_NAME) ? p.text(Col::FIRST_NAME) : QString(),
                                  p.given & columnBit(Col::LAST_NAME) ? p.text(Col::LAST_NAME) : QString(),
                                  p.given & columnBit(Col::COMPANY) ? p.text(Col::COMPANY) : QString());
                if (p.referrerUid.isEmpty())
                    a.referrerName = DuplicateRules::nameForm(p.referrerName);
            }
        }
    });
    return ahead;
}

// The ID the file gives the next person added: past every ID there is and every ID it ever gave (its
// AUTOINCREMENT's count in sqlite_sequence, which the inserts with these IDs keep up to date themselves).
qint64 firstNewId(SQLite::Database& db, qint64 people) {
    qint64 last = db.execAndGet("SELECT coalesce(max(ID), 0) FROM Data").getInt64();
    if (db.execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'")
            .getInt64() > 0) {
        SQLite::Statement q(db, "SELECT seq FROM sqlite_sequence WHERE name = 'Data' COLLATE NOCASE");
        while (q.executeStep())
            last = std::max<qint64>(last, q.getColumn(0).getInt64());
    }
    if (last > std::numeric_limits<qint64>::max() - people)
        throw DataError(QStringLiteral("The data file has no more IDs for %1 new people.").arg(people));
    return last + 1;
}

// Every name a person answers to, with the one person who answers to it, or kSeveral.
constexpr qint64 kSeveral = -1;
using ReferrersByName = QHash<QString, qint64>;

// The names as they will be once the people of the file are stored: those of the people there (each updated as
// the file updates it) and those of the people added.
ReferrersByName namesOnceStored(SQLite::Database& db, const std::vector<ExchangePerson>& people,
                                const std::vector<Ahead>& ahead, const std::vector<qint64>& ids,
                                const std::vector<char>& isNew) {
    constexpr Col kNameColumns[] = {Col::FIRST_NAME, Col::LAST_NAME, Col::COMPANY};
    std::unordered_map<qint64, std::array<QString, 3>> there;
    {
        SQLite::Statement q(db, "SELECT ID, FIRST_NAME, LAST_NAME, COMPANY FROM Data");
        while (q.executeStep()) {
            std::array<QString, 3>& names = there[q.getColumn(0).getInt64()];
            for (int c = 0; c < 3; ++c) {
                const SQLite::Column column = q.getColumn(c + 1);
                const char* text = column.getText("");
                names[size_t(c)] = QString::fromUtf8(text, column.getBytes());
            }
        }
    }
    ReferrersByName named;
    auto add = [&](const QString& name, qint64 id) {
        const auto it = named.find(name);
        if (it == named.end())
            named.insert(name, id);
        else if (*it != id)
            *it = kSeveral;
    };
    std::unordered_map<qint64, size_t> addedAt; // the people added, each with its place in the file
    for (size_t i = 0; i < people.size(); ++i) {
        if (!ids[i])
            continue;
        if (isNew[i]) {
            addedAt.emplace(ids[i], i);
            continue;
        }
        auto [it, fresh] = there.try_emplace(ids[i]);
        if (const auto first = addedAt.find(ids[i]); fresh && first != addedAt.end()) {
            // Added earlier in the same file, now updated: its names as added, then the update's.
            for (size_t c = 0; c < 3; ++c)
                if (people[first->second].given & columnBit(kNameColumns[c]))
                    it->second[c] = people[first->second].text(kNameColumns[c]);
            addedAt.erase(first);
        }
        for (size_t c = 0; c < 3; ++c)
            if (people[i].given & columnBit(kNameColumns[c]))
                it->second[c] = people[i].text(kNameColumns[c]);
    }
    for (const auto& [id, i] : addedAt)
        for (const QString& n : ahead[i].names)
            add(n, id);
    for (const auto& [id, names] : there)
        for (const QString& n : namesOf(names[0], names[1], names[2]))
            add(n, id);
    return named;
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
    // Each part of the file on a thread of its own, the parts joined in file order.
    std::vector<std::vector<TooLong>> parts(partsFor(people.size()));
    inParts(people.size(), [&](size_t part, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            for (int c = 0; c < kColumnCount; ++c) {
                const ColumnInfo& info = dataColumns()[c];
                const Col col = static_cast<Col>(c);
                if (!info.text || info.size <= 0 || !(people[i].given & columnBit(col)))
                    continue;
                // No text has more characters than UTF-16 units: only a value longer than that is counted.
                const QString text = people[i].text(col);
                if (text.size() > info.size && characters(text) > info.size)
                    parts[part].push_back({int(i), col});
            }
        }
    });
    std::vector<TooLong> found;
    for (const std::vector<TooLong>& part : parts)
        found.insert(found.end(), part.begin(), part.end());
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
    bool byName = false;
    for (const ExchangePerson& p : people)
        byName = byName || (p.referrerUid.isEmpty() && !p.referrerName.trimmed().isEmpty());
    // What each person needs that depends on nobody else, made on threads before the file is locked.
    const std::vector<Ahead> ahead = prepare(people, byName, bool(askDuplicate));

    SQLite::Database& db = m_conn.db();
    try {
        db.exec("BEGIN IMMEDIATE");
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be added to %1").arg(m_conn.path()));
    }
    Rollback rollback{db};
    const ExchangePerson* current = nullptr;
    auto cancelled = [&](double share) {
        if (!progress || progress(share))
            return false;
        result = Result();
        result.cancelled = true;
        return true;
    };
    try {
        PersonUids uids(m_conn);
        PersonStatements statements(m_conn, PersonStatements::Stamps::Gathered);
        std::optional<DuplicateRules::Index> duplicates;
        if (askDuplicate)
            duplicates.emplace(m_conn);
        BulkLoad bulk(m_conn, qint64(people.size()));
        // What the file knows already, read once: the people there and the UIDs given before.
        std::unordered_set<qint64> present;
        present.reserve(people.size());
        {
            SQLite::Statement q(db, "SELECT ID FROM Data");
            while (q.executeStep())
                present.insert(q.getColumn(0).getInt64());
        }
        auto exists = [&](qint64 id) { return present.count(id) > 0; };
        qint64 nextId = firstNewId(db, qint64(people.size()));
        QHash<QString, qint64> known = uids.all();
        known.reserve(known.size() + qsizetype(people.size()));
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

        // First who each person of the file is, in file order, before anything is written: skipped, an update of
        // someone there, or someone new with the ID the file would give it now (so the links to it are known when
        // it is written).
        std::vector<qint64> ids(people.size(), 0); // 0: skipped
        std::vector<char> isNew(people.size(), 0);
        QHash<QString, qint64> byUid; // the UIDs of the file's people
        byUid.reserve(qsizetype(people.size()));
        QHash<QString, QList<int>> claims; // the lines of the people that gave a UID another gave too
        QStringList claimed;               // those UIDs, in the order of their first person
        // How many people of the file, from the one being stored on, have each UID.
        QHash<QString, int> uidsAhead;
        uidsAhead.reserve(qsizetype(people.size()));
        for (const ExchangePerson& p : people)
            if (!p.uid.isEmpty())
                ++uidsAhead[p.uid];
        for (size_t i = 0; i < people.size(); ++i) {
            if (i % kReportEvery == 0 && cancelled(double(i) / double(people.size() * 4)))
                return result;
            const ExchangePerson& p = people[i];
            const ColumnMask columns = p.given & kTextColumns;
            result.valuesToNotes += p.valuesToNotes;
            // A UID that a later person of the file gives too cannot name both: the last of them takes it (the
            // links by that UID go to it), each one before it is a person of its own with an identity of its own.
            QString uid = p.uid;
            if (!uid.isEmpty()) {
                const int later = --uidsAhead[uid];
                if (later > 0 || claims.contains(uid)) {
                    QList<int>& lines = claims[uid];
                    if (lines.isEmpty())
                        claimed << uid;
                    lines << p.line;
                    if (later > 0)
                        uid = sharedUidOf(uid, lines.size());
                }
            }
            std::optional<qint64> target;
            if (!uid.isEmpty()) {
                const std::optional<qint64> before = personOf(uid);
                if (before && exists(*before))
                    target = before;
            }
            bool keepBoth = false;
            if (!target && duplicates) {
                if (const std::optional<qint64> m = duplicates->match(ahead[i].keys)) {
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
                ++result.updated;
            } else {
                id = nextId++;
                present.insert(id);
                isNew[i] = 1;
                ++result.added;
            }
            // The file's UID goes with the person it now names; one kept as a second person would take it from
            // the first, so that one gets a UID of its own.
            if (!uid.isEmpty() && !keepBoth)
                give(id, uid);
            else if (!target)
                give(id, ahead[i].newUid.isEmpty() ? PersonUids::newUid() : ahead[i].newUid);
            if (!uid.isEmpty())
                byUid.insert(uid, id);
            // A later person of the file may be this one again.
            if (duplicates)
                duplicates->put(id, p.record, columns, ahead[i].keys);
            ids[i] = id;
        }
        for (const QString& uid : claimed) {
            const QList<int>& lines = claims[uid];
            QStringList at;
            for (int l : lines)
                at << QString::number(l);
            result.sharedUids << QStringLiteral("%1 (lines %2)").arg(uid, at.join(QStringLiteral(", ")));
            result.sharingUids += int(lines.size());
        }

        // Then who referred each, as everybody will be once stored: by UID, or by name (exactly one person of that
        // name, in the file or in the program).
        const ReferrersByName named = byName ? namesOnceStored(db, people, ahead, ids, isNew) : ReferrersByName();
        std::vector<std::optional<qint64>> referrers(people.size());
        QSet<QString> told;
        for (size_t i = 0; i < people.size(); ++i) {
            const ExchangePerson& p = people[i];
            if (!ids[i])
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
                const QString& n = ahead[i].referrerName;
                const auto it = named.find(n);
                if (it != named.end() && *it != kSeveral)
                    referrer = *it;
                else if (!told.contains(n)) {
                    told.insert(n);
                    (it == named.end() ? result.unmatched : result.ambiguous) << p.referrerName.simplified();
                }
            }
            if (referrer && *referrer != ids[i]) {
                referrers[i] = referrer;
                ++result.linked;
            }
        }

        // Then the writes, in file order: each person once, with its link; the people added one after the other
        // with the same columns, many to a statement.
        std::vector<PersonStatements::TextRow> rows;
        std::vector<size_t> rowPeople; // their places in the file
        ColumnMask rowColumns = 0;
        auto addRows = [&] {
            if (rows.empty())
                return;
            try {
                current = &people[rowPeople.front()];
                statements.insertMany(rowColumns, rows);
            } catch (const DataError&) {
                // The statement is undone, the transaction goes on: one by one, to tell which person it was. A
                // failing disk may have ended the transaction: then nothing more is written.
                if (sqlite3_get_autocommit(db.getHandle()))
                    throw;
                for (size_t k = 0; k < rows.size(); ++k) {
                    current = &people[rowPeople[k]];
                    statements.insertTexts(rowColumns, *rows[k].texts, rows[k].referred, rows[k].id);
                }
            }
            rows.clear();
            rowPeople.clear();
        };
        for (size_t i = 0; i < people.size(); ++i) {
            if (i % kReportEvery == 0) {
                addRows();
                if (cancelled(0.25 + 0.75 * double(i) / double(people.size())))
                    return result;
            }
            if (!ids[i])
                continue;
            const ExchangePerson& p = people[i];
            const ColumnMask link = referrers[i] ? columnBit(Col::REFERRED) : 0;
            const ColumnMask columns = p.given & kTextColumns;
            if (isNew[i]) {
                // The column of the referrer for all of them, null where there is none.
                const ColumnMask written = columns | columnBit(Col::ID) | columnBit(Col::REFERRED);
                if (written != rowColumns)
                    addRows();
                rowColumns = written;
                rows.push_back({&ahead[i].texts, referrers[i], ids[i]});
                rowPeople.push_back(i);
                continue;
            }
            addRows(); // an update may be of someone added just before
            current = &p;
            if (link) {
                PersonRecord values = p.record;
                values[Col::REFERRED] = *referrers[i];
                statements.update(ids[i], columns | link, values);
            } else if (columns) {
                statements.update(ids[i], columns, p.record);
            }
        }
        addRows();
        current = nullptr;
        uids.giveAll(std::move(given));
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
