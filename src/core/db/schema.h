#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class Dialogs;
class DataConnection;

// The SQL that makes an empty data file: table Data with its 17 columns, the nine indexes, the saved queries
// REFER and ZindoIT (as views; ZindoIT reads its pattern through zindo_param('f')).
QStringList schemaStatements();

// The order in which the people are delivered everywhere: last name (null first, letter case ignored), then ID.
inline constexpr const char* kPersonOrder = "LAST_NAME COLLATE NOCASE, ID";

// Writes a new, empty data file at path. The file is built under a temporary name beside it and takes its name
// only when complete, so a failure never leaves half a file. progress(n) reports 25, 30 and 35 on the way.
// Throws DataError; an existing file at path is replaced only by the caller's choice (CreateFile).
void createEmptyDataFile(const QString& path, const std::function<void(int)>& progress = {});

// Makes a new data file at fn. When a (damaged) file is already there, the user is asked whether to replace it;
// Yes keeps the old file aside (see keepDamagedCopy) and creates the new one, No tells the user that the program
// has to end. Returns false when the program must end (No, or the file could not be created, which the user is
// told in plain words).
bool CreateFile(const QString& fn, Dialogs& dialogs, const std::function<void(int)>& progress = {});
