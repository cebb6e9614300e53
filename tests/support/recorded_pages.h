// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include "core/printing/recording_device.h"

// What a recording device printed, one line per entry, for comparing with a list of what was expected:
// "T x,y size[b] text" for a text, "B x,y size[b]" for a blank line; positions in centimetres to 3 decimals.
QString recorded(const RecordingDevice::Entry& e);
// Every entry of one page of the device's last job.
QStringList recordedPage(const RecordingDevice& d, int page);
// The expected form of a text and of a blank line.
QString textAt(double x, double y, double size, bool bold, const QString& text);
QString blankAt(double x, double y, double size, bool bold);
