// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/main_window/keyword_search.h"

#include "core/db/data_connection.h"
#include "core/db/saved_query.h"
#include "core/main_window/navigator.h"
#include "core/main_window/person_editor.h"
#include "core/records/record_source.h"
#include "core/records/row_set.h"
#include "core/search/keyword_query.h"
#include "core/search/people_index.h"

namespace {
const QString kAll = QStringLiteral("<all>");

// Without leading and trailing blanks (other white space stays, as it would in a name).
QString trimBlanks(const QString& k) {
    qsizetype from = 0, to = k.size();
    while (from < to && k[from] == QLatin1Char(' '))
        ++from;
    while (to > from && k[to - 1] == QLatin1Char(' '))
        --to;
    return k.mid(from, to - from);
}
} // namespace

KeywordSearch::KeywordSearch(RecordSource& data1, Navigator& nav, PersonEditor& editor, KeywordView& view)
    : m_data1(data1), m_nav(nav), m_editor(editor), m_view(view) {}

KeywordSearch::~KeywordSearch() = default;

std::shared_ptr<PeopleIndex> KeywordSearch::index() {
    const std::shared_ptr<DataConnection> conn = m_data1.connection();
    if (!m_index || m_index->connection() != conn)
        m_index = std::make_shared<PeopleIndex>(conn);
    return m_index;
}

void KeywordSearch::showEverybody() {
    std::shared_ptr<PeopleIndex> people = index();
    m_nav.setEverybody(m_data1.openRowSet(RowSourceName::Data, {}, [people] { return allPeopleKeys(*people); }));
}

bool KeywordSearch::reZINDO(const QString& keyword) {
    return search(keyword, false);
}

bool KeywordSearch::searchAsTyped(const QString& keyword) {
    return search(keyword, true);
}

bool KeywordSearch::search(const QString& keyword, bool typingOn) {
    const EditState& s = m_nav.state();
    const QString t = trimBlanks(keyword);
    if (t == s.LastKeyword)
        return true;
    const QString previous = s.LastKeyword;
    m_nav.setLastKeyword(t);
    m_nav.Discardo();
    // The keyword box loses the focus here; its leave action searches for the same keyword and stops at once.
    if (!typingOn)
        m_view.focusFirstField();
    // Replacing the group would drop what is typed and refused: the user has been told, and the keyword can be
    // searched again once the person is put right.
    if (!m_nav.storeOrTell()) {
        m_nav.setLastKeyword(previous);
        return false;
    }
    m_view.hideNotice();
    // While the user types on, the box keeps what was typed.
    const auto showKeyword = [&](const QString& text) {
        if (!typingOn)
            m_view.setKeywordText(text);
    };
    if (keyword.isEmpty() || keyword == kAll) {
        m_nav.setSearchPattern(QStringLiteral("*"));
        showKeyword(kAll);
    } else {
        m_nav.setSearchPattern(QLatin1Char('*') + t + QLatin1Char('*'));
        showKeyword(t);
    }
    if (s.SearchPattern == QLatin1String("*")) {
        showEverybody();
    } else {
        std::shared_ptr<PeopleIndex> people = index();
        const QString f = s.SearchPattern;
        const auto letters =
            m_ignoreAccents ? LikePattern::Letters::IgnoreAccentsAndCase : LikePattern::Letters::IgnoreCase;
        // The saved query on the same connection finds the same people.
        people->connection()->setIgnoreAccents(m_ignoreAccents);
        m_nav.setGroup(m_data1.openRowSet(RowSourceName::ZindoIT, {{QStringLiteral("f"), f}},
                                          [people, f, letters] { return keywordKeys(*people, f, letters); }));
        if (s.GroupCount == 0) {
            // Nobody: said so in red, and everybody shown; the pattern and the keyword stay.
            m_view.showNotice(QStringLiteral("Nothing found for ") + keyword);
            showKeyword(kAll);
            showEverybody();
        }
    }
    m_nav.countEverybody();
    m_editor.Update();
    m_nav.NextPrevCheck();
    return true;
}

void KeywordSearch::reZINDOall() {
    m_nav.reZINDOall();
}

void KeywordSearch::Jump(int letter) {
    m_nav.Discardo();
    RowSet* rs = m_data1.recordset();
    if (!rs)
        return;
    const QChar initial(u'A' + letter);
    std::shared_ptr<PeopleIndex> people = index();
    // With no match the find leaves the person shown before the jump current.
    rs->FindFirstAmong([&] { return initialMatches(*people, initial); });
    m_nav.NextPrevCheck();
}

void KeywordSearch::handOver(qint64 personId, const QString& keyword) {
    // The search for the same text as last time stops at once: a new person with nothing in it is dropped here,
    // before the chosen person is shown.
    m_nav.Discardo();
    if (!reZINDO(QLatin1Char('*') + keyword + QLatin1Char('*')))
        return;
    m_view.setKeywordText(keyword);
    RowSet* rs = m_data1.recordset();
    if (rs && !rs->FindFirstId(personId)) {
        // The group does not hold the chosen person (the same search text as last time found the group as it
        // stood then, say): all people, with that person current.
        m_nav.reZINDOall();
        if ((rs = m_data1.recordset()))
            rs->FindFirstId(personId);
    }
    m_nav.NextPrevCheck();
}
