// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QString>
#include <QtGlobal>

class Navigator;
class PeopleIndex;
class PersonEditor;
class RecordSource;

// What the keyword search needs of the main window beyond what the navigation rules do.
class KeywordView {
public:
    virtual ~KeywordView() = default;
    // The text of the keyword box (ZindoBox).
    virtual void setKeywordText(const QString& text) = 0;
    // The keyboard focus to the first field (Text3); a keyword box that had it runs its leave action.
    virtual void focusFirstField() = 0;
    // The red notice (blankLAB) with this caption, drawn at once; and hidden again.
    virtual void showNotice(const QString& caption) = 0;
    virtual void hideNotice() = 0;
};

// The main window's keyword search: narrowing the people paged through to those with a word in a searched
// column (reZINDO), all people again (reZINDOall), the jump to a last-name initial inside the group, and the
// search window's hand-over. The groups are answered by the copy of the people in memory (PeopleIndex), which
// the search window shares.
class KeywordSearch {
public:
    KeywordSearch(RecordSource& data1, Navigator& nav, PersonEditor& editor, KeywordView& view);
    ~KeywordSearch();
    KeywordSearch(const KeywordSearch&) = delete;
    KeywordSearch& operator=(const KeywordSearch&) = delete;

    // The keyword search for the keyword as typed. The same trimmed keyword as the last one does nothing; a
    // keyword nobody carries shows the notice and all people. When the person being edited cannot be stored, the
    // user is told, the group stays, the keyword counts as not searched and the answer is false. Throws DataError.
    bool reZINDO(const QString& keyword);
    // The same while the user goes on typing in the keyword box (a word ended by a space): the focus and the
    // box's text stay as they are, so that the next word extends the keyword and nothing typed reaches a person.
    bool searchAsTyped(const QString& keyword);
    // All people again, read afresh; the last keyword and the notice stay. Throws DataError.
    void reZINDOall();
    // The first person of the group whose last name begins with the letter (0 = "A" .. 25 = "Z"), letter case
    // ignored, the way the user's language files names under initials (initialMatches); with none the current
    // person stays. Throws DataError.
    void Jump(int letter);
    // The search window's hand-over: the keyword group of "*" + keyword + "*" with the chosen person current, the
    // keyword in the keyword box. A chosen person outside that group is shown among all people. When the person
    // being edited cannot be stored, the user is told and the window stays as it was. Throws DataError.
    void handOver(qint64 personId, const QString& keyword);

    // The copy of the people behind the searches, on Data1's connection (made again when that changes).
    std::shared_ptr<PeopleIndex> index();

    // The option beside the pattern match: a keyword that ignores accents as well as letter case ("muller" finds
    // "Müller" and "MULLER"; the pattern characters keep their meaning). Off unless set; the next search follows it.
    void setIgnoreAccents(bool on) { m_ignoreAccents = on; }
    bool ignoresAccents() const { return m_ignoreAccents; }

private:
    // reZINDO; with typing on, the keyword box keeps the focus and what was typed.
    bool search(const QString& keyword, bool typingOn);
    // A new row set on all people, put in force as the group.
    void showEverybody();

    RecordSource& m_data1;
    Navigator& m_nav;
    PersonEditor& m_editor;
    KeywordView& m_view;
    std::shared_ptr<PeopleIndex> m_index;
    bool m_ignoreAccents = false;
};

// The settings line (AppSettings::More) that keeps the option of KeywordSearch::setIgnoreAccents: "1" when on.
inline const QString kIgnoreAccentsSetting = QStringLiteral("KeywordIgnoresAccents");
