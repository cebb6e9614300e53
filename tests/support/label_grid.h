// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/pdf_words.h"

// The Avery 5160 sheet as its maker gives it, from the paper's edge: labels of 2 5/8 by 1 inch in 3 columns and
// 10 rows, the first 3/16 inch from the left and half an inch from the top, one every 2 3/4 inches across and
// every inch down.
namespace LabelGrid {

// The label (0 to 29, row by row) whose cell holds the word's box wholly; -1 when none does.
int cellOf(const PdfWord& word);

// Empty when every word of the file lies wholly inside one label's cell; otherwise the first that does not.
QString wordOutsideTheCells(const PdfText& pdf);

} // namespace LabelGrid
