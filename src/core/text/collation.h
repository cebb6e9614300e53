// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

// The order of names in the user's language (ICU), letter case ignored: the order of every list of people. In the
// "C" or "POSIX" locale (or none) it is the data file's own order, which the standard sqlite3 tool gives with
// COLLATE NOCASE: the 26 ASCII letters folded, everything else by its UTF-8 bytes. Nothing of it lives in the data
// file: the file keeps its plain NOCASE indexes, and the lists are put in this order in memory.
class Collation {
public:
    // The order of a locale as the environment names it ("de_DE.UTF-8", "sv_SE", "tr", "C").
    explicit Collation(const QString& locale);
    ~Collation();
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;

    // The order the program's lists follow: the locale set last, else the user's (LC_ALL, LC_COLLATE, LANG).
    static const Collation& current();
    // Tests and benchmarks put the program in a locale of their choice; an empty name goes back to the user's.
    static void setCurrentLocale(const QString& locale);
    // Changes whenever setCurrentLocale() does, so that keys kept from before can be made again.
    static int generation();

    // The locale's name ("de_DE"); "C" for the file's own order.
    const QString& locale() const { return m_locale; }
    bool isFileOrder() const { return !m_icu; }

    // A byte string whose order (bytes unsigned, then shorter first) is the order of the texts.
    QByteArray key(QStringView text) const;
    // The same from a text's UTF-8 bytes, as SQLite hands them.
    QByteArray keyOfUtf8(const char* bytes, int size) const;
    // Negative, zero or positive as the order puts a before, level with or after b (as their keys compare).
    int compare(QStringView a, QStringView b) const;

    // Whether the text begins with the letter ("A" .. "Z") the way the locale files names under initials: in a
    // German or English locale "Öberg" under O, in a Swedish one under its own letter after Z. In the file's own
    // order the first character with its letter case folded.
    bool beginsWithLetter(QStringView text, QChar letter) const;

    // The same as a range of keys, for many names at once: a text begins with the letter when its key is at or
    // after from and before to. Where the letter's initial is the locale's last (to is empty), a key at or after
    // from is to be asked of beginsWithLetter(); a letter the locale files nobody under gives an empty from.
    struct KeyRange {
        QByteArray from, to;
    };
    KeyRange initialKeys(QChar letter) const;

private:
    QString m_locale;
    // The locale's collator and its initials; none for the file's own order.
    struct Icu;
    std::unique_ptr<Icu> m_icu;
};

// The order of two keys: their bytes unsigned, then the shorter first; -1, 0 or 1. Every comparison of keys made
// by a Collation (or of a blob's bytes, which SQLite orders the same way) is this one.
inline int compareKeyBytes(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::min(a.size(), b.size());
    if (const int r = n ? std::memcmp(a.constData(), b.constData(), static_cast<size_t>(n)) : 0)
        return r < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The keys of a whole list made at once: a text met before takes the key made for it then. Names repeat (a list of
// people holds far fewer last and first names than people), so a list read whole makes each key once.
class CollationKeys {
public:
    explicit CollationKeys(const Collation& collation) : m_collation(collation) {}
    const Collation& collation() const { return m_collation; }
    // The key of a text from its UTF-8 bytes; decoded, where the caller has it, is the same text decoded.
    QByteArray keyOfUtf8(const char* bytes, int size, QStringView decoded = {});

private:
    const Collation& m_collation;
    QHash<QByteArray, QByteArray> m_made;
};
