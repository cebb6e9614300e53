// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The advisory lock on the data folder, held for the whole run: on roster.ldb beside the data file, and on the
// folder itself (its own descriptor). A second running copy of the program finds it taken and leaves the data files
// where they are: no compaction, no rotation, no repair and no move. Where roster.ldb cannot be used (a folder of
// that name, another user's read-only file, a folder that cannot be written), the lock on the folder alone keeps
// the copies apart. The locks are the operating system's (flock), so they go away with the process, however that
// ends.
class DataFileLock {
public:
    enum class State {
        NotTried,       // acquire() has not been called
        Held,           // this object holds the lock on roster.ldb (and on the folder, where it can be had)
        HeldFolderOnly, // roster.ldb cannot be used; this object holds the lock on the folder itself
        HeldByOther,    // another process (or another lock object) holds it
        Unavailable,    // neither roster.ldb nor the folder could be locked (see problem())
    };

    DataFileLock() = default;
    ~DataFileLock();
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;

    // Takes the lock on <dataFolder> without waiting. A lock already held on another folder is released first;
    // asking again for the folder already held changes nothing.
    State acquire(const QString& dataFolder);
    // Gives the lock up and removes roster.ldb (only its holder removes it).
    void release();
    // Trades locks with other, with no moment in which either lock is let go (a move of the data folder takes
    // the new folder's lock first and hands it over when the data file is there).
    void swap(DataFileLock& other) noexcept;

    State state() const { return m_state; }
    // This object holds the data folder: nothing else of this program changes its files.
    bool held() const { return m_state == State::Held || m_state == State::HeldFolderOnly; }
    // The lock file's path (empty before acquire()).
    const QString& path() const { return m_path; }
    // Why the folder could not be locked, in plain words (Unavailable).
    const QString& problem() const { return m_problem; }

private:
    int m_fd = -1;       // roster.ldb
    int m_folderFd = -1; // the data folder
    QString m_path;
    QString m_problem;
    State m_state = State::NotTried;
};
