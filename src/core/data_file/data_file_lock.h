#pragma once

#include <QString>

// The advisory lock on roster.ldb beside the data file, held for the whole run. A second running copy of the
// program finds it taken and leaves the data files where they are: no compaction, no rotation, no repair and no
// move. The lock is the operating system's (flock), so it goes away with the process, however that ends.
class DataFileLock {
public:
    enum class State {
        NotTried,    // acquire() has not been called
        Held,        // this object holds the lock
        HeldByOther, // another process (or another lock object) holds it
        Unavailable, // roster.ldb could not be made or opened (missing or read-only folder)
    };

    DataFileLock() = default;
    ~DataFileLock();
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;

    // Takes the lock on <dataFolder>/roster.ldb without waiting. A lock already held on another folder is
    // released first; asking again for the folder already held changes nothing.
    State acquire(const QString& dataFolder);
    // Gives the lock up and removes roster.ldb (only its holder removes it).
    void release();
    // Trades locks with other, with no moment in which either lock is let go (a move of the data folder takes
    // the new folder's lock first and hands it over when the data file is there).
    void swap(DataFileLock& other) noexcept;

    State state() const { return m_state; }
    bool held() const { return m_state == State::Held; }
    // The lock file's path (empty before acquire()).
    const QString& path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
    State m_state = State::NotTried;
};
