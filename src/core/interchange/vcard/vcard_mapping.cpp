// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/vcard/vcard_mapping.h"

#include "core/interchange/person_uids.h"
#include "core/interchange/vcard/vcard_writer.h"

#include <algorithm>

#include <QSet>

// Turns a person's record into the properties of one vCard 3.0 or 4.0, and a parsed card back into
// a person. Writing goes straight through in a fixed order, each text escaped on its way to the
// writer. Reading fills the fields first, kind by kind, and gathers what finds no place as
// labelled lines; a last pass over all properties picks up the referral link and what is left, and
// the lines then follow the card's own notes. The order of the reading steps matters, since later
// ones look at fields that earlier ones have set.
const QString VCardMapping::kReferralType = QStringLiteral("x-zindo-referred-by");

namespace {
// Compared directly with property names, which the reader turns to upper case, so it must stay in
// upper case.
const QString kReferralProperty = QStringLiteral("X-ZINDO-REFERRED-BY"); // 3.0 has no RELATED

// Trims the parts and drops the blank ones, so a missing part leaves no doubled separator: "Dr.",
// "", "Meyer" joined by a blank give "Dr. Meyer". All parts blank give an empty string, which
// callers test for.
QString joined(const QStringList& parts, const QString& separator) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(separator);
}

// Preferred values first: PREF=n (4.0, lower first), TYPE=pref (3.0) or a bare PREF (2.1).
int preference(const VCardProperty* p) {
    // A number in PREF wins over the type. In 4.0 it runs from 1 to 100, so a PREF type without a
    // number counts as 0, ahead of them all, and a value with no preference as 101, behind them
    // all.
    bool ok = false;
    const int n = p->param(QStringLiteral("PREF")).toInt(&ok);
    if (ok)
        return n;
    return p->hasType(QStringLiteral("PREF")) ? 0 : 101;
}
// The sort has to be stable: values of equal preference, such as a card that states none, keep the
// card's order, and so the first one listed gets the field.
QList<const VCardProperty*> byPreference(QList<const VCardProperty*> list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const VCardProperty* a, const VCardProperty* b) { return preference(a) < preference(b); });
    return list;
}

