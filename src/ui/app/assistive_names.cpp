// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/assistive_names.h"

#include "core/main_window/field_aids.h"

#include <QChar>
#include <QWidget>

namespace {

// Gives the controls of three windows the names and descriptions that assistive tools read,
// finding each control by its object name. A window's table goes through apply(), which sets the
// name and then takes the description from the table or, where that has none, from
// FieldAids::helpRule(). The letter bar has a loop of its own, as its names differ only in the
// letter. The lookups find existing widgets only, so a call must come after the window's controls
// are made.
struct Named {
    const char* objectName;
    const char* name;
    const char* description; // nullptr: the main window's help text for the control, if any
};

void apply(QWidget* window, std::initializer_list<Named> names) {
    for (const Named& n : names) {
        // Searches the whole tree below window, so controls nested in other widgets are found too.
        auto* w = window->findChild<QWidget*>(QLatin1String(n.objectName));
        // An entry without a matching widget is passed over, and the rest still get their names.
        if (!w)
            continue;
        w->setAccessibleName(QString::fromUtf8(n.name));
        QString description = n.description ? QString::fromUtf8(n.description) : QString();
        // The table's own text wins: Text14 keeps "the person's e-mail address", while Text3, with
        // nullptr, is looked up in helpRule.
        if (description.isEmpty()) {
            const FieldAids::HelpRule rule = FieldAids::helpRule(QLatin1String(n.objectName));
            if (rule.kind == FieldAids::HelpRule::Text)
                description = rule.text;
        }
        // With no text from either source, the description the widget already has is left as it
        // is.
        if (!description.isEmpty())
            w->setAccessibleDescription(description);
    }
}

} // namespace

namespace AssistiveNames {

void nameMainWindow(QWidget* window) {
    apply(window, {
                      {"Text3", "Prefix", nullptr},
                      {"Text1", "First name", nullptr},
                      {"Text2", "Last name", nullptr},
                      {"Text4", "Suffix", nullptr},
                      {"Text12", "Title", nullptr},
                      {"Text5", "Organization", nullptr},
                      {"Text6", "Street address", nullptr},
                      {"Text9", "City", nullptr},
                      {"Text10", "State", nullptr},
                      {"Text7", "ZIP code", nullptr},
                      {"Text8", "Business telephone", nullptr},
                      {"Text13", "Fax", nullptr},
                      {"Text11", "Home telephone", nullptr},
                      {"Text14", "E-mail", "the person's e-mail address"},
                      {"DBCombo1", "Referred by", nullptr},
                      {"Text15", "Notes", nullptr},
                      {"IDtxt", "ID", "the person's number in the data file"},
                      {"ZindoBox", "Search all people for", nullptr},
                      {"Command1", "All people", "show every person again"},
                      {"Picture1", "Print an envelope for this person", nullptr},
                      {"Picture2", "Previous person", nullptr},
                      {"Picture3", "Next person", nullptr},
                      {"Picture4", "Add a new person", nullptr},
                      {"Picture5", "Search by keyword", nullptr},
                      {"Picture6", "Exit Zindo", nullptr},
                      {"RecLook", "Position", "which person of how many is shown"},
                      {"hlp", "Help", "what the control under the mouse pointer does"},
                  });
    // The letter bar: "Jump to last names starting with A" .. "Z".
    for (int i = 0; i < 26; ++i) {
        auto* letter = window->findChild<QWidget*>(QStringLiteral("Jmp_%1").arg(i));
        if (!letter)
            continue;
        // Counts from zero: Jmp_0 gets A and Jmp_25 gets Z.
        letter->setAccessibleName(QStringLiteral("Jump to last names starting with ") + QChar(u'A' + i));
        // The letters stand in no table, so helpRule is the one source of their descriptions.
        const FieldAids::HelpRule rule = FieldAids::helpRule(letter->objectName());
        if (rule.kind == FieldAids::HelpRule::Text)
            letter->setAccessibleDescription(rule.text);
    }
}

// Each entry brings its own description. Text1 and Picture1 are object names in the main window
// too, so a nullptr here would look up help by a name both windows share.
void nameFindWindow(QWidget* window) {
    apply(window, {
                      {"Text1", "Search for", "the start of a first name, last name, organization or telephone number"},
                      {"DBList1", "People found", "choose a person to show in the main window"},
                      {"Picture1", "Search", "list the people whose names start with the text"},
                      {"Picture6", "Back to the main window", "close the search window"},
                  });
}

// Check2 alone leaves its description to helpRule. The other entries bring their own, which
// matters for Command1 and Picture6, names the main window also uses.
void nameConfigWindow(QWidget* window) {
    apply(window, {
                      {"Drive1", "Volume", "the volume whose folders are listed"},
                      {"Dir1", "Folders", "the folder to keep the data file in"},
                      {"Fpath", "Path", "the folder the data file is moved to"},
                      {"Command1", "Change the location of the data file", "move the data file to the path shown"},
                      {"Check2", "Print return address on envelopes", nullptr},
                      {"Picture6", "Close", "close the configuration window"},
                      {"BackupList", "Backups", "the backups of the data file: date, size and people"},
                      {"RestoreBackup", "Restore", "put the chosen backup in the place of the data file"},
                      {"OpenBackupFolder", "Open folder", "show the folder of the backups"},
                  });
}

} // namespace AssistiveNames
