// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/vcard/vcard_file.h"

#include "core/db/data_error.h"
#include "core/exchange/file_names.h"
#include "core/interchange/people_out.h"
#include "core/interchange/vcard/vcard_reader.h"
#include "core/interchange/vcard/vcard_writer.h"

#include <QFile>

namespace {
constexpr qint64 kLargestFile = qint64(1) << 30;

} // namespace

namespace VCardFile {

int writeFile(const QString& dataFile, const QString& pattern, const QString& target, VCardMapping::Version version) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    VCardWriter out;
    return PeopleOut::writeFile(dataFile, pattern, target, [&](const PeopleOut::Person& p, QByteArray& bytes) {
        out.clear();
        VCardMapping::write(out, p.record, {p.uid, p.referrerUid, now}, version);
        bytes += out.bytes();
    });
}

Read readBytes(QByteArrayView bytes) {
    Read r;
    r.problems =
        VCardReader::read(bytes, [&r](VCard&& card) { r.people.push_back(VCardMapping::read(card)); }).problems;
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
