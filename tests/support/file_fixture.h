// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes for tests; readFile answers an empty array for a missing file.
QByteArray readFile(const QString& path);
// False when the file could not be written.
bool writeFile(const QString& path, const QByteArray& content);
