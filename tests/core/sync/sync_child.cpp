// SPDX-License-Identifier: GPL-3.0-or-later
// One sync of a data file, run as a process of its own so a test can kill it half-way: prints "done N" after each
// request to the server. Arguments: data file, book URL, user; the password comes on standard input.
#include "core/db/data_connection.h"
#include "core/sync/address_book_sync.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    QTextStream in(stdin);
    const QString password = in.readLine();
    DataConnection conn(args[1]);
    AddressBookSync sync(conn, {QUrl(args[2]), args[3], password}, nullptr);
    sync.setProgress([](int done, int) {
        std::printf("done %d\n", done);
        std::fflush(stdout);
    });
    const SyncReport r = sync.run();
    std::printf("%s\n", qPrintable(r.ok() ? r.summary() : r.error));
    return r.ok() ? 0 : 1;
}
