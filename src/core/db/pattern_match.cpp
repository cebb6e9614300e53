// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/pattern_match.h"

#include "core/text/folding.h"

#include <algorithm>
#include <utility>

// Parses a Like pattern into tokens once and then walks texts against them. The constructor builds
// the tokens, matches folds the text where the pattern ignores accents, and matchesFolded does the
// walk, asking tokenMatches about single characters. literalRuns and isPrefix read the same tokens
// to tell a search what it can look for first. likeFold is used both for the stored literals and
// for the characters of the text, so the two sides stay comparable.
QChar likeFold(QChar c) {
    // Most text is plain ASCII, which folds without the Unicode tables.
    const char16_t u = c.unicode();
    if (u < 128)
        return QChar(u >= 'A' && u <= 'Z' ? u + 32 : u);
    return c.toCaseFolded();
}

namespace {
bool inRange(QChar c, QChar lo, QChar hi) {
    return c >= lo && c <= hi;
}
} // namespace

QString foldedForPattern(QStringView text, LikePattern::Letters letters) {
    return letters == LikePattern::Letters::IgnoreAccentsAndCase ? foldAccentsAndCase(text) : text.toString();
}

LikePattern::LikePattern(const QString& given, Letters letters) : m_letters(letters) {
    // Folded as the texts will be; the characters with a meaning in a pattern are ASCII and keep it.
    const QString pattern = letters == Letters::IgnoreAccentsAndCase ? foldAccentsAndCase(given) : given;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('*')) {
            // Stars in a row become one token: "ab**" is stored as a, b and one AnyRun, which
            // isPrefix relies on.
            if (m_tokens.empty() || m_tokens.back().kind != Token::AnyRun)
                m_tokens.push_back({Token::AnyRun, {}, false, {}});
            continue;
        }
        if (c == QLatin1Char('?')) {
            m_tokens.push_back({Token::AnyOne, {}, false, {}});
            continue;
        }
        if (c == QLatin1Char('#')) {
            m_tokens.push_back({Token::Digit, {}, false, {}});
            continue;
        }
        if (c == QLatin1Char('[')) {
            // The first ] after the bracket closes the list, so a list cannot hold one. Without
            // any, close is -1 and the test below fails.
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close > i) {
                Token set{Token::Set, {}, false, {}};
                qsizetype j = i + 1;
                if (j < close && pattern[j] == QLatin1Char('!')) {
                    set.negate = true;
                    ++j;
                }
                bool wellFormed = true;
                while (j < close) {
                    const QChar lo = pattern[j];
                    // A hyphen makes a range only with a character after it inside the list:
                    // "[a-c]" is one range, "[a-]" is the two characters a and -.
                    if (j + 2 < close && pattern[j + 1] == QLatin1Char('-')) {
                        const QChar hi = pattern[j + 2];
                        if (hi < lo) {
                            // Gives up the whole list. As i has not moved, only the bracket
                            // becomes a literal and the rest is parsed again: "[z-a]" ends as the
                            // five literals [ z - a ].
                            wellFormed = false;
                            break;
                        }
                        set.ranges.emplace_back(lo, hi);
                        j += 3;
                    } else {
                        set.ranges.emplace_back(lo, lo);
                        ++j;
                    }
                }
                if (wellFormed) {
                    // An empty list "[]" stands for no character at all; "[!]" for any one character.
                    if (!set.ranges.empty() || set.negate)
                        m_tokens.push_back(std::move(set));
                    i = close;
                    continue;
                }
            }
            // Falls through: the bracket is an ordinary character.
        }
        m_tokens.push_back({Token::Literal, likeFold(c), false, {}});
    }
}

bool LikePattern::tokenMatches(const Token& t, QChar c) const {
    switch (t.kind) {
    case Token::Literal:
        return likeFold(c) == t.ch;
    case Token::AnyOne:
        return true;
    case Token::Digit:
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    case Token::Set: {
        bool hit = false;
        // The ends of a range stay as written, so the character is tried in both cases: "[a-c]"
        // takes B through its lower case b.
        const QChar lower = c.toLower(), upper = c.toUpper(), folded = likeFold(c);
        for (const auto& [lo, hi] : t.ranges) {
            if (lo == hi) {
                if (likeFold(lo) == folded) {
                    hit = true;
                    break;
                }
            } else if (inRange(c, lo, hi) || inRange(lower, lo, hi) || inRange(upper, lo, hi)) {
                hit = true;
                break;
            }
        }
        // For "[!]" there are no ranges, hit stays false and differs from negate, so the character
        // matches.
        return hit != t.negate;
    }
    // matchesFolded deals with a run before it asks about a character, so this is not reached from
    // there.
    case Token::AnyRun:
        break;
    }
    return false;
}

bool LikePattern::matches(QStringView text) const {
    if (m_letters == Letters::IgnoreAccentsAndCase)
        return matchesFolded(foldAccentsAndCase(text));
    return matchesFolded(text);
}

bool LikePattern::matchesFolded(QStringView text) const {
    // Every token but * takes exactly one character, so the classic walk with one back-tracking point per * is
    // exact and linear in practice.
    const size_t m = m_tokens.size();
    const qsizetype n = text.size();
    size_t p = 0;
    qsizetype s = 0;
    // SIZE_MAX means that no star has been passed yet, so a mismatch is final.
    size_t starP = SIZE_MAX;
    qsizetype starS = 0;
    while (s < n) {
        if (p < m && m_tokens[p].kind == Token::AnyRun) {
            starP = p++;
            starS = s;
        } else if (p < m && tokenMatches(m_tokens[p], text[s])) {
            ++p;
            ++s;
        } else if (starP != SIZE_MAX) {
            // The last star takes one character more and the tokens after it start over. With
            // "a*bc" on "abbc" the c fails at the second b, the star takes the first b, and "bc"
            // then fits. Earlier stars need no second try.
            p = starP + 1;
            s = ++starS;
        } else {
            return false;
        }
    }
    // At the end of the text only stars can still match, each with nothing: "a*" matches "a".
    while (p < m && m_tokens[p].kind == Token::AnyRun)
        ++p;
    return p == m;
}

LikePattern::LiteralRuns LikePattern::literalRuns() const {
    LiteralRuns out;
    QString run;
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        if (m_tokens[i].kind == Token::Literal) {
            // Only a literal as the very first token anchors: "ab?c" gives the runs "ab" and "c",
            // anchored; "*ab" gives "ab", not anchored.
            if (run.isEmpty() && i == 0)
                out.anchored = true;
            run += m_tokens[i].ch;
        } else if (!run.isEmpty()) {
            out.runs.push_back(std::exchange(run, QString()));
        }
    }
    if (!run.isEmpty())
        out.runs.push_back(run);
    return out;
}

bool LikePattern::isPrefix() const {
    // A lone "*" has one token and no literal run, so it is no prefix.
    if (m_tokens.size() < 2 || m_tokens.back().kind != Token::AnyRun)
        return false;
    return std::all_of(m_tokens.begin(), m_tokens.end() - 1, [](const Token& t) { return t.kind == Token::Literal; });
}

bool likeMatch(const QString& text, const QString& pattern) {
    return LikePattern(pattern).matches(text);
}

QString literalPattern(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // A list of one character stands for itself: "5#" becomes "5[#]". A ] needs no escape, as
        // it means something only after an open bracket.
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}
