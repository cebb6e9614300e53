// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pdf_words.h"

#include <QProcess>
#include <QRegularExpression>

// Runs pdftotext on a file, turns its -bbox output into pages and words, and looks words up by
// page. readPdfWords() fills the lists in the order of the output, and find() and pageText() walk
// them in that order. The pointer find() gives points into words, so it holds only as long as that
// list is alive and unchanged.
const PdfWord* PdfText::find(int page, const QString& text) const {
    for (const PdfWord& w : words)
        if (w.page == page && w.text == text)
            return &w;
    return nullptr;
}

QString PdfText::pageText(int page) const {
    QStringList out;
    for (const PdfWord& w : words)
        if (w.page == page)
            out << w.text;
    return out.join(QLatin1Char(' '));
}

PdfText readPdfWords(const QString& file) {
    PdfText result;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Covers a tool that is not installed, one that takes over a minute, a crash and an error
    // exit; the lists then stay empty.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        result.error =
            QStringLiteral("pdftotext failed on %1: %2").arg(file, QString::fromLocal8Bit(p.readAllStandardError()));
        return result;
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // One pattern for both tags keeps pages and words in document order. Groups 1 and 2 belong to
    // a page, 3 to 7 to a word.
    static const QRegularExpression item(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                       "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // A point is 1/72 inch: 612 pt across become 21.59 cm.
    constexpr double cmPerPt = 2.54 / 72;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            result.pages.append({m.captured(1).toDouble(), m.captured(2).toDouble()});
            continue;
        }
        QString text = m.captured(7);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"));
        // The pages met so far give the word's page: after the second page tag it is 2.
        result.words.append({static_cast<int>(result.pages.size()), text, m.captured(3).toDouble() * cmPerPt,
                             m.captured(4).toDouble() * cmPerPt, m.captured(5).toDouble() * cmPerPt,
                             m.captured(6).toDouble() * cmPerPt});
    }
    return result;
}
