#pragma once
// An INI file with Windows semantics: case-insensitive sections and keys,
// key=value lines, order and unknown sections kept. Every write reaches the
// disk at once (or when the outermost Batch ends); a change made on disk by
// someone else is picked up by the next read. Lines that cannot be read (a
// NUL byte, text that is no key=value) are never dropped without a word: the
// first save keeps a copy of the file as it was and says where.
#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class IniFile
{
public:
    IniFile();
    explicit IniFile(const QString &path);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    // Points the object at PATH and reads it (a missing file reads as empty).
    void setPath(const QString &path);
    QString path() const;
    bool fileExists() const;
    // Reads the file again, dropping what is in memory.
    void reload();

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    // Decimal (or $/0x hexadecimal); anything else gives DEF.
    int readInt(const QString &section, const QString &key, int def) const;
    // An integer, not 0 meaning true; anything else gives DEF.
    bool readBool(const QString &section, const QString &key, bool def) const;
    // dd/MM/yyyy (also yyyy-MM-dd); anything else gives DEF.
    QDate readDate(const QString &section, const QString &key, const QDate &def) const;

    // Each returns false when the file could not be written; the value stays in memory.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInt(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool writeDate(const QString &section, const QString &key, const QDate &value);

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    // Keys of SECTION in file order.
    QStringList keys(const QString &section) const;
    bool eraseSection(const QString &section);
    bool deleteKey(const QString &section, const QString &key);

    // Keeps the file readable by its owner only (it holds secrets).
    void setOwnerOnly(bool on);
    bool ownerOnly() const;

    static QString dateText(const QDate &date);

    // Writes made while a Batch lives reach the disk once, when it ends.
    class Batch
    {
    public:
        explicit Batch(IniFile &ini);
        ~Batch();
        // Writes now; false when the file could not be written.
        bool commit();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        IniFile &m_ini;
        bool m_done = false;
    };

private:
    bool save();
    bool keepOriginal();
    bool changed();
    void refresh() const;

    struct Data;
    std::unique_ptr<Data> d;
};
