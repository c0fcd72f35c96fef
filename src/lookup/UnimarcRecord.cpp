/*
 * Parses MARCXML with a streaming reader and keeps the data fields of the first record only, each
 * as its tag and its subfield code and value pairs in order. It then maps them onto a FoundBook.
 * Fields 200, 210, 215, 101 and 225 fill the title, publisher and year, pages, language and
 * series, each only while its value is still empty. Every 700, 701 and 702 field adds an author,
 * whose role comes from subfield 4 through roleName.
 */
#include "lookup/UnimarcRecord.h"

#include "lookup/BookText.h"
#include "lookup/LanguageNames.h"

#include <QMap>
#include <QXmlStreamReader>

namespace {

struct DataField
{
    QString tag;
    QList<QPair<QChar, QString>> subfields;
    // Returns the first subfield with CODE; repeated subfields are ignored, and a missing code
    // gives empty.
    QString first(QChar code) const
    {
        for (const auto &s : subfields)
            if (s.first == code)
                return s.second;
        return {};
    }
};

QString nameOf(const DataField &f)
{
    // Joins subfield a and subfield b as "entry, rest"; e.g. a "Calvino," and b ", Italo" lose the
    // trailing and the leading commas and give "Calvino, Italo".
    const QString entry = BookText::clean(f.first(QLatin1Char('a')));
    QString rest = BookText::clean(f.first(QLatin1Char('b')));
    while (rest.startsWith(QLatin1Char(',')) || rest.startsWith(QLatin1Char(' ')))
        rest.remove(0, 1);
    // SBN writes "Calvino" / "Italo"; some records end the entry with a comma.
    QString name = entry;
    while (name.endsWith(QLatin1Char(',')))
        name.chop(1);
    if (!rest.isEmpty())
        name += QStringLiteral(", ") + rest;
    return name.trimmed();
}

QString stripTrailingPunctuation(QString text)
{
    text = BookText::clean(text);
    // End marks are removed one at a time, so "Il barone rampante /" gives "Il barone rampante".
    while (!text.isEmpty() && QStringLiteral(" /:;,.=").contains(text.back()))
        text.chop(1);
    return text.trimmed();
}

} // namespace

QString UnimarcRecord::roleName(const QString &relatorCode, const QString &tag)
{
    static const QMap<QString, QString> roles = {
        {QStringLiteral("070"), QStringLiteral("autore")},       {QStringLiteral("340"), QStringLiteral("curatore")},
        {QStringLiteral("651"), QStringLiteral("curatore")},     {QStringLiteral("730"), QStringLiteral("traduttore")},
        {QStringLiteral("440"), QStringLiteral("illustratore")}, {QStringLiteral("080"), QStringLiteral("prefazione")},
        {QStringLiteral("075"), QStringLiteral("prefazione")},   {QStringLiteral("300"), QStringLiteral("regista")},
        {QStringLiteral("005"), QStringLiteral("attore")},       {QStringLiteral("590"), QStringLiteral("interprete")},
        {QStringLiteral("230"), QStringLiteral("compositore")},  {QStringLiteral("220"), QStringLiteral("curatore")},
    };
    // The code is trimmed before the lookup, and any code not listed, including an empty one,
    // gives "autore"; TAG plays no part.
    const auto it = roles.constFind(relatorCode.trimmed());
    if (it != roles.cend())
        return *it;
    Q_UNUSED(tag);
    return QStringLiteral("autore");
}

bool UnimarcRecord::read(const QByteArray &xml, FoundBook &book)
{
    QXmlStreamReader r(xml);
    QList<DataField> fields;
    bool inRecord = false, any = false;
    while (!r.atEnd()) {
        r.readNext();
        // A second record start ends the loop, so fields after the first record are never read.
        if (r.isStartElement() && r.name() == QLatin1String("record")) {
            if (any)
                break; // the first record only
            inRecord = any = true;
        } else if (inRecord && r.isStartElement() && r.name() == QLatin1String("datafield")) {
            DataField f;
            f.tag = r.attributes().value(QLatin1String("tag")).toString();
            // Reads to the end of the datafield. readElementText consumes each subfield whole. A
            // subfield without a code is skipped, and only the code's first character is kept.
            while (!(r.isEndElement() && r.name() == QLatin1String("datafield")) && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && r.name() == QLatin1String("subfield")) {
                    const QString code = r.attributes().value(QLatin1String("code")).toString();
                    const QString value = r.readElementText();
                    if (!code.isEmpty())
                        f.subfields.append({code.at(0), value});
                }
            }
            fields.append(f);
        } else if (r.isEndElement() && r.name() == QLatin1String("record")) {
            inRecord = false;
        }
    }
    // A parse error is accepted when some fields were read before it; a document with no record
    // gives false.
    if (!any || (r.hasError() && fields.isEmpty()))
        return false;
    for (const DataField &f : fields) {
        if (f.tag == QLatin1String("200") && book.title.isEmpty()) {
            book.title = stripTrailingPunctuation(f.first(QLatin1Char('a')));
            book.subtitle = stripTrailingPunctuation(f.first(QLatin1Char('e')));
        } else if (f.tag == QLatin1String("700") || f.tag == QLatin1String("701") || f.tag == QLatin1String("702")) {
            const QString name = nameOf(f);
            if (!name.isEmpty())
                book.authors.append(FoundAuthor{name, roleName(f.first(QLatin1Char('4')), f.tag)});
        } else if (f.tag == QLatin1String("210") && book.publisher.isEmpty()) {
            book.publisher = stripTrailingPunctuation(f.first(QLatin1Char('c')));
            // The year comes from the same 210 field as the publisher, so once a publisher is set,
            // a later 210 never fills the year.
            book.year = BookText::year(f.first(QLatin1Char('d')));
        } else if (f.tag == QLatin1String("215") && book.pages == 0) {
            book.pages = BookText::firstNumber(f.first(QLatin1Char('a')));
        } else if (f.tag == QLatin1String("101") && book.language.isEmpty()) {
            book.language = LanguageNames::threeLetterCode(f.first(QLatin1Char('a')));
        } else if (f.tag == QLatin1String("225") && book.series.isEmpty()) {
            book.series = stripTrailingPunctuation(f.first(QLatin1Char('a')));
            book.number = stripTrailingPunctuation(f.first(QLatin1Char('v')));
        }
    }
    return true;
}
