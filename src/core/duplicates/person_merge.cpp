// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/duplicates/person_merge.h"

#include "core/db/data_connection.h"
#include "core/removed/removed_people.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {
constexpr Col kTextColumns[] = {Col::PREFIX,    Col::FIRST_NAME, Col::LAST_NAME, Col::SUFFIX, Col::COMPANY,
                                Col::ADDR,      Col::CITY,       Col::STATE,     Col::ZIP,    Col::PHONE,
                                Col::FAX_PHONE, Col::HOME_PHONE, Col::E_MAIL,    Col::TITLE,  Col::NOTES};

// A field with nothing in it but blanks is empty.
bool emptyField(const QVariant& v) {
    return v.isNull() || v.toString().trimmed().isEmpty();
}

qint64 referrerOf(const PersonRecord& p) {
    return p[Col::REFERRED].isNull() ? 0 : p[Col::REFERRED].toLongLong();
}
} // namespace

PersonMerge::PersonMerge(DataConnection& conn) : m_conn(conn), m_people(conn) {}

MergeRecord PersonMerge::merge(qint64 keep, qint64 remove) {
    SQLite::Database& db = m_conn.db();
    MergeRecord done;
    try {
        // Immediate: another connection's write (a sync's) is waited for here, not refused after the reads.
        SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
        const std::optional<PersonRecord> kept = m_people.read(keep), removed = m_people.read(remove);
        if (keep == remove || !kept || !removed)
            throw DataError(QStringLiteral("These two people are no longer both there."));
        done.kept = *kept;
        done.removed = *removed;

        PersonRecord after = *kept;
        for (Col c : kTextColumns)
            if (emptyField((*kept)[c]) && !emptyField((*removed)[c])) {
                after[c] = (*removed)[c];
                done.filled |= columnBit(c);
            }
        // The kept person's referrer: one that is there stays; the removed person (who is now the kept one)
        // or a referrer no longer there gives way to the removed person's referrer, when that is someone else.
        const auto present = [&](qint64 id) { return id != 0 && m_people.read(id).has_value(); };
        const qint64 before = referrerOf(*kept), theirs = referrerOf(*removed);
        qint64 now = before == remove ? 0 : before;
        if (!present(now) && theirs != keep && theirs != remove && present(theirs))
            now = theirs;
        ColumnMask columns = done.filled;
        if (now != before) {
            after[Col::REFERRED] = now;
            done.referrer = now;
            columns |= columnBit(Col::REFERRED);
        }
        if (columns)
            m_people.update(keep, columns, after);
        {
            SQLite::Statement move(db, "UPDATE Data SET REFERRED = ?1 WHERE REFERRED = ?2 AND ID <> ?1 AND ID <> ?2 "
                                       "RETURNING ID");
            move.bind(1, static_cast<int64_t>(keep));
            move.bind(2, static_cast<int64_t>(remove));
            while (move.executeStep())
                done.moved.push_back(move.getColumn(0).getInt64());
        }
        m_people.remove(remove);
        done.binId = RemovedPeople::keep(db, *removed, {});
        tx.commit();
    } catch (const DataError&) {
        throw;
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The two people could not be merged in %1").arg(m_conn.path()));
    }
    return done;
}

void PersonMerge::takeBack(const MergeRecord& merge, qint64 back) {
    SQLite::Database& db = m_conn.db();
    const qint64 keep = merge.kept.id();
    try {
        if (const std::optional<PersonRecord> now = m_people.read(keep)) {
            // The filled fields that still hold what the merge put there, and the referrer the merge set.
            ColumnMask columns = 0;
            PersonRecord before = merge.kept;
            for (Col c : kTextColumns)
                if ((merge.filled & columnBit(c)) && now->text(c) == merge.removed.text(c))
                    columns |= columnBit(c);
            if (merge.referrer && referrerOf(*now) == *merge.referrer) {
                // Referred by the removed person before: by the one put back.
                if (referrerOf(merge.kept) == merge.removed.id())
                    before[Col::REFERRED] = back;
                columns |= columnBit(Col::REFERRED);
            }
            if (columns)
                m_people.update(keep, columns, before);
        }
        SQLite::Statement link(db, "UPDATE Data SET REFERRED = ?1 WHERE ID = ?2 AND REFERRED = ?3");
        for (qint64 id : merge.moved) {
            link.bind(1, static_cast<int64_t>(back));
            link.bind(2, static_cast<int64_t>(id));
            link.bind(3, static_cast<int64_t>(keep));
            link.exec();
            link.reset();
        }
    } catch (const DataError&) {
        throw;
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The merge could not be taken back in %1").arg(m_conn.path()));
    }
}
