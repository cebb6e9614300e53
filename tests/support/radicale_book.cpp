// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/radicale_book.h"

#include "support/people_fixture.h"

// Starts the server, then makes the book on it; the first step to fail leaves its reason in
// m_error and an empty URL, while addPeople() works on the data file alone, without the server.
RadicaleBook::RadicaleBook(const QString& name) {
    if (const QString why = m_server.start(); !why.isEmpty()) {
        m_error = "the server did not start: " + why.toUtf8();
        return;
    }
    QString why;
    m_url = m_server.makeBook(name, &why);
    if (m_url.isEmpty())
        m_error = "the address book was not made: " + why.toUtf8();
}

void RadicaleBook::addPeople(DataConnection& conn, const QStringList& lastNames) {
    for (const QString& last : lastNames)
        addPerson(conn, {{Col::LAST_NAME, last}});
}
