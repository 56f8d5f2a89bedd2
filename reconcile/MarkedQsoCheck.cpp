/*
 * Compares the logbook's V marks with the credits. Back records for each row one bit for a card
 * credit and one for a LoTW credit. Look turns a row's bits and its two status cells into the V's
 * left unbacked and a finding. Run, called after every Back, walks all rows in order: it keeps the
 * findings of rows whose station callsign some backed row shares, and only counts the rest. The
 * object holds a reference to the rows, which must outlive it.
 */
#include "reconcile/MarkedQsoCheck.h"

#include "reconcile/MismatchReport.h"

#include <QSet>
#include <QStringList>

#include <cmath>

namespace {

// Separate bits let one row be backed by a card credit and a LoTW credit at once.
constexpr std::uint8_t CardBacked = 1;
constexpr std::uint8_t LotwBacked = 2;

} // namespace

MarkedQsoCheck::MarkedQsoCheck(const std::vector<LogbookQso>& qsos)
    : qsos(qsos), backing(qsos.size(), 0)
{
}

bool MarkedQsoCheck::IsMarked(const std::optional<QString>& cell)
{
    // Only an exact "V" counts: "v" or " V" do not.
    return cell && *cell == QLatin1StringView("V");
}

QString MarkedQsoCheck::Text(Finding what)
{
    switch (what) {
    case Finding::CardMarkLotwCredit:
        return QStringLiteral("marked V as card, credited by LoTW");
    case Finding::LotwMarkCardCredit:
        return QStringLiteral("marked V as LoTW, credited by card");
    case Finding::NoCredit:
        // NoCredit leaves the switch and takes the text after it.
        break;
    }
    return QStringLiteral("marked V, no credit");
}

QString MarkedQsoCheck::MarkedColumns(const LogbookQso& qso)
{
    const bool card = IsMarked(qso.QslRcvd), lotw = IsMarked(qso.LotwQslRcvd);
    return card && lotw ? QStringLiteral("card and LoTW")
           : card       ? QStringLiteral("card")
           : lotw       ? QStringLiteral("LoTW")
                        : QString();
}

QString MarkedQsoCheck::Words(const LogbookQso& qso)
{
    QStringList words;
    words << (qso.Call ? qso.Call->trimmed() : QStringLiteral("(no call)"));
    // When the begin is missing or NaN, the date and time are left out of the words.
    if (qso.QsoBegin && !std::isnan(*qso.QsoBegin))
        words << MismatchReport::DateText(*qso.QsoBegin) + u' ' +
                     MismatchReport::TimeText(*qso.QsoBegin);
    for (const std::optional<QString>& part : {qso.Band, qso.Mode})
        if (part && !part->trimmed().isEmpty())
            words << part->trimmed();
    return words.join(u' ');
}

QString MarkedQsoCheck::StationKey(const LogbookQso& qso)
{
    // The key is trimmed and upper-cased, so "w1abc " and "W1ABC" match. A missing station
    // callsign gives an empty key, the same as an empty cell.
    return qso.StationCallsign ? qso.StationCallsign->trimmed().toUpper() : QString();
}

void MarkedQsoCheck::Back(std::size_t position, bool paper)
{
    // Only the first backing of a row adds it to backed, so each row appears there once.
    if (backing.at(position) == 0)
        backed.push_back(position);
    // at() above throws for a position outside the rows.
    backing[position] |= paper ? CardBacked : LotwBacked;
}

MarkedQsoCheck::Marked MarkedQsoCheck::Look(std::size_t position) const
{
    const LogbookQso& qso = qsos.at(position);
    const bool cardCredit = backing[position] & CardBacked;
    const bool lotwCredit = backing[position] & LotwBacked;
    Marked marked;
    marked.Position = position;
    marked.Card = IsMarked(qso.QslRcvd) && !cardCredit;
    marked.Lotw = IsMarked(qso.LotwQslRcvd) && !lotwCredit;
    // Example: a V only in QSL_Rcvd with a LoTW credit gives Card true and lotwCredit true, so
    // CardMarkLotwCredit. A V in both columns with only a card credit gives Lotw true, so
    // LotwMarkCardCredit.
    marked.What = marked.Card && lotwCredit   ? Finding::CardMarkLotwCredit
                  : marked.Lotw && cardCredit ? Finding::LotwMarkCardCredit
                                              : Finding::NoCredit;
    return marked;
}

void MarkedQsoCheck::Run()
{
    findings.clear();
    otherCalls = 0;
    QSet<QString> stations;
    // Only station callsigns of rows that some credit matched are checked.
    for (const std::size_t position : backed)
        stations.insert(StationKey(qsos[position]));
    // Most rows carry the same station callsign: its answer is kept.
    std::optional<QString> lastStation;
    bool lastChecked = false, first = true;
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        const LogbookQso& qso = qsos[i];
        if (!IsMarked(qso.QslRcvd) && !IsMarked(qso.LotwQslRcvd))
            continue;
        const Marked marked = Look(i);
        if (!marked.Card && !marked.Lotw)
            continue;
        // The raw station callsign is compared with the previous row's, and the key is looked up
        // only when it changes. Run clears its results first, so it may be called again.
        if (first || qso.StationCallsign != lastStation) {
            first = false;
            lastStation = qso.StationCallsign;
            lastChecked = stations.contains(StationKey(qso));
        }
        // Rows of an unchecked station are only counted, never reported.
        if (!lastChecked)
            ++otherCalls;
        else
            findings.push_back(marked);
    }
}
