// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The files a print job is drawn into before the print service takes it: names and addresses, so they are kept in
// the user's private runtime folder (XDG_RUNTIME_DIR, only this user may enter it) where there is one, and the
// system's temporary folder otherwise. A job claims its file for as long as it runs (a lock that goes with the
// process, however it ends), so what a killed job left is known at the next start and removed.
namespace PrintJobFiles {

// The folder the job files are written in.
QString folder();

// A job file claimed until the object goes; the file itself stays for its owner to remove.
class Claimed {
public:
    Claimed() = default;
    ~Claimed();
    Claimed(const Claimed&) = delete;
    Claimed& operator=(const Claimed&) = delete;
    // Makes a new, empty job file only this user may read, and claims it. False when none could be made.
    bool make();
    const QString& path() const { return m_path; }
    // Gives the claim up (the file stays).
    void release();

private:
    int m_fd = -1;
    QString m_path;
};

// Removes the job files of this user that no running job claims (left by a job that was killed); returns how many.
int removeLeftovers();

} // namespace PrintJobFiles
