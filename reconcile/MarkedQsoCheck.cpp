#include "reconcile/MarkedQsoCheck.h"

#include <QSet>

namespace {

constexpr std::uint8_t CardBacked = 1;
constexpr std::uint8_t LotwBacked = 2;

} // namespace

MarkedQsoCheck::MarkedQsoCheck(const std::vector<LogbookQso>& qsos)
    : qsos(qsos), backing(qsos.size(), 0)
{
}

bool MarkedQsoCheck::IsMarked(const std::optional<QString>& cell)
{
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

QString MarkedQsoCheck::StationKey(const LogbookQso& qso)
{
    return qso.StationCallsign ? qso.StationCallsign->trimmed().toUpper() : QString();
}

void MarkedQsoCheck::Back(std::size_t position, bool paper)
{
    if (backing.at(position) == 0)
        backed.push_back(position);
    backing[position] |= paper ? CardBacked : LotwBacked;
}

bool MarkedQsoCheck::Backed(std::size_t position) const
{
    return position < backing.size() && backing[position] != 0;
}

void MarkedQsoCheck::Run()
{
    findings.clear();
    otherCalls = 0;
    QSet<QString> stations;
    for (const std::size_t position : backed)
        stations.insert(StationKey(qsos[position]));
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        const LogbookQso& qso = qsos[i];
        const bool cardMark = IsMarked(qso.QslRcvd), lotwMark = IsMarked(qso.LotwQslRcvd);
        if (!cardMark && !lotwMark)
            continue;
        const bool cardCredit = backing[i] & CardBacked, lotwCredit = backing[i] & LotwBacked;
        Marked marked;
        marked.Position = i;
        marked.Card = cardMark && !cardCredit;
        marked.Lotw = lotwMark && !lotwCredit;
        if (!marked.Card && !marked.Lotw)
            continue;
        if (!stations.contains(StationKey(qso))) {
            ++otherCalls;
            continue;
        }
        marked.What = marked.Card && lotwCredit   ? Finding::CardMarkLotwCredit
                      : marked.Lotw && cardCredit ? Finding::LotwMarkCardCredit
                                                  : Finding::NoCredit;
        findings.push_back(marked);
    }
}
