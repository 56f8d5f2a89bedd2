#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Reads one key of the current user's registry as Wine keeps it for the programs it runs: the
// text file user.reg in the Wine prefix ($WINEPREFIX, default ~/.wine). The file is outside
// input: lines that do not parse are skipped.
class WineRegistryKey
{
public:
    // keyPath is relative to the user's hive, e.g. "Software\\Vendor\\Program"; a leading
    // backslash is allowed. Nothing when the file or the key is absent or unreadable.
    static std::optional<WineRegistryKey> Open(const QString& keyPath);

    // The value as text; the empty text when absent. A value of another type (a number, raw
    // bytes, a list) raises "Invalid data type for '<name>'". Text is taken literally.
    QString ReadString(const QString& name) const;

    static QString Prefix();
    // Maps "C:\dir\file" to the file inside the prefix through its dosdevices drive links;
    // a path whose drive has no link comes back as it stands.
    static QString MapDosPath(const QString& windowsPath);

private:
    struct Value
    {
        bool isText = false;
        QString text;
    };
    QHash<QString, Value> values; // keyed by lower-case name
};
