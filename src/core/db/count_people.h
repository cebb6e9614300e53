// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class DataConnection;
class QString;

// The number of people in the data file: it opens the file read-only, counts the rows of table Data and closes
// it again, every time (nothing is cached, so the count is always the file's own). Throws DataError.
qint32 CountPeople(const QString& dataFile);
// The same count through a connection already open on the data file: its pages of the table are already read,
// and the count is taken in a read of its own, so it sees every change stored by anyone. Throws DataError.
qint32 CountPeople(DataConnection& conn);
