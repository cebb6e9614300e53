// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Asks and tells the user things through modal Qt boxes over the active window. Each method that
// opens a box first makes a NormalPointer, which must outlive the box so that the usual pointer
// shows until the answer is in. Prompts and messages pass through onScreen(), which makes every
// line end a single line feed.
QString onScreen(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Comes after the pairs, so that one CR LF does not turn into two line feeds.
    text.replace(QChar(13), QChar(10));
    return text;
}

// A message box shows the normal pointer even while the program is busy, and the busy pointer comes back after.
struct NormalPointer {
    int depth = 0;
    NormalPointer() {
        // Override pointers stack, so nested busy scopes need one restore each: two of them give a
        // depth of 2.
        while (QGuiApplication::overrideCursor()) {
            QGuiApplication::restoreOverrideCursor();
            ++depth;
        }
    }
    ~NormalPointer() {
        // As many go back as were taken, so each outer scope's own restore still has one to
        // remove.
        for (int i = 0; i < depth; ++i)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
};
} // namespace

bool QtDialogs::yesNo(const QString& prompt, const QString& title) {
    NormalPointer normal;
    QMessageBox box(QMessageBox::Question, title, onScreen(prompt), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // Enter on an untouched box answers No.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::message(const QString& text, const QString& title) {
    NormalPointer normal;
    QMessageBox box(QMessageBox::NoIcon, title, onScreen(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

QString QtDialogs::input(const QString& prompt, const QString& title, const QString& initial) {
    return inputOrCancel(prompt, title, initial).value_or(QString());
}

std::optional<QString> QtDialogs::inputOrCancel(const QString& prompt, const QString& title, const QString& initial) {
    NormalPointer normal;
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), title, onScreen(prompt), QLineEdit::Normal, initial, &ok);
    // The flag tells a cancel from an empty text that was accepted.
    if (!ok)
        return std::nullopt;
    return text;
}

void QtDialogs::beep() {
    QApplication::beep();
}

QString QtDialogs::saveFileName(const QString& title, const QString& suggested, const QString& filter) {
    NormalPointer normal;
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested, filter);
}

QString QtDialogs::openFileName(const QString& title, const QString& folder, const QString& filter) {
    NormalPointer normal;
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filter);
}

int QtDialogs::choose(const QString& prompt, const QString& title, const QStringList& choices) {
    NormalPointer normal;
    QMessageBox box(QMessageBox::Question, title, onScreen(prompt), QMessageBox::NoButton,
                    QApplication::activeWindow());
    QList<QPushButton*> buttons;
    for (const QString& choice : choices)
        buttons << box.addButton(choice, QMessageBox::ActionRole);
    // The last choice is the safe one: the default, and what Esc or closing the box means.
    box.setDefaultButton(buttons.last());
    box.setEscapeButton(buttons.last());
    box.exec();
    // A button that is not in the list gives -1, which becomes the last choice: with three
    // choices, index 2.
    const int chosen = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    return chosen < 0 ? int(choices.size()) - 1 : chosen;
}
