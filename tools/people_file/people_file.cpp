// SPDX-License-Identifier: GPL-3.0-or-later
#include "people_file/people_file.h"

#include "people_file/edge_cases.h"
#include "people_file/ordinary_people.h"

#include <map>
#include <stdexcept>

#include <QFile>
#include <QSaveFile>

namespace PeopleFile {
namespace {

// Builds a list of people from a seed and turns it into the quoted, comma-separated bytes of the
// person file. people() draws one ordinary person per record and lets a plan of edge cases replace
// some of them; fileBytes() writes header and people as text through appendRecord(), then encodes
// the whole text at once. writeFile() puts those bytes on disk. A value that cannot be delimited
// or encoded raises std::invalid_argument.
const char* const kShortHeader[] = {"FIRST NAME", "LAST NAME", "COMPANY",    "ADDRESS", "CITY",  "STATE", "ZIP",
                                    "PHONE",      "FAX",       "HOME PHONE", "E-MAIL",  "TITLE", "NOTES"};

// Record number (1-based) to edge case: spread over the records from first, the last case on the last record.
std::map<int, size_t> edgeCasePlan(const std::vector<EdgeCase>& cases, int first, int count) {
    std::map<int, size_t> plan;
    const int places = count - first + 1;
    const int k = int(cases.size());
    if (places <= 0)
        return plan;
    // With too few records for all cases, the first cases take one record each and the rest are
    // dropped: 3 places and 10 cases use cases 0 to 2.
    if (places <= k) {
        for (int i = 0; i < places; ++i)
            plan[first + i] = size_t(i);
        return plan;
    }
    for (int i = 0; i < k; ++i) {
        // Four cases on records 1 to 100 land on 1, 34, 67 and 100. Setting the last case directly
        // also keeps a single case from dividing by k - 1 = 0. The product is 64-bit because it
        // could overflow int.
        int at = i == k - 1 ? count : first + int((qint64(i) * (places - 1)) / (k - 1));
        while (plan.count(at))
            ++at;
        plan[at] = size_t(i);
    }
    // The two empty records "in a row" stay next to each other.
    int second = 0, third = 0;
    for (const auto& [at, i] : plan) {
        second = cases[i].name == QLatin1String("empty-all-2") ? at : second;
        third = cases[i].name == QLatin1String("empty-all-3") ? at : third;
    }
    // With the two at 34 and 67, the later one moves to 35 and record 67 becomes ordinary again.
    if (third != second + 1 && !plan.count(second + 1)) {
        plan[second + 1] = plan[third];
        plan.erase(third);
    }
    return plan;
}

// Whether a reader can tell where the value ends: a field other than the last ends at the first '","' after its
// opening quote, the last at the first '"' CR LF '"' (where the next record begins).
bool readable(const QString& value, bool last) {
    const QString end = last ? QStringLiteral("\"\r\n\"") : QStringLiteral("\",\"");
    // Searching with the delimiter appended also catches a match that straddles the border: the
    // value a", becomes a",",", where the delimiter is found at 1 instead of 3.
    return !value.contains(QLatin1Char('"')) || (value + end).indexOf(end) == value.size();
}

char cp1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The index is the byte's offset from 0x80: U+2019 at index 18 gives 0x92. A zero marks a byte
    // without a character. Halves of a surrogate pair are not listed, so they throw.
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        if (high[i] == c && c != 0)
            return char(0x80 + i);
    throw std::invalid_argument("a character without a code page 1252 form");
}

QByteArray encoded(const QString& text, Encoding encoding) {
    if (encoding == Encoding::Utf8)
        return text.toUtf8();
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = cp1252Byte(text[i].unicode());
    return out;
}

void appendRecord(QString& out, const QStringList& values) {
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!readable(values[i], i == values.size() - 1))
            throw std::invalid_argument("a value whose end no reader can find");
        if (i)
            out += QLatin1String("\",\"");
        out += values[i];
    }
    out += QLatin1String("\"\r\n");
}

} // namespace

std::vector<Person> people(const Options& options) {
    const std::vector<EdgeCase>& cases = edgeCases(options.encoding);
    const std::map<int, size_t> plan =
        options.edgeCases ? edgeCasePlan(cases, options.dataPack ? 2 : 1, options.count) : std::map<int, size_t>{};
    Rng rng(options.seed);
    // Edge cases draw from their own generator, so adding or changing one does not shift the draws
    // of the ordinary people.
    Rng caseRng(options.seed + 0x9E3779B9u);
    std::vector<Person> out;
    out.reserve(size_t(std::max(options.count, 0)));
    for (int number = 1; number <= options.count; ++number) {
        Person p = ordinaryPerson(rng); // drawn for every record, so that the others stay as they are
        if (number == 1 && options.dataPack) {
            p.values[TITLE] = QStringLiteral("Data Pack");
            p.edgeCase = QStringLiteral("data-pack-owner");
        } else if (const auto it = plan.find(number); it != plan.end()) {
            const EdgeCase& c = cases[it->second];
            // The case's fields are laid over either a complete person or a blank one, so fields
            // it does not name stay ordinary or empty.
            p = c.onPerson ? ordinaryPerson(caseRng) : Person{};
            for (const auto& [field, value] : c.fields)
                p.values[field] = value;
            p.edgeCase = c.name;
        }
        out.push_back(std::move(p));
    }
    return out;
}

QByteArray fileBytes(const std::vector<Person>& people, Layout layout, Encoding encoding) {
    QString text;
    text.reserve(qsizetype(people.size()) * 160 + 200);
    QStringList values;
    if (layout == Layout::Full) {
        for (const char* name : kFieldNames)
            values << QLatin1String(name);
    } else {
        for (const char* name : kShortHeader)
            values << QLatin1String(name);
    }
    appendRecord(text, values);
    for (const Person& p : people) {
        values.clear();
        // Skipping these two leaves the 13 values in the order of kShortHeader; the note stays
        // last, as appendRecord() checks the last value against a different ending.
        for (int f = 0; f < kFields; ++f)
            if (layout == Layout::Full || (f != PRE && f != SUF))
                values << p.values[size_t(f)];
        appendRecord(text, values);
    }
    return encoded(text, encoding);
}

QByteArray fileBytes(const Options& options) {
    return fileBytes(people(options), options.layout, options.encoding);
}

bool writeFile(const QString& path, const Options& options) {
    const QByteArray bytes = fileBytes(options);
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit(), so a failed open or short write leaves an
    // existing file as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

std::vector<QString> edgeCaseNames(Encoding encoding) {
    std::vector<QString> names;
    for (const EdgeCase& c : edgeCases(encoding))
        names.push_back(c.name);
    return names;
}

} // namespace PeopleFile
