#include "core/IniFile.h"

#include "core/Seams.h"
#include "core/TextCodec.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace {

// Files written by older copies of the program are in the Windows code page.
QString decode(const char *bytes) { return bytes ? decodeUtf8Or1252(QByteArrayView(bytes)) : QString(); }

std::string encode(const QString &text) { return text.toStdString(); }

// A line break inside a value would turn the rest of it into a key of its own.
std::string encodeValue(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return encode(text);
}

// Lines of BYTES that the parser does not keep (no section, no key=value, a
// key given twice): they would be missing from the next save.
int unkeptLines(const QByteArray &bytes, const CSimpleIniA &ini)
{
    int keyLines = 0;
    int unreadable = 0;
    for (QByteArray line : bytes.split('\n')) {
        line = line.trimmed();
        if (line.startsWith("\xEF\xBB\xBF"))
            line = line.mid(3).trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            unreadable += line.contains(']') ? 0 : 1;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || line.left(eq).trimmed().isEmpty())
            ++unreadable;
        else
            ++keyLines;
    }
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    int kept = 0;
    for (const auto &s : sections)
        kept += ini.GetSectionSize(s.pItem);
    return unreadable + std::max(0, keyLines - kept);
}

// A section line without its "]" would make the parser take the lines after
// it into the section's name: it is read as if the "]" were there.
QByteArray closeSections(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    bool changed = false;
    for (QByteArray &line : lines) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('[') && !t.contains(']')) {
            line = t + ']';
            changed = true;
        }
    }
    return changed ? lines.join('\n') : bytes;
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
    // The file as read, kept while the parser could not keep all of it, so
    // that the first save can leave a copy of it first.
    QByteArray unkeptOriginal;
    bool toldCopyFailed = false;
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
    d->unkeptOriginal.clear();
    if (!d->path.isEmpty()) {
        QFile f(d->path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray original = f.readAll();
            // A NUL byte would end the parser's text there: everything after it would be lost.
            QByteArray bytes = original;
            bytes.replace('\0', QByteArray());
            // The parser ends a line at a CR as at a LF; a lone CR is no different here.
            bytes.replace('\r', '\n');
            bytes = closeSections(bytes);
            d->ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size()));
            if (original.contains('\0') || unkeptLines(bytes, d->ini) > 0)
                d->unkeptOriginal = original;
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
    if (!d->unkeptOriginal.isEmpty() && !keepOriginal())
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

bool IniFile::keepOriginal()
{
    // Writing back would drop lines that could not be read: a copy of the file
    // as it was goes beside it first, and the user is told where.
    QString copy = d->path + QStringLiteral(".bak");
    for (int n = 1; QFileInfo::exists(copy); ++n)
        copy = d->path + QStringLiteral(".bak%1").arg(n);
    QSaveFile f(copy);
    if (!f.open(QIODevice::WriteOnly) || f.write(d->unkeptOriginal) != d->unkeptOriginal.size() || !f.commit()) {
        if (std::exchange(d->toldCopyFailed, true))
            return false;
        userDialogs().message(QStringLiteral("Attenzione:"),
                              QStringLiteral("Il file delle impostazioni \"%1\" contiene righe illeggibili e non "
                                             "riesco a salvarne una copia: non lo riscrivo.")
                                  .arg(QDir::toNativeSeparators(d->path)),
                              UserDialogs::Icon::Warning);
        return false;
    }
    d->unkeptOriginal.clear();
    userDialogs().message(QStringLiteral("Attenzione:"),
                          QStringLiteral("Il file delle impostazioni \"%1\" conteneva righe illeggibili, che non "
                                         "vengono riscritte. Il file com'era è stato copiato in \"%2\".")
                              .arg(QDir::toNativeSeparators(d->path), QDir::toNativeSeparators(copy)),
                          UserDialogs::Icon::Warning);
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
