// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

// Who referred whom, for every person of a data file, held in memory: one entry per person with the ID of the
// person who referred them (REFERRED) and their names. A referral to an ID that is not there (the referrer was
// removed) stays as it is stored; null and 0 mean nobody. The names are kept as the file stores them (UTF-8) and
// made into text only for the people shown, so a file of many thousands reads in a few milliseconds.
class ReferralGraph {
public:
    struct Person {
        qint64 id = 0;
        qint64 referrer = 0; // 0: nobody
        std::string first, last, company;
    };

    ReferralGraph() = default;
    // The people in any order; an ID that repeats keeps its first entry.
    explicit ReferralGraph(std::vector<Person> people);
    // Every person of the data file, read through a read-only connection of its own. Throws DataError.
    static ReferralGraph load(const QString& dataFile);
    // Who referred whom for every person of the data file, but the names only of the person with ID around, the
    // referrers above them and everyone below them (the others have none: "(no name)"), so that the network
    // around one person of a large file reads in a few milliseconds. Throws DataError.
    static ReferralGraph load(const QString& dataFile, qint64 around);

    int size() const { return static_cast<int>(m_people.size()); }
    // The index of the person with this ID, -1 when there is none.
    int find(qint64 id) const;
    const Person& at(int index) const { return m_people[static_cast<size_t>(index)]; }
    // First and last name, else the company, else "(no name)".
    QString name(int index) const;
    // The index of the person's referrer; -1 for nobody, -2 for a referrer whose ID is gone.
    int referrerOf(int index) const;
    // The indexes of the people this one referred (itself too, for a self-referral), by last name, first name
    // (letter case ignored), then ID.
    const std::vector<int>& referredBy(int index) const;

    // The name shown for a person with these names.
    static QString displayName(const QString& first, const QString& last, const QString& company);

private:
    static ReferralGraph read(const QString& dataFile, const qint64* around);
    // The indexes of the person at index and of everyone above and below them, each once.
    std::vector<int> around(int index) const;

    std::vector<Person> m_people;                     // by ID
    std::vector<int> m_referrer;                      // per index: the referrer's index, -1 or -2
    mutable std::vector<std::vector<int>> m_referred; // per index, put in order when first asked for
    mutable std::vector<char> m_ordered;
};
