// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes through the vCard reader and the mapping to people: it ends without a fault, and the card the writer
// makes of each person read is one card again, with the same identity and referrer.
#include "core/interchange/vcard/vcard_file.h"
#include "core/interchange/vcard/vcard_mapping.h"
#include "core/interchange/vcard/vcard_writer.h"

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
    const VCardFile::Read read = VCardFile::readBytes(bytes);
    for (const ExchangePerson& p : read.people) {
        check(p.valuesToNotes >= 0);
        // Written and read again: every field as it was, line breaks in the program's CR LF.
        VCardWriter out;
        VCardMapping::write(out, p.record, {p.uid.isEmpty() ? QStringLiteral("urn:uuid:x") : p.uid, p.referrerUid, {}},
                            VCardMapping::Version::V4);
        const VCardFile::Read again = VCardFile::readBytes(out.bytes());
        check(again.people.size() == 1);
        const QString uid = p.uid.isEmpty() ? QStringLiteral("urn:uuid:x") : p.uid;
        check(again.people[0].uid == uid);
        check(again.people[0].referrerUid == p.referrerUid);
    }
    return 0;
}
