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

    // Takes the lock on <dataFolder> without waiting, and a share of the folder's use (below) where it can be had at
    // once. A lock already held on another folder is released first; asking again for the folder already held
    // changes nothing.
    State acquire(const QString& dataFolder);
    // Gives the lock and the share up and removes roster.ldb (only its holder removes it, and only when no other
    // copy still shares it).
    void release();

    // The use of the data folder, beside the lock: every running copy of the program holds a share of it for its
    // whole run (the lock's holder and any other copy), and a move of the data files takes the whole of it. So a
    // move never begins while another copy has the files open, and a copy that starts while a move runs waits until
    // the move is over (and then reads again where the data folder is). A lock on one byte of roster.ldb, the
    // system's own, so it goes with the process however that ends.
    enum class Use {
        None,        // no share taken
        Shared,      // this object holds a share
        Whole,       // this object holds the whole use: a move runs
        MoveRunning, // another copy moves the files of the folder (it still did when the wait was over)
        Unavailable, // roster.ldb cannot be used: nothing but a look at who has the file open keeps copies apart
    };
    // Takes a share of the use of <dataFolder>, waiting up to waitMs while another copy moves its files. A share
    // of another folder is given up first.
    Use shareUse(const QString& dataFolder, int waitMs);
    // The whole use, for a move: false when another copy holds a share. Where no share could be had (Unavailable)
    // there is nothing to hold, and the answer is true.
    bool takeWholeUse();
    // A share again, once the move is over or did not happen.
    void shareUseAgain();
    Use use() const { return m_use; }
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
    void releaseLock();
    void releaseUse();

    int m_fd = -1;       // roster.ldb
    int m_folderFd = -1; // the data folder
    QString m_path;
    QString m_problem;
    State m_state = State::NotTried;
    int m_useFd = -1; // roster.ldb, for the use of the folder
    QString m_useFolder;
    Use m_use = Use::None;
};
