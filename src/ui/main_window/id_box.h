// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;
class QString;

// The ID box (IDtxt) is laid out narrow: it grows to the right as far as the ID it shows needs, never below its
// designed width, and nothing else moves (the space to its right is free).
namespace IdBox {
// From now on the box's width follows its text.
void fitToText(QLineEdit* box);
// The width at which the box shows all of text.
int widthFor(const QLineEdit& box, const QString& text);
} // namespace IdBox
