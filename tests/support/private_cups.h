// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A CUPS server of a test's own: cupsd in the foreground with its configuration, spool and logs in a temporary
// folder, listening on a socket there. CUPS_SERVER points at that socket for the life of the object, so Qt and
// the print service's library in this process see only its printers. cupsd must run as root; start() says why
// it could not start.
class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();

    // Empty when the server answers; otherwise why not.
    QString start();
    // Stops the server (its printers no longer answer).
    void stop();

    // A queue that writes each job as a PDF file to outputFile(name), with the Generic PDF printer driver.
    // Empty when done; otherwise the tool's complaint.
    QString addPdfQueue(const QString& name);
    QString outputFile(const QString& name) const;
    // Runs one of the print service's tools (lpadmin, lpstat, cupsreject ...) against this server; false when it
    // failed. Its output goes to output.
    bool run(const QString& tool, QStringList args, QString* output = nullptr);
    QString socket() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    QString log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QByteArray m_oldServer;
    bool m_hadServer = false;
};

// The Generic PDF printer driver of cups-filters.
inline const QString kGenericPdfPpd = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");
