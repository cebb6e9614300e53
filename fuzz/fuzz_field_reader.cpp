// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes through the field reader, in the person file's two quote modes (as loose fields and as records of 15,
// the last of each read as the notes, as the import does) and as spreadsheets are read (a semicolon or a tab,
// blanks kept): it ends, takes every byte once, never keeps more than its bound, and never reports a field
// without moving on.
#include "core/exchange/field_reader.h"

#include <cstdint>
#include <cstdlib>

#include <QBuffer>

namespace {
void check(bool ok) {
    if (!ok)
        std::abort();
}

void readAll(const QByteArray& bytes, FieldReader::Quotes quotes, bool askEnd, int perRecord, char separator = ',',
             FieldReader::Blanks blanks = FieldReader::Blanks::Trimmed) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    FieldReader reader(in);
    reader.setQuotes(quotes);
    reader.setSeparator(separator);
    reader.setBlanks(blanks);
    QByteArray field;
    qint64 before = 0;
    int standing = 0; // fields in a row that took no byte
    for (int n = 1;; ++n) {
        if (askEnd && reader.atEnd())
            break;
        const FieldReader::Status s = reader.read(field, perRecord > 0 && n % perRecord == 0);
        check(field.size() <= FieldReader::kMaxField);
        check(reader.consumed() >= before && reader.consumed() <= bytes.size());
        if (s == FieldReader::Status::PastEnd)
            break;
        check(s != FieldReader::Status::ReadError);
        standing = reader.consumed() == before ? standing + 1 : 0;
        check(standing <= 1); // only the empty field a final comma promises takes nothing
        before = reader.consumed();
    }
    check(reader.consumed() == bytes.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (FieldReader::Quotes q : {FieldReader::Quotes::Rfc4180, FieldReader::Quotes::Strict}) {
        readAll(bytes, q, false, 0);
        readAll(bytes, q, true, 15);
    }
    for (char separator : {';', '\t'}) {
        readAll(bytes, FieldReader::Quotes::Spreadsheet, true, 0, separator, FieldReader::Blanks::Kept);
        readAll(bytes, FieldReader::Quotes::Rfc4180, true, 15, separator);
    }
    return 0;
}
