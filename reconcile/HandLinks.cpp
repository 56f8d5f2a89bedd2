/*
 * Gives one reconciliation its hand links. The constructor reads the links file beside the credit
 * file, turning a read error into a warning and an empty set. LinkedQso maps a link's QSO number
 * to a row of the logbook, checking the call. SaveDropped removes the dropped record lines from a
 * fresh read of the file.
 */
#include "reconcile/HandLinks.h"

#include "adif/CodePage.h"
#include "reconcile/HomeCall.h"

#include <exception>

namespace {

LinksFile ReadOrNone(const QString& path, QByteArray& warning)
{
    try {
        return LinksFile::Read(path);
    } catch (const std::exception& e) {
        // The error text is converted for the log line, which is ANSI.
        warning = "wrn: No credit is linked by hand: " + ToAnsi(QString::fromUtf8(e.what()));
        // An empty set with the same path, so the run goes on without links.
        return LinksFile(path);
    }
}

} // namespace

HandLinks::HandLinks(const QString& creditFile)
    : path(LinksFile::PathFor(creditFile)), file(ReadOrNone(path, warning))
{
}

std::optional<std::size_t> HandLinks::LinkedQso(const HandLink& link, const QByteArray& call,
                                                const std::vector<LogbookQso>& qsos)
{
    // The index is built on the first call from that call's qsos and reused afterwards, so every
    // call must pass the same list. Rows without a number are left out, and on a duplicate number
    // the later row wins.
    if (byNumber.isEmpty())
        for (std::size_t i = 0; i < qsos.size(); ++i)
            if (qsos[i].Number)
                byNumber.insert(*qsos[i].Number, i);
    const auto it = byNumber.constFind(link.QsoNumber);
    // A link whose QSO has gone, or whose QSO now has another home call, gives none.
    if (it == byNumber.cend() || !qsos[*it].Call || !SameHomeCall(*qsos[*it].Call, FromAnsi(call)))
        return std::nullopt;
    return *it;
}

void HandLinks::SaveDropped() const
{
    if (dropped.isEmpty())
        return;
    // The file is read again so that links made since the constructor are kept; unlike the
    // constructor, a read error here is raised.
    LinksFile now = LinksFile::Read(path);
    bool changed = false;
    for (const QByteArray& line : dropped)
        changed = now.Remove(line) || changed;
    if (changed)
        now.Save();
}

std::optional<std::size_t> QsoPosition(const std::vector<LogbookQso>& qsos, qint64 number)
{
    for (std::size_t i = 0; i < qsos.size(); ++i)
        if (qsos[i].Number == number)
            return i;
    return std::nullopt;
}
