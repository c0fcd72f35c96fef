#include "core/IniFile.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// Bytes 0x80-0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Files written by older copies of the program are in the Windows code page.
QString decode(const char *bytes)
{
    if (!bytes)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes));
    if (!utf8.hasError())
        return text;
    text.clear();
    for (const char *p = bytes; *p; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

std::string encode(const QString &text) { return text.toStdString(); }

// A line break inside a value would turn the rest of it into a key of its own.
std::string encodeValue(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return encode(text);
}

QStringList ordered(CSimpleIniA::TNamesDepend names)
{
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto &e : names)
        out << decode(e.pItem);
    return out;
}
} // namespace

struct IniFile::Data
{
    QString path;
    CSimpleIniA ini;
    bool ownerOnly = false;
    int batchDepth = 0;
    bool unsaved = false;
    // What the file looked like when last read or written.
    bool seenExists = false;
    QDateTime seenModified;
    qint64 seenSize = -1;

    void remember()
    {
        const QFileInfo fi(path);
        seenExists = fi.exists();
        seenModified = seenExists ? fi.lastModified() : QDateTime();
        seenSize = seenExists ? fi.size() : -1;
    }
};

IniFile::IniFile() : d(std::make_unique<Data>()) { d->ini.SetSpaces(false); }

IniFile::IniFile(const QString &path) : IniFile() { setPath(path); }

IniFile::~IniFile() = default;

void IniFile::setPath(const QString &path)
{
    d->path = path;
    reload();
}

QString IniFile::path() const { return d->path; }

bool IniFile::fileExists() const { return !d->path.isEmpty() && QFileInfo::exists(d->path); }

void IniFile::reload()
{
    d->ini.Reset();
    d->ini.SetSpaces(false);
    d->unsaved = false;
    if (!d->path.isEmpty()) {
        QFile f(d->path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            d->ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size()));
        }
    }
    d->remember();
}

bool IniFile::changed()
{
    const QFileInfo fi(d->path);
    if (fi.exists() != d->seenExists)
        return true;
    return fi.exists() && (fi.lastModified() != d->seenModified || fi.size() != d->seenSize);
}

void IniFile::refresh() const
{
    // Pending writes of a batch win over the disk.
    auto *self = const_cast<IniFile *>(this);
    if (d->path.isEmpty() || d->batchDepth > 0 || d->unsaved)
        return;
    if (self->changed())
        self->reload();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    refresh();
    const char *v = d->ini.GetValue(encode(section).c_str(), encode(key).c_str(), nullptr);
    return v ? decode(v) : def;
}

int IniFile::readInt(const QString &section, const QString &key, int def) const
{
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInt(section, key, def ? 1 : 0) != 0;
}

QDate IniFile::readDate(const QString &section, const QString &key, const QDate &def) const
{
    const QString text = readString(section, key).trimmed();
    for (const char *format : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
        const QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return def;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    refresh();
    d->ini.SetValue(encode(section).c_str(), encode(key).c_str(), encodeValue(value).c_str());
    return save();
}

bool IniFile::writeInt(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeDate(const QString &section, const QString &key, const QDate &value)
{
    return writeString(section, key, dateText(value));
}

QString IniFile::dateText(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

bool IniFile::hasSection(const QString &section) const
{
    refresh();
    return d->ini.GetSection(encode(section).c_str()) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    refresh();
    return d->ini.GetValue(encode(section).c_str(), encode(key).c_str(), nullptr) != nullptr;
}

QStringList IniFile::sections() const
{
    refresh();
    CSimpleIniA::TNamesDepend names;
    d->ini.GetAllSections(names);
    return ordered(names);
}

QStringList IniFile::keys(const QString &section) const
{
    refresh();
    CSimpleIniA::TNamesDepend names;
    d->ini.GetAllKeys(encode(section).c_str(), names);
    return ordered(names);
}

bool IniFile::eraseSection(const QString &section)
{
    refresh();
    if (!d->ini.Delete(encode(section).c_str(), nullptr))
        return true;
    return save();
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    refresh();
    if (!d->ini.Delete(encode(section).c_str(), encode(key).c_str()))
        return true;
    return save();
}

void IniFile::setOwnerOnly(bool on) { d->ownerOnly = on; }

bool IniFile::ownerOnly() const { return d->ownerOnly; }

bool IniFile::save()
{
    if (d->batchDepth > 0) {
        d->unsaved = true;
        return true;
    }
    // Until the disk has it, memory holds the only copy: keep it over the file's.
    d->unsaved = true;
    if (d->path.isEmpty())
        return false;
    std::string text;
    if (d->ini.Save(text, false) < 0)
        return false;
    // Written aside and renamed, so a full disk cannot leave half a file.
    QSaveFile f(d->path);
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (d->ownerOnly)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(text.data(), static_cast<qint64>(text.size()));
    if (!f.commit())
        return false;
    d->unsaved = false;
    d->remember();
    return true;
}

IniFile::Batch::Batch(IniFile &ini) : m_ini(ini) { ++m_ini.d->batchDepth; }

IniFile::Batch::~Batch() { commit(); }

bool IniFile::Batch::commit()
{
    if (m_done)
        return true;
    m_done = true;
    if (--m_ini.d->batchDepth > 0 || !m_ini.d->unsaved)
        return true;
    return m_ini.save();
}
