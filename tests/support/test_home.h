// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

// Points HOME and XDG_DATA_HOME at a fresh temporary folder for the life of the object, so nothing in a test
// touches the real home folder. programFolder() then answers <temp>/data/Zindo.
class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const { return m_dir.path(); }
    QString programFolder() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome, m_oldData;
};
