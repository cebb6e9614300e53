// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppSettings;

// How much of the past the program keeps, read from zindo.ini's "key=value" lines (AppSettings::More). A line
// that is missing, or whose value is no whole number in range, gives the default.

// BackupsKept: how many start-up backups are kept, rostback.mdb (the newest) among them; 0 keeps none. Default 7.
inline constexpr const char* kBackupsKeptKey = "BackupsKept";
inline constexpr int kDefaultBackupsKept = 7;
int backupsKept(const AppSettings& s);

// RemovedDaysKept: how many days a removed person stays in the bin before a start drops it. Default 30.
inline constexpr const char* kRemovedDaysKey = "RemovedDaysKept";
inline constexpr int kDefaultRemovedDays = 30;
int removedDaysKept(const AppSettings& s);
