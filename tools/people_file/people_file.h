// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <vector>

#include <QByteArray>
#include <QString>

// The project's own synthetic people in the legacy comma-separated person file, for the tests, the benchmarks and
// the fuzz seeds. Seeded and deterministic: the same options give the same people and the same bytes on every
// machine. Both layouts: the full one (15 fields, header "PRE" ...) and the short one of other programs (13
// fields without prefix and suffix, header "FIRST NAME" ...); code page 1252 or UTF-8 (no byte-order mark).
//
// How a file is laid out: every field between double quotes, fields split by a comma, no comma after the last,
// every record ended by CR LF. A double quote inside a value is written as it is (not doubled), and so is a line
// break inside the notes: a physical line is not a record.
//
// Ordinary people keep to the column limits (kLimits) and have a quote only inside a note or a company name,
// never next to a comma, a line break, another quote or either end of the value, so a reader that keeps such a
// lone quote reads them exactly. About 5 % have no first name, 2 % no last name, 1.5 % are an organization only;
// names and cities have Latin-1 letters, notes a few letters that only code page 1252 has.
//
// With edgeCases, some people are replaced by the cases that matter (see edgeCaseNames()): commas, quotes and
// line breaks inside values, values at and one past each limit, empty records, letters outside Latin-1 and, in
// UTF-8, outside code page 1252. They are spread over the file, the first and the last record among them; every
// other person stays exactly as without edgeCases.
namespace PeopleFile {

inline constexpr int kFields = 15;
// The full layout's header, which names the fields in their order.
inline constexpr std::array<const char*, kFields> kFieldNames = {
    "PRE", "FNAME", "LNAME", "SUF", "ORG", "ADR", "CTY", "ST", "ZIP", "PH", "FAX", "HM", "EMAIL", "TITLE", "NOTE"};
// Each field's limit in characters, as the file's columns have them (the notes: what the window takes).
inline constexpr std::array<int, kFields> kLimits = {10, 25, 25, 10, 50, 60, 30, 2, 10, 20, 20, 20, 40, 50, 400};
enum Field { PRE, FNAME, LNAME, SUF, ORG, ADR, CTY, ST, ZIP, PH, FAX, HM, EMAIL, TITLE, NOTE };

enum class Layout { Full, Short };
enum class Encoding { Cp1252, Utf8 };

struct Options {
    int count = 32767; // people after the header
    quint64 seed = 1;
    Layout layout = Layout::Full;
    Encoding encoding = Encoding::Cp1252;
    bool edgeCases = false;
    // The first person owns a data pack (title "Data Pack"): the import stores the others as referred by it.
    bool dataPack = false;
};

struct Person {
    std::array<QString, kFields> values; // in the full layout's order, PRE to NOTE
    QString edgeCase;                    // the edge case's name; empty for an ordinary person
};

// The people of these options, in file order; the short layout's file leaves out prefix and suffix.
std::vector<Person> people(const Options& options);
// The file of these people: the header and one record each.
QByteArray fileBytes(const std::vector<Person>& people, Layout layout, Encoding encoding);
QByteArray fileBytes(const Options& options);
// Writes the file of these options; false when it cannot be written.
bool writeFile(const QString& path, const Options& options);

// The names of the edge cases this encoding gets, in file order.
std::vector<QString> edgeCaseNames(Encoding encoding);

} // namespace PeopleFile
