// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/folding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {
// Letters whose stroke, bar or ligature no decomposition takes apart, as they are after case folding.
const char* plainLetter(UChar32 c) {
    switch (c) {
    case 0x0131: // dotless i
        return "i";
    case 0x0142: // l with stroke
        return "l";
    case 0x00F8: // o with stroke
        return "o";
    case 0x0111: // d with stroke
    case 0x00F0: // eth
        return "d";
    case 0x0127: // h with stroke
        return "h";
    case 0x0167: // t with stroke
        return "t";
    case 0x00E6: // ae
        return "ae";
    case 0x0153: // oe
        return "oe";
    case 0x00FE: // thorn
        return "th";
    default:
        return nullptr;
    }
}

bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}
} // namespace

QString foldAccentsAndCase(QStringView text) {
    if (isAscii(text)) {
        QString out(text.size(), Qt::Uninitialized);
        QChar* to = out.data();
        for (QChar c : text) {
            const char16_t u = c.unicode();
            *to++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
        }
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    // Folded first: the full folding of some letters (the dotted capital I) brings a mark of its own.
    icu::UnicodeString source(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
    source.foldCase(U_FOLD_CASE_DEFAULT);
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    if (U_FAILURE(status))
        decomposed = source;
    QString out;
    out.reserve(decomposed.length());
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        const int8_t type = u_charType(c);
        if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK)
            continue;
        if (const char* plain = plainLetter(c))
            out.append(QLatin1String(plain));
        else
            out.append(QChar::fromUcs4(static_cast<char32_t>(c)));
    }
    return out;
}
