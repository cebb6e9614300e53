// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/collation.h"

#include <unicode/alphaindex.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <atomic>
#include <mutex>
#include <vector>

#include <QtGlobal>

namespace {
// "de_DE.UTF-8@euro" names the locale de_DE; "C.UTF-8", "POSIX" and nothing name the file's own order.
QString localeOf(const QString& name) {
    // Both cuts only shorten the name: "de_DE.UTF-8@euro" becomes "de_DE.UTF-8", then "de_DE".
    QString base = name;
    base.truncate(base.indexOf(QLatin1Char('@')) < 0 ? base.size() : base.indexOf(QLatin1Char('@')));
    base.truncate(base.indexOf(QLatin1Char('.')) < 0 ? base.size() : base.indexOf(QLatin1Char('.')));
    if (base.isEmpty() || base == QLatin1String("C") || base == QLatin1String("POSIX"))
        return QStringLiteral("C");
    return base;
}

// The first variable that is set and not empty wins, so LC_ALL overrides the other two.
QString userLocale() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return QString::fromLocal8Bit(value);
    }
    return QStringLiteral("C");
}

// Works on single bytes, which is sound in UTF-8: every byte of a multi-byte character is 0x80 or
// above and never falls between A and Z.
QByteArray nocaseKey(QByteArray bytes) {
    for (char& c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return bytes;
}

// Guards g_current and the list of retired collations; the generation is atomic, so it is read
// without the lock.
std::mutex g_mutex;
std::shared_ptr<const Collation> g_current;
std::atomic<int> g_generation{0};
} // namespace

// Kept out of the header so that users of Collation need no ICU headers.
struct Collation::Icu {
    std::unique_ptr<icu::Collator> collator;
    // The initials of the locale, the way it files names under letters.
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> initials;
};

// Each early return leaves m_icu null, and that is what the other methods test to choose the
// file's own order.
Collation::Collation(const QString& locale) : m_locale(localeOf(locale)) {
    if (m_locale == QLatin1String("C"))
        return;
    const icu::Locale where(m_locale.toUtf8().constData());
    auto made = std::make_unique<Icu>();
    UErrorCode status = U_ZERO_ERROR;
    made->collator.reset(icu::Collator::createInstance(where, status));
    if (U_FAILURE(status) || !made->collator) {
        // An unknown locale orders as the languages' common root does.
        status = U_ZERO_ERROR;
        made->collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (U_FAILURE(status) || !made->collator) {
        // Keeps locale() in agreement with isFileOrder() when no collator could be made.
        m_locale = QStringLiteral("C");
        return;
    }
    // Letter case is no difference; accents are, after the letters.
    made->collator->setStrength(icu::Collator::SECONDARY);
    // Failing to build the initials is not fatal: the collator still orders the names, and
    // beginsWithLetter() falls back to comparing the first character.
    icu::AlphabeticIndex alphabet(where, status);
    if (U_SUCCESS(status))
        made->initials.reset(alphabet.buildImmutableIndex(status));
    if (U_FAILURE(status))
        made->initials.reset();
    m_icu = std::move(made);
}

// Defined here because destroying the unique_ptr needs the complete Icu type.
Collation::~Collation() = default;

// Made on first use. The reference stays valid after the lock is released, because
// setCurrentLocale() retires a replaced collation instead of destroying it.
const Collation& Collation::current() {
    std::lock_guard lock(g_mutex);
    if (!g_current)
        g_current = std::make_shared<const Collation>(userLocale());
    return *g_current;
}

void Collation::setCurrentLocale(const QString& locale) {
    // Built before the lock is taken, so threads calling current() do not wait while ICU loads the
    // locale.
    auto made = std::make_shared<const Collation>(locale.isEmpty() ? userLocale() : locale);
    std::lock_guard lock(g_mutex);
    // The one in force before stays alive for whoever still holds a reference to it: the program sets it once.
    static std::vector<std::shared_ptr<const Collation>> retired;
    if (g_current)
        retired.push_back(g_current);
    g_current = std::move(made);
    // Raised after the swap: keys made by the former collation cannot be compared with those of
    // the new one.
    ++g_generation;
}

int Collation::generation() {
    return g_generation.load();
}

QByteArray Collation::key(QStringView text) const {
    if (!m_icu)
        return nocaseKey(text.toUtf8());
    const icu::Collator& collator = *m_icu->collator;
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    QByteArray out(64, Qt::Uninitialized);
    // ICU returns the size the whole key needs, closing zero included, even when the buffer is too
    // small. A key of 100 bytes therefore returns 100 here, and the second call fills a buffer of
    // that size; keys of up to 64 bytes need one call.
    int32_t size =
        collator.getSortKey(units, length, reinterpret_cast<uint8_t*>(out.data()), static_cast<int32_t>(out.size()));
    if (size > out.size()) {
        out.resize(size);
        size = collator.getSortKey(units, length, reinterpret_cast<uint8_t*>(out.data()), size);
    }
    // Without the closing zero byte: a key that is the start of another is then the shorter one.
    out.resize(size > 0 ? size - 1 : 0);
    return out;
}

// The file's own order folds the bytes directly, with no decoding to UTF-16 and back.
QByteArray Collation::keyOfUtf8(const char* bytes, int size) const {
    if (!m_icu)
        return nocaseKey(QByteArray(bytes, size));
    return key(QString::fromUtf8(bytes, size));
}

// With a collator the texts are compared directly, without building two keys; the result agrees
// with the order of their sort keys.
int Collation::compare(QStringView a, QStringView b) const {
    if (!m_icu)
        return compareKeyBytes(key(a), key(b));
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        m_icu->collator->compare(reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()),
                                 reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size()), status);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

