#include "data_file_fixtures.h"

#include "core/db/data_connection.h"
#include "core/db/schema.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {
std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
} // namespace

void makePeopleFile(const QString& path, int n, const QString& first) {
    createEmptyDataFile(path);
    DataConnection conn(path);
    SQLite::Transaction tx(conn.db());
    SQLite::Statement q(conn.db(), "INSERT INTO Data (ID, FIRST_NAME, LAST_NAME, COMPANY, CITY, STATE, PHONE, "
                                   "REFERRED, NOTES) VALUES (?, ?, ?, ?, ?, 'NY', ?, ?, ?)");
    for (int i = 1; i <= n; ++i) {
        q.bind(1, i);
        q.bind(2, QStringLiteral("%1%2").arg(first).arg(i).toStdString());
        q.bind(3, QStringLiteral("Name%1").arg(i, 5, 10, QLatin1Char('0')).toStdString());
        q.bind(4, QStringLiteral("Company %1").arg(i % 40).toStdString());
        q.bind(5, QStringLiteral("City%1").arg(i % 25).toStdString());
        q.bind(6, QStringLiteral("(555) 555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')).toStdString());
        if (i > 1)
            q.bind(7, i / 2);
        else
            q.bind(7);
        q.bind(8, QStringLiteral("Met %1 at the spring fair; wants a quote for the kitchen and a call back in May.")
                      .arg(i)
                      .toStdString());
        q.exec();
        q.reset();
    }
    tx.commit();
}

QStringList dumpPeople(const QString& path) {
    QStringList rows;
    try {
        SQLite::Database db(native(path), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT * FROM Data ORDER BY ID");
        while (q.executeStep()) {
            QStringList cols;
            for (int i = 0; i < q.getColumnCount(); ++i)
                cols << (q.getColumn(i).isNull() ? QStringLiteral("<null>")
                                                 : QString::fromUtf8(q.getColumn(i).getText()));
            rows << cols.join(QLatin1Char('|'));
        }
    } catch (const std::exception&) {
        return {};
    }
    return rows;
}

int peopleIn(const QString& path) {
    try {
        SQLite::Database db(native(path), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT count(*) FROM Data").getInt();
    } catch (const std::exception&) {
        return -1;
    }
}

QList<int> pagesOf(const QString& path, const QString& name, const QString& pageType) {
    QList<int> pages;
    SQLite::Database db(native(path), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = ? ORDER BY pageno");
    q.bind(1, name.toStdString());
    q.bind(2, pageType.toStdString());
    while (q.executeStep())
        pages << q.getColumn(0).getInt();
    return pages;
}

QByteArray randomBytes(int size, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(gen.bounded(256));
    return bytes;
}

void overwritePage(const QString& path, int pageNo, quint32 seed) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(qint64(pageNo - 1) * 4096));
    f.write(randomBytes(4096, seed));
}

void alterKeysOnPage(const QString& path, int pageNo, const QByteArray& from, const QByteArray& to) {
    QCOMPARE(from.size(), to.size());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(qint64(pageNo - 1) * 4096));
    QByteArray page = f.read(4096);
    QVERIFY(page.contains(from));
    page.replace(from, to);
    QVERIFY(f.seek(qint64(pageNo - 1) * 4096));
    f.write(page);
}

void truncateFile(const QString& path, double share) {
    QFile f(path);
    QVERIFY(f.resize(static_cast<qint64>(f.size() * share)));
}

void makeInterruptedWrite(const QString& path, int n) {
    const QString work = path + QStringLiteral(".work");
    makePeopleFile(work, n);
    {
        SQLite::Database db(native(work), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA cache_size=2"); // the update spills to the file before it is committed
        db.exec("BEGIN");
        db.exec("UPDATE Data SET NOTES = 'half-written'");
        // The files as they are at this moment are what a crash leaves behind.
        QVERIFY(QFile::exists(work + QStringLiteral("-journal")));
        QVERIFY(QFile::copy(work, path));
        QVERIFY(QFile::copy(work + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
        db.exec("ROLLBACK");
    }
    QFile::remove(work);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList folderListing(const QString& folder) {
    static const QRegularExpression stamp(QStringLiteral("-\\d{8}-\\d{6}(-\\d+)?"));
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (QString& name : names)
        name.replace(stamp, QStringLiteral("-*"));
    names.sort();
    return names;
}

QString fileIdentity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1:%2").arg(st.st_dev).arg(st.st_ino);
}
