// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/vcard/vcard_file.h"

#include "core/db/data_error.h"
#include "core/exchange/code_page.h"
#include "core/exchange/file_names.h"
#include "core/interchange/people_out.h"
#include "core/interchange/vcard/vcard_reader.h"
#include "core/interchange/vcard/vcard_writer.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include <QFile>

namespace {
constexpr qint64 kLargestFile = qint64(1) << 30;
// A piece of a file is read on a thread of its own when the file has this much for each.
constexpr qsizetype kPieceBytes = 512 * 1024;
constexpr int kMostThreads = 8;

// A card that gives nobody: no value of a field, no identity, no referrer (a program's card left empty).
bool givesNothing(const ExchangePerson& p) {
    for (int c = int(Col::PREFIX); c <= int(Col::NOTES); ++c)
        if (columnInfo(Col(c)).text && !p.text(Col(c)).trimmed().isEmpty())
            return false;
    return p.uid.isEmpty() && p.referrerUid.isEmpty() && p.referrerName.isEmpty();
}

VCardFile::Read readPiece(const VCardReader::Piece& piece, bool* inCard = nullptr) {
    VCardFile::Read r;
    const VCardReader::Result result = VCardReader::read(piece, [&r](VCard&& card) {
        ExchangePerson person = VCardMapping::read(card);
        if (!givesNothing(person))
            r.people.push_back(std::move(person));
    });
    r.problems = result.problems;
    if (inCard)
        *inCard = result.inCard;
    return r;
}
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
    // A file saved as "Unicode text" is read in its UTF-8 form.
    QByteArray utf8;
    if (const CodePage::Utf16 order = CodePage::utf16Order(bytes); order != CodePage::Utf16::None) {
        CodePage::appendUtf16AsUtf8(utf8, bytes, order);
        bytes = utf8;
    }
    // The cards are independent of each other: a large file is read and mapped in pieces, each on a thread of its
    // own, and the pieces joined in file order.
    const int threads = int(std::min<qsizetype>({qsizetype(std::max(1u, std::thread::hardware_concurrency())),
                                                 qsizetype(kMostThreads), bytes.size() / kPieceBytes}));
    const std::vector<VCardReader::Piece> pieces = VCardReader::pieces(bytes, std::max(1, threads));
    if (pieces.size() == 1)
        return readPiece(pieces.front());
    std::vector<Read> parts(pieces.size());
    std::vector<char> inCard(pieces.size(), 0);
    {
        std::vector<std::jthread> workers;
        workers.reserve(pieces.size() - 1);
        auto readOne = [&](size_t k) {
            bool open = false;
            parts[k] = readPiece(pieces[k], &open);
            inCard[k] = open;
        };
        for (size_t k = 1; k < pieces.size(); ++k) {
            try {
                workers.emplace_back(readOne, k);
            } catch (const std::system_error&) {
                readOne(k); // no thread to be had: read here
            }
        }
        readOne(0);
    }
    // A cut inside a card (one nested in another): the file is read whole after all.
    if (std::any_of(inCard.begin(), inCard.end() - 1, [](char open) { return open != 0; }))
        return readPiece(VCardReader::Piece{QByteArrayView(pieces.front().bytes.data(), bytes.data() + bytes.size()), 1,
                                            pieces.front().utf8});
    Read r = std::move(parts.front());
    for (size_t k = 1; k < parts.size(); ++k) {
        r.people.insert(r.people.end(), std::make_move_iterator(parts[k].people.begin()),
                        std::make_move_iterator(parts[k].people.end()));
        r.problems += parts[k].problems;
    }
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
