#pragma once

#include <QString>

// Whether the credit file is the one the last download wrote while it could not read every page
// (a credit list or detail page that failed, or an abort before the last page): such a file
// lacks credits that LoTW still grants. Kept as a small file beside the lines of the previous
// credit file in the cache folder (see PreviousCreditFile), holding the digest of the credit
// file as that download wrote it; a file changed or written since by anything else is not taken
// for it.
class IncompleteDownload
{
public:
    // Where the fact is kept for the previous credit file at previousPath.
    static QString PathBeside(const QString& previousPath);

    // A download just wrote creditFile: complete or not. Failures to keep the fact are ignored
    // (a complete download's fact is removed), so a missing fact never stops a check that
    // should run.
    static void Record(const QString& previousPath, const QString& creditFile, bool complete);
    // Whether creditFile, byte for byte, is what an incomplete download wrote.
    static bool Wrote(const QString& previousPath, const QString& creditFile);
};
