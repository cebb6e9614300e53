// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/main_window/field_aids.h"

#include "core/app/phone_format.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace FieldAids {

int limit(Col column) {
    // The title has a column size too: without the limit a long title is refused when the person is saved.
    return columnInfo(column).text ? columnInfo(column).size : 0;
}

QString leftText(Col column, const QString& text) {
    const int n = limit(column);
    const QString within = n > 0 ? cut(text, n) : text;
    if (column == Col::PHONE || column == Col::FAX_PHONE || column == Col::HOME_PHONE)
        return FormatPhone(within);
    return within;
}

int characters(const QString& text) {
    // A high surrogate followed by a low one is one character; a lone one counts on its own, as it is stored.
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return n;
}

QString cut(const QString& text, int limit) {
    if (characters(text) <= limit)
        return text;
    // The last boundary between characters as the user sees them that keeps the count within the limit.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype keep = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (characters(text.left(at)) > limit)
            break;
        keep = at;
    }
    return text.left(keep);
}

QString fitAtCursor(const QString& text, int& pos, int limit) {
    if (characters(text) <= limit)
        return text;
    const QString after = text.mid(pos);
    const QString before = cut(text.left(pos), std::max(0, limit - characters(after)));
    pos = int(before.size());
    // Text after the cursor that is over the limit on its own (put there by code, not typed) is cut as well.
    return cut(before + after, limit);
}

bool updatesOnLeave(Col column) {
    return column == Col::FIRST_NAME || column == Col::LAST_NAME || column == Col::COMPANY;
}

QString oneLine(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\t]+"));
    QString s = text;
    return s.replace(breaks, QStringLiteral(" "));
}

HelpRule helpRule(const QString& controlName) {
    static const QHash<QString, QString> texts{
        {QStringLiteral("Text3"), QStringLiteral("prefix for person's name, ie: Mr, Ms, Dr")},
        {QStringLiteral("Text1"), QStringLiteral("Person's first name")},
        {QStringLiteral("Text2"), QStringLiteral("person's last name")},
        {QStringLiteral("Text4"), QStringLiteral("suffix to person's name, ie: CPA, MD, PhD")},
        {QStringLiteral("Text12"), QStringLiteral("person's job title or description")},
        {QStringLiteral("Text5"), QStringLiteral("name of the person's company or organization")},
        {QStringLiteral("Text6"), QStringLiteral("address: street address")},
        {QStringLiteral("Text9"), QStringLiteral("address: name of city")},
        {QStringLiteral("Text10"), QStringLiteral("address: state abbreviation")},
        {QStringLiteral("Text7"), QStringLiteral("address: zip code")},
        {QStringLiteral("Text8"), QStringLiteral("primary telephone number (auto-formatting field)")},
        {QStringLiteral("Text13"), QStringLiteral("fax telephone number (auto-formatting field)")},
        {QStringLiteral("Text11"), QStringLiteral("home telephone number (auto-formatting field)")},
        {QStringLiteral("DBCombo1"), QStringLiteral("person who referred this person to you")},
        {QStringLiteral("Text15"), QStringLiteral("notes (can be zindo searched)")},
        {QStringLiteral("Picture4"), QStringLiteral("add a new person")},
        {QStringLiteral("Picture1"), QStringLiteral("prints current person's information")},
        {QStringLiteral("Picture2"), QStringLiteral("go to previous person")},
        {QStringLiteral("Picture3"), QStringLiteral("go to next person")},
        {QStringLiteral("Picture5"), QStringLiteral("zindo people based on keyword")},
        {QStringLiteral("Picture6"), QStringLiteral("Exit Zindo")},
        {QStringLiteral("ZindoBox"), QStringLiteral("show records containing this word")},
    };
    if (const auto it = texts.constFind(controlName); it != texts.constEnd())
        return {HelpRule::Text, *it};
    // The letters of the letter bar, Jmp_0 (A) to Jmp_25 (Z).
    static const QRegularExpression letter(QStringLiteral("^Jmp_(\\d{1,2})$"));
    if (const QRegularExpressionMatch m = letter.match(controlName); m.hasMatch()) {
        const int i = m.captured(1).toInt();
        if (i < 26)
            return {HelpRule::Text, QStringLiteral("Jump to last name '") + QChar(65 + i) + QLatin1Char('\'')};
    }
    static const QRegularExpression caption(QStringLiteral("^Label([1-9]|10)$"));
    if (controlName.isEmpty() || controlName == QLatin1String("hlp") || controlName == QLatin1String("IDtxt") ||
        caption.match(controlName).hasMatch())
        return {HelpRule::Resting, {}};
    return {};
}

} // namespace FieldAids
