// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// The words of a PDF file as pdftotext -bbox reads them: page by page, each word with its box in centimetres from
// the page's top-left corner. Empty when the file does not read (error() says why).
struct PdfWord {
    int page; // 1-based
    QString text;
    double left, top, right, bottom;
};
struct PdfPage {
    double widthPt, heightPt;
};
struct PdfText {
    QList<PdfPage> pages;
    QList<PdfWord> words;
    QString error;
    // The first word with this text on the page; nullptr when there is none.
    const PdfWord* find(int page, const QString& text) const;
    // The words of one page, in reading order, joined by blanks.
    QString pageText(int page) const;
};
PdfText readPdfWords(const QString& file);
