#pragma once

#include <QString>

// True when the path's attributes can be read and it is not a folder.
bool FileExists(const QString& path);