QString telValue(const VCardProperty* p) {
    // Trimmed before the prefix is looked for, so that blanks ahead of it do not hide it.
    // "tel:+1-555-0100", as a 4.0 card may write it, becomes "+1-555-0100".
    QString v = VCardText::unescape(p->value).trimmed();
    if (v.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        v = v.mid(4);
    return v;
}

// The words a type list reads as in the notes: "cell", "home, fax".
QString typeWords(const VCardProperty* p) {
    QStringList words;
    // A parameter without a name is a bare 2.1 type and counts like TYPE; other named parameters
    // are skipped. Words that say nothing about the kind of value are dropped and repeated ones
    // kept once: TYPE=HOME,FAX,PREF gives "home, fax".
    for (const auto& [n, v] : p->params) {
        if (!n.isEmpty() && n != QLatin1String("TYPE"))
            continue;
        for (QStringView t : QStringView(v).split(QLatin1Char(','))) {
            const QString w = t.trimmed().toString().toLower();
            if (!w.isEmpty() && w != QLatin1String("pref") && w != QLatin1String("internet") &&
                w != QLatin1String("quoted-printable") && !words.contains(w))
                words << w;
        }
    }
    return words.join(QStringLiteral(", "));
}

// With types the line reads "Telephone (cell): 555 0100", without them "Telephone: 555 0100".
QString labelled(const QString& label, const VCardProperty* p, const QString& value) {
    const QString types = typeWords(p);
    return (types.isEmpty() ? label : label + QStringLiteral(" (") + types + QLatin1Char(')')) + QStringLiteral(": ") +
           value;
}

// Takes the parts in ADR's order (post office box, extended address, street, city, region, postal
// code, country) and puts the street first: ";;1 Main St;Springfield;IL;62701;USA" becomes "1 Main
// St, Springfield, IL 62701, USA". A short list is read as if its missing parts were empty.
QString addressText(const QStringList& c) {
    auto at = [&](int i) { return i < c.size() ? c[i] : QString(); };
    const QString place = joined({at(4), at(5)}, QStringLiteral(" "));
    return joined({at(2), at(1), at(0), at(3), place, at(6)}, QStringLiteral(", "));
}

// Properties whose values the program does not keep and does not need to: the card's own bookkeeping, binary
// values, and what another field already says.
const QSet<QString>& passedOver() {
    static const QSet<QString> names = {
        QStringLiteral("VERSION"),      QStringLiteral("PRODID"),
        QStringLiteral("REV"),          QStringLiteral("KIND"),
        QStringLiteral("SOURCE"),       QStringLiteral("PHOTO"),
        QStringLiteral("LOGO"),         QStringLiteral("SOUND"),
        QStringLiteral("KEY"),          QStringLiteral("LABEL"),
        QStringLiteral("CLIENTPIDMAP"), QStringLiteral("XML"),
        QStringLiteral("NAME"),         QStringLiteral("PROFILE"),
        QStringLiteral("MAILER"),       QStringLiteral("SORT-STRING"),
        QStringLiteral("CLASS"),        QStringLiteral("AGENT"),
        QStringLiteral("FN"),           QStringLiteral("N"),
        QStringLiteral("UID"),          QStringLiteral("ORG"),
        QStringLiteral("TITLE"),        QStringLiteral("ADR"),
        QStringLiteral("TEL"),          QStringLiteral("EMAIL"),
        QStringLiteral("NOTE"),         QStringLiteral("RELATED"),
    };
    // Names in this set give no line in the notes in the last pass of read(). Those that are not
    // in fromFields() as well, such as PHOTO, are still reported there as unmapped.
    return names;
}

// Of those, the ones the mapping writes from the person's fields (or writes afresh: the version, the revision)
// and the program that made the card, which a card written here no longer is.
const QSet<QString>& fromFields() {
    static const QSet<QString> names = {
        QStringLiteral("VERSION"), QStringLiteral("PRODID"), QStringLiteral("REV"),   QStringLiteral("FN"),
        QStringLiteral("N"),       QStringLiteral("UID"),    QStringLiteral("ORG"),   QStringLiteral("TITLE"),
        QStringLiteral("ADR"),     QStringLiteral("TEL"),    QStringLiteral("EMAIL"), QStringLiteral("NOTE"),
        QStringLiteral("AGENT"), // its card nested in this one is not read
    };
    // Keeps the last pass of read() from reporting these names. A second title, address, telephone
    // or e-mail has already been reported where its kind was read.
    return names;
}

QString noteLabel(const QString& name) {
    static const QHash<QString, QString> labels = {
        {QStringLiteral("NICKNAME"), QStringLiteral("Nickname")},
        {QStringLiteral("BDAY"), QStringLiteral("Birthday")},
        {QStringLiteral("ANNIVERSARY"), QStringLiteral("Anniversary")},
        {QStringLiteral("URL"), QStringLiteral("Web")},
        {QStringLiteral("ROLE"), QStringLiteral("Role")},
        {QStringLiteral("IMPP"), QStringLiteral("Chat")},
        {QStringLiteral("CATEGORIES"), QStringLiteral("Categories")},
        {QStringLiteral("GENDER"), QStringLiteral("Gender")},
        {QStringLiteral("LANG"), QStringLiteral("Language")},
        {QStringLiteral("TZ"), QStringLiteral("Time zone")},
        {QStringLiteral("GEO"), QStringLiteral("Position")},
        {QStringLiteral("MEMBER"), QStringLiteral("Member")},
        {QStringLiteral("FBURL"), QStringLiteral("Free/busy")},
        {QStringLiteral("CALURI"), QStringLiteral("Calendar")},
        {QStringLiteral("CALADRURI"), QStringLiteral("Calendar requests")},
    };
    // A name without a label here keeps its first letter and gets the rest in lower case: "HOBBY"
    // becomes "Hobby".
    const auto it = labels.find(name);
    if (it != labels.end())
        return *it;
    return name.left(1) + name.mid(1).toLower();
}
// REV's text: an export writes the same time on every card, so the one made last is kept.
QString revisionText(const QDateTime& revision, bool v4) {
    // One per thread, so threads that write cards at the same time share no text and need no lock.
    thread_local struct {
        QDateTime at;
        bool v4 = false;
        QString text;
    } last;
    // Turned into UTC because both formats end in a literal Z. Without a valid revision the
    // current time is taken, which differs from call to call, so the kept text helps only when the
    // caller gives one time for all cards.
    const QDateTime rev = revision.isValid() ? revision.toUTC() : QDateTime::currentDateTimeUtc();
    // The version is compared too, as the same moment reads 20240131T093000Z in 4.0 and
    // 2024-01-31T09:30:00Z in 3.0.
    if (last.text.isEmpty() || last.at != rev || last.v4 != v4) {
        last.text =
            rev.toString(v4 ? QStringLiteral("yyyyMMdd'T'HHmmss'Z'") : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
        last.at = rev;
        last.v4 = v4;
    }
    return last.text;
}
} // namespace

QString VCardMapping::formattedName(const PersonRecord& p) {
    const QString name =
        joined({p.text(Col::PREFIX), p.text(Col::FIRST_NAME), p.text(Col::LAST_NAME), p.text(Col::SUFFIX)},
               QStringLiteral(" "));
    return name.isEmpty() ? p.text(Col::COMPANY).trimmed() : name;
}

void VCardMapping::write(VCardWriter& out, const PersonRecord& p, const Identity& id, Version version,
                         const std::function<void(VCardWriter&)>& more, const QStringList& writtenByMore) {
    using VCardText::escape;
    const bool v4 = version == Version::V4;
    // Escapes one field at a time, before the parts are joined, so a semicolon inside a name or a
    // street is not taken for the separator of N or ADR.
    auto t = [&](Col c) { return escape(p.text(c)); };
    out.property(QStringLiteral("BEGIN"), {}, QStringLiteral("VCARD"));
    out.property(QStringLiteral("VERSION"), {}, v4 ? QStringLiteral("4.0") : QStringLiteral("3.0"));
    out.property(QStringLiteral("FN"), {}, escape(formattedName(p)));
    // The empty third part is the place of the additional names: "Meyer;Anna;;Dr.;".
    out.property(QStringLiteral("N"), {},
                 QStringList{t(Col::LAST_NAME), t(Col::FIRST_NAME), QString(), t(Col::PREFIX), t(Col::SUFFIX)}.join(
                     QLatin1Char(';')));
    if (!p.text(Col::COMPANY).isEmpty() && !writtenByMore.contains(QLatin1String("ORG")))
        out.property(QStringLiteral("ORG"), {}, t(Col::COMPANY));
    if (!p.text(Col::TITLE).isEmpty())
        out.property(QStringLiteral("TITLE"), {}, t(Col::TITLE));
    // One filled address column is enough. The two empty parts in front are the post office box
    // and the extended address, the one at the end the country: ";;1 Main
    // St;Springfield;IL;62701;".
    if (!(p.text(Col::ADDR) + p.text(Col::CITY) + p.text(Col::STATE) + p.text(Col::ZIP)).isEmpty() &&
        !writtenByMore.contains(QLatin1String("ADR")))
        out.property(
            QStringLiteral("ADR"), v4 ? QStringLiteral(";TYPE=work") : QStringLiteral(";TYPE=WORK"),
            QStringList{QString(), QString(), t(Col::ADDR), t(Col::CITY), t(Col::STATE), t(Col::ZIP), QString()}.join(
                QLatin1Char(';')));
    // The types are chosen so that read() brings each number back to its column. VALUE=text says
    // that a 4.0 number is free text and not a tel: URI.
    const struct {
        Col column;
        const char* v4Params;
        const char* v3Params;
    } phones[] = {{Col::PHONE, ";VALUE=text;TYPE=work,voice", ";TYPE=WORK,VOICE"},
                  {Col::FAX_PHONE, ";VALUE=text;TYPE=work,fax", ";TYPE=WORK,FAX"},
                  {Col::HOME_PHONE, ";VALUE=text;TYPE=home,voice", ";TYPE=HOME,VOICE"}};
    for (const auto& ph : phones)
        if (!p.text(ph.column).isEmpty())
            out.property(QStringLiteral("TEL"), QLatin1String(v4 ? ph.v4Params : ph.v3Params), t(ph.column));
    if (!p.text(Col::E_MAIL).isEmpty())
        out.property(QStringLiteral("EMAIL"), v4 ? QString() : QStringLiteral(";TYPE=INTERNET"), t(Col::E_MAIL));
    if (!p.text(Col::NOTES).isEmpty())
        out.property(QStringLiteral("NOTE"), {}, t(Col::NOTES));
    // A URI is written as it is: its commas and semicolons are its own.
    out.property(QStringLiteral("UID"), {}, id.uid);
    if (!id.referrerUid.isEmpty()) {
        if (v4)
            out.property(QStringLiteral("RELATED"), QStringLiteral(";TYPE=") + kReferralType, id.referrerUid);
        else
            out.property(kReferralProperty, {}, id.referrerUid);
    }
    out.property(QStringLiteral("REV"), {}, revisionText(id.revision, v4));
    // Runs after the mapping's own properties and before END, so what it writes still belongs to
    // this card.
    if (more)
        more(out);
    out.property(QStringLiteral("END"), {}, QStringLiteral("VCARD"));
}

ExchangePerson VCardMapping::read(const VCard& card, QList<Unmapped>* unmapped) {
    using VCardText::components;
    using VCardText::unescape;
    ExchangePerson person;
    person.line = card.line;
    // Each text column is set to an empty string before any property is looked at, so this also
    // covers columns the card says nothing about.
    for (int i = 0; i < kColumnCount; ++i) {
        const Col c = static_cast<Col>(i);
        if (columnInfo(c).text)
            person.set(c, QString());
    }
    QStringList notes;  // the card's own notes
    QStringList extras; // what has no field of its own, one line each
    // A property of the card that has no field: whole, it went to the notes (or nowhere, with no line).
    auto unmappedAs = [&](const VCardProperty* whole, const QString& line, ColumnMask part = 0) {
        // The index is the distance from the start of the card's list, so the pointer must point
        // into card.properties itself, never to a copy of a property.
        if (unmapped)
            unmapped->append({static_cast<int>(whole - card.properties.constData()), line, part});
    };
    // Adds a line to the notes and counts it. The property is reported as unmapped only when it is
    // passed along; part names the columns that took its other parts.
    auto extra = [&](const QString& line, const VCardProperty* whole = nullptr, ColumnMask part = 0) {
        extras << line;
        ++person.valuesToNotes;
        if (whole)
            unmappedAs(whole, line, part);
    };

    if (const VCardProperty* n = card.first(QStringLiteral("N"))) {
        const QStringList c = components(n->value);
        auto at = [&](int i) { return i < c.size() ? c[i].trimmed() : QString(); };
        person.set(Col::LAST_NAME, at(0));
        // Additional names join the first name, as they have no column: "Meyer;Anna;Maria" gives
        // the first name "Anna Maria".
        person.set(Col::FIRST_NAME, joined({at(1), at(2)}, QStringLiteral(" ")));
        person.set(Col::PREFIX, at(3));
        person.set(Col::SUFFIX, at(4));
    }
    const VCardProperty* org = card.first(QStringLiteral("ORG"));
    if (org) {
        QStringList c = components(org->value);
        // The first part is the company, the others its units: "Acme;Sales;Export" gives the
        // company "Acme" and the line "Department: Sales, Export". takeFirst() needs at least one
        // part in the list.
        person.set(Col::COMPANY, c.takeFirst().trimmed());
        if (!joined(c, QStringLiteral(", ")).isEmpty())
            extra(QStringLiteral("Department: ") + joined(c, QStringLiteral(", ")), org, columnBit(Col::COMPANY));
    }
    if (person.text(Col::LAST_NAME).isEmpty() && person.text(Col::FIRST_NAME).isEmpty()) {
        // No structured name, or an empty one (2.1 and 4.0 allow both): the formatted one, its last word the last name,
        // unless it only names the company.
        const VCardProperty* fn = card.first(QStringLiteral("FN"));
        const QString name = fn ? unescape(fn->value).simplified() : QString();
        // The company must have been read by now. write() puts it into FN for a person without a
        // name, and without this test it would come back as a last name. Otherwise "Anna Maria
        // Meyer" splits into "Anna Maria" and "Meyer", and a single word becomes the last name.
        if (!name.isEmpty() && name != person.text(Col::COMPANY)) {
            const qsizetype space = name.lastIndexOf(QLatin1Char(' '));
            person.set(Col::LAST_NAME, space < 0 ? name : name.mid(space + 1));
            person.set(Col::FIRST_NAME, space < 0 ? QString() : name.left(space));
        }
    }
    const QList<const VCardProperty*> titles = card.all(QStringLiteral("TITLE"));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString v = unescape(titles[i]->value).trimmed();
        if (i == 0)
            person.set(Col::TITLE, v);
        else if (!v.isEmpty())
            extra(QStringLiteral("Title: ") + v, titles[i]);
    }

    // The address of work, else the first; any other into the notes.
    QList<const VCardProperty*> addresses = card.all(QStringLiteral("ADR"));
    const auto work = std::find_if(addresses.begin(), addresses.end(),
                                   [](const VCardProperty* p) { return p->hasType(QStringLiteral("WORK")); });
    // Moves the work address to the front and shifts those ahead of it back by one, their order
    // kept: A, B, work becomes work, A, B.
    if (work != addresses.end())
        std::rotate(addresses.begin(), work, work + 1);
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QStringList c = components(addresses[i]->value);
        auto at = [&](int k) { return k < c.size() ? c[k].trimmed() : QString(); };
        if (i == 0) {
            person.set(Col::ADDR, joined({at(2), at(1), at(0)}, QStringLiteral(", ")));
            person.set(Col::CITY, at(3));
            person.set(Col::STATE, at(4));
            person.set(Col::ZIP, at(5));
            if (!at(6).isEmpty())
                extra(QStringLiteral("Country: ") + at(6), addresses[i],
                      columnBit(Col::ADDR) | columnBit(Col::CITY) | columnBit(Col::STATE) | columnBit(Col::ZIP));
        } else if (!addressText(c).isEmpty()) {
            extra(labelled(QStringLiteral("Address"), addresses[i], addressText(c)), addresses[i]);
        }
    }

    // Telephones by type: fax, home, work (or nothing said), then what is left into the business telephone while
    // it is free, the rest into the notes.
    QList<const VCardProperty*> left;
    // Two passes: numbers whose type names a field go first, so a mobile number listed early
    // cannot take the business telephone from a work number further down.
    for (const VCardProperty* tel : byPreference(card.all(QStringLiteral("TEL")))) {
        const QString v = telValue(tel);
        if (v.isEmpty())
            continue;
        const bool fax = tel->hasType(QStringLiteral("FAX"));
        const bool home = tel->hasType(QStringLiteral("HOME"));
        const QString words = typeWords(tel);
        const bool plain = words.isEmpty() || words == QLatin1String("voice") || tel->hasType(QStringLiteral("WORK"));
        // Fax is tested before home, so a home fax goes to the fax field. Col::ID stands for "no
        // field of its own", as with TYPE=CELL alone; WORK,CELL counts as a work number.
        const Col target = fax ? Col::FAX_PHONE : home ? Col::HOME_PHONE : plain ? Col::PHONE : Col::ID;
        if (target != Col::ID && person.text(target).isEmpty())
            person.set(target, v);
        else
            left << tel;
    }
    // Still in order of preference, so the preferred leftover gets the free business telephone. A
    // second home number can land there too; a second fax cannot and goes to the notes.
    for (const VCardProperty* tel : left) {
        if (person.text(Col::PHONE).isEmpty() && !tel->hasType(QStringLiteral("FAX")))
            person.set(Col::PHONE, telValue(tel));
        else
            extra(labelled(QStringLiteral("Telephone"), tel, telValue(tel)), tel);
    }
    bool mailTaken = false;
    for (const VCardProperty* mail : byPreference(card.all(QStringLiteral("EMAIL")))) {
        const QString v = unescape(mail->value).trimmed();
        if (v.isEmpty())
            continue;
        if (!mailTaken) {
            person.set(Col::E_MAIL, v);
            mailTaken = true;
        } else {
            extra(labelled(QStringLiteral("E-mail"), mail, v), mail);
        }
    }
    for (const VCardProperty* note : card.all(QStringLiteral("NOTE")))
        notes << unescape(note->value);
    if (const VCardProperty* uid = card.first(QStringLiteral("UID")))
        person.uid = PersonUids::fromFile(uid->value);
    // The referral link is accepted in either form, whatever the card's version, and the first one
    // that yields a UID is kept.
    for (const VCardProperty& p : card.properties) {
        if ((p.name == QLatin1String("RELATED") && p.hasType(kReferralType)) || p.name == kReferralProperty) {
            if (person.referrerUid.isEmpty())
                person.referrerUid = PersonUids::fromFile(p.value);
        } else if (p.name == QLatin1String("RELATED")) {
            extra(labelled(QStringLiteral("Related"), &p, unescape(p.value).trimmed()), &p);
        } else if (!passedOver().contains(p.name) && !p.name.startsWith(QLatin1String("X-"))) {
            // Parts are split and joined again by commas, so "Male;he" reads "Male, he" in the
            // notes. A property with nothing but blank parts gives no line and is only reported.
            const QString v = joined(components(p.value), QStringLiteral(", "));
            if (!v.isEmpty())
                extra(labelled(noteLabel(p.name), &p, v), &p);
            else
                unmappedAs(&p, {});
        } else if (!fromFields().contains(p.name)) {
            unmappedAs(&p, {});
        }
    }
    // The entries were added kind by kind, so they are sorted back into the card's order. The list
    // is added to and not cleared first, so the caller should hand over an empty one.
    if (unmapped)
        std::sort(unmapped->begin(), unmapped->end(),
                  [](const Unmapped& a, const Unmapped& b) { return a.property < b.property; });
    // The card's own notes come first, then the gathered lines, one to a line; the break between
    // the two is left out when there are no notes.
    QString allNotes = notes.join(QStringLiteral("\r\n"));
    if (!extras.isEmpty())
        allNotes += (allNotes.isEmpty() ? QString() : QStringLiteral("\r\n")) + extras.join(QStringLiteral("\r\n"));
    person.set(Col::NOTES, allNotes);
    return person;
}
