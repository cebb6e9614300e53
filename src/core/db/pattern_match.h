// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>
#include <QStringView>

// A Like pattern: * any run of characters, ? one character, # one digit, [abc] [a-z] [!abc] one character of
// (or not of) a list. Letter case is ignored, accented letters included. A bracket that is never closed (or holds
// a reversed range) is taken literally, so no pattern ever fails.
class LikePattern {
public:
    // How letters compare: letter case ignored (the pattern match as it stands), or accents as well (the keyword
    // search's option: "muller" matches "Müller"; pattern and text are folded by foldAccentsAndCase first).
    enum class Letters { IgnoreCase, IgnoreAccentsAndCase };
    explicit LikePattern(const QString& pattern, Letters letters = Letters::IgnoreCase);
    bool matches(QStringView text) const;
    // The same for a text already folded for this pattern's letters (foldedForPattern).
    bool matchesFolded(QStringView folded) const;
    Letters letters() const { return m_letters; }

    // The runs of plain characters the pattern holds, case folded (likeFold), in pattern order. Every text the
    // pattern matches holds each run, folded, as an unbroken piece; anchored: the first run is where the pattern
    // starts, so a matching text starts with it. Searches look for these first and test the pattern only there.
    struct LiteralRuns {
        std::vector<QString> runs;
        bool anchored = false;
    };
    LiteralRuns literalRuns() const;
    // The pattern is plain characters and one * after them, nothing else: a text matches it exactly when the
    // text, folded as the pattern's letters fold it, starts with its one literal run.
    bool isPrefix() const;

private:
    struct Token {
        enum Kind { Literal, AnyRun, AnyOne, Digit, Set } kind;
        QChar ch;                                    // Literal (case folded)
        bool negate = false;                         // Set
        std::vector<std::pair<QChar, QChar>> ranges; // Set; single characters are ranges of one
    };
    bool tokenMatches(const Token& t, QChar c) const;

    std::vector<Token> m_tokens;
    Letters m_letters = Letters::IgnoreCase;
};

// A text as a pattern of these letters compares it: as it is, or with accents and letter case folded away.
QString foldedForPattern(QStringView text, LikePattern::Letters letters);

// How the pattern match folds letter case, one character at a time: a text folded this way holds a pattern's
// literal runs exactly where the pattern's literals match.
QChar likeFold(QChar c);

// One-off match of a text against a Like pattern.
bool likeMatch(const QString& text, const QString& pattern);

// The pattern that matches the given text literally: every character with a meaning in a pattern is escaped.
QString literalPattern(const QString& text);