bool Collation::beginsWithLetter(QStringView text, QChar letter) const {
    if (text.isEmpty())
        return false;
    if (!m_icu || !m_icu->initials) {
        // Only ASCII letters are folded on the text's side: "a" is 97, less 32 gives 65, which
        // matches "A".
        const char16_t c = text.front().unicode(), l = letter.toUpper().unicode();
        return (c >= u'a' && c <= u'z' ? char16_t(c - 32) : c) == l;
    }
    const icu::AlphabeticIndex::ImmutableIndex& index = *m_icu->initials;
    UErrorCode status = U_ZERO_ERROR;
    // The false marks the text as not zero-terminated; this constructor refers to the caller's
    // characters without copying them, so the string must not outlive the view.
    const int32_t bucket = index.getBucketIndex(
        icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size())),
        status);
    const icu::AlphabeticIndex::Bucket* found = U_SUCCESS(status) ? index.getBucket(bucket) : nullptr;
    // Names outside the locale's own letters land in underflow, inflow or overflow buckets, which
    // stand for no letter.
    if (!found || found->getLabelType() != U_ALPHAINDEX_NORMAL)
        return false;
    const icu::UnicodeString& label = found->getLabel();
    return label.length() == 1 && QChar(label.charAt(0)).toUpper() == letter.toUpper();
}

// Finds the bucket whose label is the single character asked for. In an English locale "B" gives
// the keys of "B" and "C", and "Baker" sorts between them. Both ends are empty when there are no
// initials or no such bucket.
Collation::KeyRange Collation::initialKeys(QChar letter) const {
    if (!m_icu || !m_icu->initials)
        return {};
    const icu::AlphabeticIndex::ImmutableIndex& index = *m_icu->initials;
    const int32_t count = index.getBucketCount();
    for (int32_t b = 0; b < count; ++b) {
        const icu::AlphabeticIndex::Bucket* bucket = index.getBucket(b);
        const icu::UnicodeString& label = bucket->getLabel();
        if (bucket->getLabelType() != U_ALPHAINDEX_NORMAL || label.length() != 1 ||
            QChar(label.charAt(0)).toUpper() != letter.toUpper())
            continue;
        // A bucket holds the names from its label up to the next bucket's: where that is a letter of its own, its
        // label is where the names of this one end.
        KeyRange range{key(QStringView(reinterpret_cast<const char16_t*>(label.getBuffer()), label.length())), {}};
        // When the last letter is followed by an overflow bucket, whose label is no letter, the
        // end stays empty and the range is open.
        if (b + 1 < count) {
            const icu::AlphabeticIndex::Bucket* next = index.getBucket(b + 1);
            const icu::UnicodeString& end = next->getLabel();
            if (next->getLabelType() == U_ALPHAINDEX_NORMAL)
                range.to = key(QStringView(reinterpret_cast<const char16_t*>(end.getBuffer()), end.length()));
        }
        return range;
    }
    return {};
}

// The collation is held by reference and must outlive this object. In the file's own order nothing
// is cached, since folding the bytes costs about as much as looking them up.
QByteArray CollationKeys::keyOfUtf8(const char* bytes, int size, QStringView decoded) {
    if (m_collation.isFileOrder())
        return m_collation.keyOfUtf8(bytes, size);
    // The lookup wraps the caller's bytes without copying them; the insertion below makes a real
    // copy, because the stored key must survive the caller's buffer.
    const auto known = m_made.constFind(QByteArray::fromRawData(bytes, size));
    if (known != m_made.constEnd())
        return known.value();
    // A null data pointer means that no decoded text was given, so the bytes are decoded instead.
    QByteArray made = decoded.data() ? m_collation.key(decoded) : m_collation.keyOfUtf8(bytes, size);
    m_made.insert(QByteArray(bytes, size), made);
    return made;
}
