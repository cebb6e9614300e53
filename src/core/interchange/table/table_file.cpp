// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/table/table_file.h"

#include "core/db/data_error.h"
#include "core/exchange/code_page.h"
#include "core/exchange/file_names.h"
#include "core/interchange/people_out.h"

#include <algorithm>

#include <QFile>

namespace {
// Exports people as separated values and reads such files back for the mapping of their columns.
// The export hands a row builder to PeopleOut, which writes the header bytes ahead of the rows. On
// the reading side a Source keeps the raw bytes, and header() and records() parse them afresh
// through fromHeader, so a changed encoding or separator takes effect at the next call.
constexpr qint64 kLargestFile = qint64(1) << 30;
// The order must match the first fifteen names of exportHeader(): values and names are paired by
// position alone.
constexpr Col kColumns[] = {Col::PREFIX,    Col::FIRST_NAME, Col::LAST_NAME, Col::SUFFIX, Col::COMPANY,
                            Col::ADDR,      Col::CITY,       Col::STATE,     Col::ZIP,    Col::PHONE,
                            Col::FAX_PHONE, Col::HOME_PHONE, Col::E_MAIL,    Col::TITLE,  Col::NOTES};
} // namespace

namespace TableFile {

const QStringList& exportHeader() {
    static const QStringList header = {
        QStringLiteral("Prefix"),         QStringLiteral("First Name"),   QStringLiteral("Last Name"),
        QStringLiteral("Suffix"),         QStringLiteral("Organization"), QStringLiteral("Address"),
        QStringLiteral("City"),           QStringLiteral("State"),        QStringLiteral("ZIP"),
        QStringLiteral("Business Phone"), QStringLiteral("Business Fax"), QStringLiteral("Home Phone"),
        QStringLiteral("E-mail Address"), QStringLiteral("Job Title"),    QStringLiteral("Notes"),
        QStringLiteral("Referred by"),    QStringLiteral("UID"),          QStringLiteral("Referred by UID"),
    };
    return header;
}

int writeFile(const QString& dataFile, const QString& pattern, const QString& target) {
    QString head;
    SeparatedText::appendRecord(head, exportHeader());
    QStringList fields;
    QString line;
    return PeopleOut::writeFile(
        dataFile, pattern, target,
        [&](const PeopleOut::Person& p, QByteArray& out) {
            fields.clear();
            for (Col c : kColumns)
                fields << p.record.text(c);
            // These fill the last three columns of exportHeader(), in its order.
            fields << p.referrerName << p.uid << p.referrerUid;
            line.clear();
            SeparatedText::appendRecord(line, fields);
            out += line.toUtf8();
        },
        QByteArray(CodePage::kUtf8Bom) + head.toUtf8());
}

Source Source::open(const QString& path) {
    QFile file(path);
    if (!FileNames::isPlainFile(path) || !file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("The file %1 could not be opened.").arg(path));
    if (file.size() > kLargestFile)
        throw DataError(QStringLiteral("The file %1 is too large to be a spreadsheet of people.").arg(path));
    return of(file.readAll());
}

Source Source::of(const QByteArray& bytes) {
    Source s;
    s.bytes = bytes;
    s.encoding = SeparatedText::guessEncoding(bytes);
    // The first line decides the separator.
    s.separator = SeparatedText::guessSeparator(SeparatedText::decode(bytes.left(64 * 1024), s.encoding));
    return s;
}

// Blank rows at the top use up the count, so the bytes are read again from the start with a larger
// limit until enough records remain. With count 3 and two blank rows, the first pass gets 3
// records, 1 of them useful; the second asks for 5 and keeps 3.
QList<SeparatedText::Record> Source::fromHeader(int count, QStringList* problems) const {
    QList<SeparatedText::Record> all;
    QStringList told;
    qsizetype blank = 0;
    for (int wanted = count;;) {
        told.clear();
        all = SeparatedText::records(bytes, encoding, separator, wanted, &told);
        blank = std::find_if_not(all.begin(), all.end(), SeparatedText::isBlank) - all.begin();
        // Fewer records than wanted means the file has ended, so another pass would find no more.
        if (wanted == 0 || all.size() < wanted || all.size() - blank >= count)
            break;
        wanted = int(count + blank); // as many more as there were rows of blanks
    }
    all.remove(0, blank);
    // Only the last pass is reported, since each pass meets the same problems again.
    if (problems)
        *problems << told;
    return all;
}

QStringList Source::header() const {
    const QList<SeparatedText::Record> first = fromHeader(1, nullptr);
    return first.isEmpty() ? QStringList() : first[0].fields;
}

QList<SeparatedText::Record> Source::records(int maxRecords, QStringList* problems) const {
    // One more than asked for, to make up for the header removed below; 0 must stay 0 to mean all.
    QList<SeparatedText::Record> all = fromHeader(maxRecords ? maxRecords + 1 : 0, problems);
    if (!all.isEmpty())
        all.removeFirst();
    return all;
}

} // namespace TableFile
