// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/twips.h"

#include <QFontDatabase>
#include <QStringList>

QFont classicFont(double pointSize, bool bold) {
    // The captions were laid out for a narrow dialog font: Liberation Sans (Arial's metrics) fits every caption
    // in its designed width, where wider desktop fonts cut some off. The desktop's sans-serif is the fallback.
    static const QString family = [] {
        for (const QString& f : {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")})
            if (QFontDatabase::families().contains(f))
                return f;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}
