// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>

#include <QString>

// An error of the data file or of the file system, with SQLite's result code when it came from SQLite.
// It is caught at the edge of the user's action and shown in plain words.
class DataError : public std::runtime_error {
public:
    DataError(const QString& message, int sqliteCode = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(sqliteCode) {}
    const QString& message() const { return m_message; }
    int sqliteCode() const { return m_code; }

private:
    QString m_message;
    int m_code;
};
