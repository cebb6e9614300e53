// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/import_outcome.h"

#include "core/app/dialogs.h"

namespace {
// Puts the question about long values, hands the answer to the store and words the outcome.
// store() asks before ExchangeStore::store begins, so the choice between cutting and refusing is
// settled by then. summary() reads the Result alone and adds a line for each kind of event that
// occurred, with its lists shortened by listed().
constexpr int kNamesShown = 10;

// With 13 names the first ten are joined and " and 3 more" follows; with ten or fewer the text has
// no tail.
QString listed(const QStringList& names, const QString& between = QStringLiteral(", ")) {
    QStringList shown = names.mid(0, kNamesShown);
    QString text = shown.join(between);
    if (names.size() > kNamesShown)
        text += QStringLiteral(" and %1 more").arg(names.size() - kNamesShown);
    return text;
}
} // namespace

namespace ImportOutcome {

ExchangeStore::LongValues askLongValues(const std::vector<ExchangePerson>& people, Dialogs& dialogs) {
    ExchangeStore::LongValues mode = ExchangeStore::LongValues::Cut;
    const std::vector<ExchangeStore::TooLong> longOnes = ExchangeStore::tooLong(people);
    if (!longOnes.empty()) {
        // The index in t refers to this very list, so people must not change between tooLong() and
        // the lookups below.
        const ExchangeStore::TooLong& t = longOnes.front();
        const QString first = QStringLiteral("at %1 the %2 has %3 characters, %4 are kept")
                                  .arg(ExchangeStore::where(people[t.person]), ExchangeStore::columnWords(t.column))
                                  .arg(people[t.person].text(t.column).size())
                                  .arg(columnInfo(t.column).size);
        // The count goes in before the text of the first value, so a percent sign in a person's
        // name is not taken for a place to fill at this step.
        const QString prompt =
            QStringLiteral("%1 values of this file are longer than Zindo keeps (%2).").arg(longOnes.size()).arg(first) +
            CR + QStringLiteral("Cut them at the limit? No imports nothing.");
        mode = YesNo(dialogs, prompt, QStringLiteral("Values too long")) ? ExchangeStore::LongValues::Cut
                                                                         : ExchangeStore::LongValues::Refuse;
    }
    return mode;
}

ExchangeStore::Result store(ExchangeStore& store, std::vector<ExchangePerson>& people, Dialogs& dialogs) {
    return store.store(people, askLongValues(people, dialogs));
}

QString summary(const ExchangeStore::Result& r, const QStringList& fileProblems) {
    // Leaves before the counts are worded, since none of them stands for anything stored.
    if (r.cancelled)
        return QStringLiteral("The import was cancelled: nothing was imported.");
    QString text =
        QStringLiteral("%1 people were added, %2 updated and %3 skipped.").arg(r.added).arg(r.updated).arg(r.skipped);
    if (r.linked > 0)
        text += CR + QStringLiteral("%1 referrals were linked.").arg(r.linked);
    if (r.valuesToNotes > 0)
        text +=
            CR +
            QStringLiteral("%1 values without a field of their own were written into the notes.").arg(r.valuesToNotes);
    if (!r.cut.isEmpty())
        text +=
            CR +
            QStringLiteral("Values were cut at their limit for %1 people: %2.").arg(r.cut.size()).arg(listed(r.cut));
    if (!r.unmatched.isEmpty())
        text += CR + QStringLiteral("These referrers match nobody: %1.").arg(listed(r.unmatched));
    if (!r.ambiguous.isEmpty())
        text +=
            CR +
            QStringLiteral("These referrers match several people and were not linked: %1.").arg(listed(r.ambiguous));
    if (!r.sharedUids.isEmpty())
        text += CR + QStringLiteral("%1 people of the file gave a UID another of them gave too; each was kept as a "
                                    "person of its own: %2.")
                         .arg(r.sharingUids)
                         .arg(listed(r.sharedUids));
    // Parted by semicolons, as each entry is a phrase that may hold commas.
    if (!fileProblems.isEmpty())
        text +=
            CR +
            QStringLiteral("Not all of the file read as expected: %1.").arg(listed(fileProblems, QStringLiteral("; ")));
    return text;
}

} // namespace ImportOutcome
