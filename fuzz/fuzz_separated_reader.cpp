// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes through the separated-values reader, with each separator and every encoding, and through the column
// guess and the mapping to people: it ends, a record holds at least one field, the lines only go forward, and
// the writer's form of a record reads back as the same record.
#include "core/interchange/table/column_mapping.h"
#include "core/interchange/table/table_file.h"

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool ok) {
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TableFile::Source source = TableFile::Source::of(bytes);
    for (SeparatedText::Encoding e : {SeparatedText::Encoding::Utf8, SeparatedText::Encoding::Cp1252,
                                      SeparatedText::Encoding::Utf16Le, SeparatedText::Encoding::Utf16Be}) {
        for (QChar sep : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')}) {
            source.encoding = e;
            source.separator = sep;
            const QStringList header = source.header();
            const QList<SeparatedText::Record> records = source.records();
            int line = 0;
            for (const SeparatedText::Record& r : records) {
                check(!r.fields.isEmpty());
                check(r.line > line);
                line = r.line;
                if (sep == QLatin1Char(',')) {
                    QString text;
                    SeparatedText::appendRecord(text, r.fields);
                    const QList<SeparatedText::Record> again =
                        SeparatedText::records(text.toUtf8(), SeparatedText::Encoding::Utf8, sep);
                    // A record of one empty field is a blank line, which holds no record.
                    if (!(r.fields.size() == 1 && r.fields[0].isEmpty())) {
                        check(again.size() == 1);
                        check(again[0].fields == r.fields);
                    }
                }
            }
            const std::vector<ExchangePerson> people =
                ColumnMapping::people(records, header, ColumnMapping::guess(header));
            // A record of empty or blank values only is nobody.
            check(people.size() <= size_t(records.size()));
        }
    }
    return 0;
}
