// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QString>

class DataConnection;
class Dialogs;
class QIODevice;

// The import of people from a comma-separated file into table Data, in either layout: the full one the export
// writes (15 fields, header "PRE" ...) or the short one of other programs (13 fields without prefix and suffix,
// header beginning with "FIRST"). The first line is always a header and never stored.
//
// A data pack: when the first person's title reads "DATA PACK" (any letter case), every further person is stored
// as referred by that first person; without a pack they are stored with REFERRED 0. The first person's empty
// fields keep their columns' defaults; a later person's empty fields are stored as empty text.
//
// Every failure (the file does not open, a read beyond its end, a value too long for its column or the reader,
// a store the file refuses) asks "Error loading at <person>" / "Abort the import?", naming the person stored
// last ("Import file header" before the first), and then the line of the file and the value refused. Yes ends
// the import; No skips that person and goes on with the next. The user may also ask to stop (the progress
// window's close box): the import asks whether to, between two people. Either way the people stored so far stay
// stored: the import runs in one transaction, committed at its end or when the user stops it, so a crash on the
// way leaves the data file as it was before the import. summary() is what the user is told at its end.
//
// The file is read as UTF-8 when it starts with a byte-order mark or is valid UTF-8 throughout, otherwise as code
// page 1252; NUL bytes are left out wherever they stand. A file in UTF-16 (the "Unicode text" of spreadsheet
// programs), which a byte at a time would read as garbage, gets the error question and nobody is read from it.
// A file whose header is quoted throughout, as the export writes it, is read by the export's own rule
// (quotes inside values as they stand); any other, such as a spreadsheet's, by RFC 4180 (doubled quotes).
class PeopleImport {
public:
    // The connection (the main window's) must outlive this, and must not be inside a transaction.
    PeopleImport(DataConnection& conn, Dialogs& dialogs);

    // Called with the name of the person stored last and the share of the file read (0 to 1), at most about
    // 30 times a second; the window shows it there and lets pending events through.
    std::function<void(const QString& name, double share)> progress;
    // Asked after each person: true when the user has asked to stop since (the import then asks whether to).
    std::function<bool()> stopRequested;

    struct Result {
        int stored = 0;
        int skipped = 0;      // people of the file refused, each after the error question
        bool aborted = false; // ended by the user before the end of the file
        qint64 stoppedAt = 0; // then the line of the file from which on nobody was imported (0: none read)
    };
    // The end of an import in the user's words: how many people were stored and how many skipped, and where in
    // the file an import the user ended stopped.
    static QString summary(const Result& result);
    // Imports the file at path. Throws DataError when the transaction itself cannot be begun or committed, or
    // when a failing disk made SQLite take it back (the people of this import are then not stored).
    Result importFile(const QString& path);
    // The same from an open device, read from where it stands.
    Result importFrom(QIODevice& in);

    // The progress name the error question uses.
    const QString& progressName() const { return m_progressName; }

private:
    // Shows where the import stands and asks the error question, with what went wrong; true when the user chose
    // to abort.
    bool abortAsked(double share, const QString& what);
    // Asks whether to stop, as the user asked; true for Yes.
    bool stopAsked(int stored);
    void report(double share, bool now);
    Result run(QIODevice* in);

    DataConnection& m_conn;
    Dialogs& m_dialogs;
    QString m_progressName;
    QElapsedTimer m_sinceShown;
};
