/*
 * Maps a mode name to the group it belongs to, using one table built on first use. MakeGroups
 * fills a hash from each group's list of mode names. ModeGroup trims and upper-cases its input
 * before the lookup, and returns that upper-case text when the table lacks it. For example, " usb
 * " gives "phone", "olivia" gives "data" and "xyz" gives "XYZ".
 */
#include "reconcile/ModeGroup.h"

#include <QHash>

namespace {

QHash<QString, QString> MakeGroups()
{
    QHash<QString, QString> groups;
    // Each listed mode becomes a key holding its group's name; the keys must be upper case, since
    // ModeGroup only looks up upper-cased text.
    const auto add = [&](const char* group, std::initializer_list<const char*> modes) {
        for (const char* mode : modes)
            groups.insert(QString::fromLatin1(mode), QString::fromLatin1(group));
    };
    add("phone", {"PHONE", "SSB", "USB", "LSB", "AM", "FM", "DV", "DIGITALVOICE", "DSTAR", "C4FM",
                  "DMR", "FREEDV", "M17", "VARA HF", "FSQCALL"});
    add("CW", {"CW", "PCW"});
    add("image", {"IMAGE", "SSTV", "ATV", "FAX"});
    add("data",
        {"DATA",    "RTTY",     "ASCI",   "FT8",     "FT4",      "FST4",    "FST4W",   "MFSK",
         "JS8",     "JT4",      "JT9",    "JT65",    "JT6M",     "JT44",    "JTMS",    "ISCAT",
         "MSK144",  "Q65",      "FSK441", "PSK",     "PSK31",    "PSK63",   "PSK125",  "BPSK",
         "QPSK",    "QPSK31",   "PSK2K",  "OLIVIA",  "CONTESTI", "DOMINO",  "HELL",    "FMHELL",
         "FSKHELL", "HFSK",     "PKT",    "PAC",     "PAC2",     "PAC3",    "PAC4",    "PACTOR",
         "CLOVER",  "MT63",     "THOR",   "THRB",    "THROB",    "MTONE",   "ROS",     "OPERA",
         "V4",      "VOI",      "WINMOR", "WSPR",    "CHIP",     "CHIP64",  "CHIP128", "ARDOP",
         "VARA",    "Q15",      "FSK31",  "FSK315",  "8PSK125",  "8PSK250", "8PSK500", "8PSK1000",
         "QRA64",   "FREEDATA", "DIGI",   "DYNAMIC", "AMTORFEC", "GTOR",    "MSK"});
    return groups;
}

} // namespace

QString ModeGroup(const QString& mode)
{
    // The table is built once, on the first call, and shared by all later calls.
    static const QHash<QString, QString> groups = MakeGroups();
    const QString upper = mode.trimmed().toUpper();
    // An unknown mode is its own group, so two unknown modes agree only when their upper-case
    // texts are equal.
    return groups.value(upper, upper);
}
