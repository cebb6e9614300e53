// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_home.h"

#include "core/app/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

// Swaps HOME and XDG_DATA_HOME for paths under m_dir and puts the values read at the start back at
// the end; the application and organization names it sets stay set.
TestHome::TestHome() : m_oldHome(qgetenv("HOME")), m_oldData(qgetenv("XDG_DATA_HOME")) {
    QCoreApplication::setApplicationName(QStringLiteral("Zindo"));
    QCoreApplication::setOrganizationName(QString());
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toUtf8());
}

TestHome::~TestHome() {
    qputenv("HOME", m_oldHome);
    qputenv("XDG_DATA_HOME", m_oldData);
}

QString TestHome::programFolder() const {
    return ::programFolder();
}
