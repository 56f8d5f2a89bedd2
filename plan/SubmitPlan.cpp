/*
 * PlanSubmissions loads the credit lines, opens the logbook read-only and keeps its per-pass state
 * in a Run. ReadCredits walks the credits with CreditPass, marking the matched QSOs in credited
 * and storing the slot key of each slot a credit fills in filled. Suggest groups the confirmed,
 * uncredited QSOs that have an entity by every unfilled slot they would fill. For each slot in key
 * order it picks the best candidate and the next ones. LogPlan then writes the plan and a summary
 * to the report, and Csv's text replaces the plan file next to the credit file once the logbook is
 * released.
 */
#include "plan/SubmitPlan.h"

#include "plan/CreditPass.h"
#include "plan/PlanQsoFacts.h"
#include "plan/SlotCache.h"

#include "adif/AdifFile.h"
#include "adif/CodePage.h"
#include "adif/DxccEntities.h"
#include "adif/SafeFile.h"
#include "adif/TQsl.h"
#include "jobreport/CountedText.h"
#include "jobreport/IJobReport.h"
#include "logbook/JetLogbookEngine.h"
#include "reconcile/CsvText.h"
#include "reconcile/MismatchReport.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

using PlanQsoFacts::HasStatus;
using PlanQsoFacts::IsSatellite;

QString Text(const std::optional<QString>& value)
{
    // A NULL column reads as an empty string.
    return value.value_or(QString());
}

PlanQso PlanQsoOf(const LogbookQso& qso)
{
    PlanQso planned;
    planned.Number = qso.Number.value_or(0);
    planned.Call = Text(qso.Call);
    // Begin stays empty when the QSO has no begin or it is NaN.
    if (qso.QsoBegin && !std::isnan(*qso.QsoBegin))
        planned.Begin = MismatchReport::DateText(*qso.QsoBegin) + u' ' +
                        MismatchReport::TimeText(*qso.QsoBegin);
    planned.Band = Text(qso.Band);
    planned.Mode = Text(qso.Mode);
    // Only a LoTW "Y" counts as LoTW; any other confirmation shows as a card.
    planned.Lotw = HasStatus(qso.LotwQslRcvd, u'Y');
    planned.EntityName = Text(qso.Country).trimmed();
    // Without a Country, the entity's name in ADIF's list.
    if (planned.EntityName.isEmpty())
        if (const std::optional<qint64> entity = PlanQsoFacts::Entity(qso))
            planned.EntityName = DxccEntities::Adif().NameOf(*entity);
    return planned;
}

// A log line in the program's code page; ASCII, the common case, is the same in all of them.
QByteArray LogText(const QString& text)
{
    // One non-ASCII character sends the whole text through ToAnsi; otherwise toLatin1 gives the
    // same bytes as ASCII.
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return ToAnsi(text);
    return text.toLatin1();
}

void AppendQso(QString& text, const PlanQso& qso)
{
    text += QStringLiteral("QSO ");
    text += QString::number(qso.Number);
    // Every part gets its leading space even when empty, so a QSO without a begin shows two spaces
    // there.
    for (const QString* part : {&qso.Call, &qso.Begin, &qso.Band, &qso.Mode}) {
        text += u' ';
        text += *part;
    }
    text += QStringLiteral(", ");
    text += qso.ConfirmedBy();
}

// "    230 Fed. Rep. of Germany, 40M: QSO 15 DL1ABC 2021-07-04 06:07:00 40m CW, LoTW (2 more:
// QSO 12, QSO 11)"
QString PlanLine(const PlanSuggestion& suggestion)
{
    // Room only presets the capacity; longer lines still grow.
    constexpr qsizetype Room = 120;
    QString text;
    text.reserve(Room);
    text += QStringLiteral("    ");
    text += QString::number(suggestion.Slot.Entity);
    if (!suggestion.EntityName.isEmpty()) {
        text += u' ';
        text += suggestion.EntityName;
    }
    // Band and mode group appear only when set, so an entity-only slot reads "230 Name: QSO ...".
    for (const QString* part : {&suggestion.Slot.Band, &suggestion.Slot.ModeGroup})
        if (!part->isEmpty()) {
            text += QStringLiteral(", ");
            text += *part;
        }
    text += QStringLiteral(": ");
    AppendQso(text, suggestion.Chosen);
    // OtherQsos counts all the others while Alternatives lists at most AlternativesShown, for
    // example "(5 more: QSO 12, QSO 11, QSO 9)".
    if (suggestion.OtherQsos > 0) {
        text += QStringLiteral(" (");
        text += QString::number(suggestion.OtherQsos);
        text += QStringLiteral(" more: ");
        for (std::size_t i = 0; i < suggestion.Alternatives.size(); ++i) {
            if (i > 0)
                text += QStringLiteral(", ");
            text += QStringLiteral("QSO ");
            text += QString::number(suggestion.Alternatives[i]);
        }
        text += u')';
    }
    return text;
}

QString AlternativeNumbers(const PlanSuggestion& suggestion)
{
    QStringList numbers;
    for (const qint64 number : suggestion.Alternatives)
        numbers << QString::number(number);
    // Space-separated so that all the alternatives fit in one CSV cell.
    return numbers.join(u' ');
}

} // namespace

// What one plan keeps while it reads: the logbook's rows, which a credit matches, and the slots
// the credits fill.
struct SubmitPlan::Run
{
    // Owns the open logbook; resetting it releases the logbook before the file is written.
    std::unique_ptr<ILogbook> logbook;
    // Indexed like Qsos(): true where some credit matched that QSO.
    std::vector<bool> credited;
    // KeyWith keys of the slots some credit already fills.
    std::unordered_set<quint64> filled;
    SlotCache slotCache;
};

SubmitPlan::SubmitPlan(IJobReport& report, std::unique_ptr<ILogbookEngine> engine)
    : report(report), engine(engine ? std::move(engine) : std::make_unique<JetLogbookEngine>())
{
}

SubmitPlan::~SubmitPlan() = default;

QString SubmitPlan::PathFor(const QString& creditFile)
{
    const QFileInfo info(creditFile);
    // "C:/x/credits.adi" becomes "C:/x/credits-to-submit.csv"; completeBaseName drops only the
    // last suffix.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-to-submit.csv"));
}

void SubmitPlan::ReadCredits(Run& run, const QByteArrayList& lines, const QString& creditFile)
{
    const std::vector<LogbookQso>& qsos = run.logbook->Qsos();
    const auto visit = [&](qsizetype, const TQsl& qsl, std::optional<std::size_t> matched) {
        // Marked before the entity check, so a credit with no readable entity still keeps its QSO
        // out of the plan.
        if (matched)
            run.credited[*matched] = true;
        const std::optional<qint64> entity = CreditEntity(qsl);
        if (!entity)
            return;
        // The credit file carries no propagation: the matched QSO tells a satellite QSO.
        const bool satellite = matched && IsSatellite(qsos[*matched]);
        // Every slot the credit's band, mode and flag would fill is marked, keyed with the
        // credit's entity.
        for (const auto& [slot, order] :
             run.slotCache.Find(FromAnsi(qsl.Band), FromAnsi(qsl.Mode), satellite))
            run.filled.insert(SlotCache::KeyWith(order, *entity));
    };
    // A stop during the walk sets aborted, which PlanSubmissions checks next.
    aborted = !CreditPass::Walk(report, *run.logbook, lines, creditFile, useLinks, visit);
}

void SubmitPlan::Suggest(Run& run)
{
    const std::vector<LogbookQso>& qsos = run.logbook->Qsos();
    std::unordered_map<quint64, std::pair<AwardSlot, std::vector<std::size_t>>> open;
    int withoutEntity = 0;
    for (std::size_t at = 0; at < qsos.size(); ++at) {
        const LogbookQso& qso = qsos[at];
        // A QSO already credited, or without a "Y" (or with a "V"), is never suggested.
        if (run.credited[at] || !PlanQsoFacts::IsConfirmed(qso))
            continue;
        const std::optional<qint64> entity = PlanQsoFacts::Entity(qso);
        if (!entity) {
            ++withoutEntity;
            continue;
        }
        // One QSO becomes a candidate for each open slot it would fill, such as the entity, its
        // band and its mode group.
        for (const auto& [slot, order] :
             run.slotCache.Find(Text(qso.Band), Text(qso.Mode), IsSatellite(qso))) {
            const quint64 key = SlotCache::KeyWith(order, *entity);
            if (run.filled.count(key))
                continue;
            auto& entry = open[key];
            // The first candidate stores the slot with the real entity in place of 0.
            if (entry.second.empty())
                entry.first = SlotCache::With(slot, *entity);
            entry.second.push_back(at);
        }
    }
    if (withoutEntity > 0)
        report.Log("wrn: " +
                   Counted(withoutEntity,
                           "confirmed QSO has no DXCC entity (DXCCID) and was not planned.",
                           "confirmed QSOs have no DXCC entity (DXCCID) and were not "
                           "planned."));

    // A LoTW confirmation first (no card to send), then the earliest QSO; a QSO without a time
    // last.
    const auto better = [&](std::size_t a, std::size_t b) {
        const LogbookQso& x = qsos[a];
        const LogbookQso& y = qsos[b];
        // Ranks LoTW over card, a timed QSO over an untimed one, earlier over later, then the
        // lower logbook position.
        const bool lotwX = HasStatus(x.LotwQslRcvd, u'Y'), lotwY = HasStatus(y.LotwQslRcvd, u'Y');
        if (lotwX != lotwY)
            return lotwX;
        const bool timedX = x.QsoBegin && !std::isnan(*x.QsoBegin);
        const bool timedY = y.QsoBegin && !std::isnan(*y.QsoBegin);
        if (timedX != timedY)
            return timedX;
        if (timedX && *x.QsoBegin != *y.QsoBegin)
            return *x.QsoBegin < *y.QsoBegin;
        // The position tie-break makes the ordering strict and total, so equal QSOs always come
        // out in the same order.
        return a < b;
    };
    // The slots in the order of the plan: award, entity, band, mode group.
    std::vector<std::pair<quint64, std::pair<AwardSlot, std::vector<std::size_t>>*>> ordered;
    ordered.reserve(open.size());
    // The pointers stay valid because open is not changed after this.
    for (auto& [key, entry] : open)
        ordered.emplace_back(key, &entry); // the key is the slot's Order()
    // Keys are unique, so the order is fully set by the slots' Order() values.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // A QSO chosen for several slots (entity, band, mode) is made into a PlanQso once.
    std::unordered_map<std::size_t, PlanQso> plannedQsos;
    suggestions.clear();
    suggestions.reserve(ordered.size());
    for (const auto& [order, entry] : ordered) {
        std::vector<std::size_t>& candidates = entry->second;
        // The best QSO plus up to AlternativesShown more are sorted; the rest of the candidates
        // stay unordered.
        const std::size_t shown =
            std::min(candidates.size(), PlanSuggestion::AlternativesShown + 1);
        std::partial_sort(candidates.begin(), candidates.begin() + qsizetype(shown),
                          candidates.end(), better);
        PlanSuggestion& suggestion = suggestions.emplace_back();
        suggestion.Slot = entry->first;
        // try_emplace builds the PlanQso only the first time a QSO is chosen, so made tells
        // whether to fill it.
        auto [planned, made] = plannedQsos.try_emplace(candidates.front());
        if (made)
            planned->second = PlanQsoOf(qsos[candidates.front()]);
        suggestion.EntityName = planned->second.EntityName;
        suggestion.Chosen = planned->second;
        for (std::size_t i = 1; i < shown; ++i)
            suggestion.Alternatives.push_back(qsos[candidates[i]].Number.value_or(0));
        // For six candidates: one chosen, three listed, OtherQsos 5.
        suggestion.OtherQsos = int(candidates.size()) - 1;
    }
    // Distinct chosen QSOs, fewer than the suggestions when one QSO fills several slots.
    chosenQsos = int(plannedQsos.size());
}

void SubmitPlan::LogPlan()
{
    int entities = 0, bands = 0, modes = 0, challenge = 0;
    // -1 matches no award, so the first suggestion prints its award's heading; sorting by award
    // prints each heading once.
    int award = -1;
    for (const PlanSuggestion& suggestion : suggestions) {
        if (suggestion.Slot.AwardIndex != award) {
            award = suggestion.Slot.AwardIndex;
            report.Log("  " + ToAnsi(suggestion.Slot.Award()));
        }
        report.Log(LogText(PlanLine(suggestion)));
        switch (suggestion.Slot.SlotKind) {
        case AwardSlot::MixedSlot:
            ++entities;
            break;
        case AwardSlot::BandSlot:
            ++bands;
            break;
        case AwardSlot::ModeSlot:
            ++modes;
            break;
        case AwardSlot::ChallengeSlot:
            ++challenge;
            break;
        // Satellite slots are logged but not counted in the summary.
        case AwardSlot::SatelliteSlot:
            break;
        }
    }
    if (suggestions.empty())
        summary = "Nothing to submit: every confirmed QSO is credited or fills no new slot.";
    else
        summary = Counted(chosenQsos, "QSO", "QSOs") + " confirmed but not credited would add " +
                  Counted(qsizetype(suggestions.size()), "credit", "credits") + ": " +
                  Counted(entities, "new entity", "new entities") + ", " +
                  Counted(bands, "band slot", "band slots") + ", " +
                  Counted(modes, "mode slot", "mode slots") + ", " +
                  Counted(challenge, "Challenge slot", "Challenge slots") + ".";
    // The leading "\r" sets the summary apart as the log's last line.
    report.Log("\r" + summary);
}

QByteArray SubmitPlan::Csv() const
{
    // The header names the twelve columns in the order each row below fills them.
    QString text = CsvRow(
        {QStringLiteral("award"), QStringLiteral("entity"), QStringLiteral("entity name"),
         QStringLiteral("slot band"), QStringLiteral("mode group"), QStringLiteral("QSO"),
         QStringLiteral("call"), QStringLiteral("begin"), QStringLiteral("band"),
         QStringLiteral("mode"), QStringLiteral("confirmed by"), QStringLiteral("alternatives")});
    for (const PlanSuggestion& s : suggestions)
        text += CsvRow({s.Slot.Award(), QString::number(s.Slot.Entity), s.EntityName, s.Slot.Band,
                        s.Slot.ModeGroup, QString::number(s.Chosen.Number), s.Chosen.Call,
                        s.Chosen.Begin, s.Chosen.Band, s.Chosen.Mode, s.Chosen.ConfirmedBy(),
                        AlternativeNumbers(s)});
    return text.toUtf8();
}

void SubmitPlan::PlanSubmissions(const QString& creditFile, const QString& logbookPath)
{
    // Clears what a previous plan left, so the getters never mix two runs.
    aborted = false;
    suggestions.clear();
    chosenQsos = 0;
    summary.clear();
    report.Begin();
    report.Log("Looking for confirmed QSOs of the DXKeeper database that would add credits...\r\r");
    QByteArrayList lines; // read first: a credit file that cannot be read leaves the logbook
    LoadAdifLines(lines, creditFile);

    Run run;
    run.logbook = PlanQsoFacts::OpenReadOnly(*engine, logbookPath, waitMs, report);
    // A null logbook means the report asked to stop while waiting, so no plan and no file are
    // made.
    if (!run.logbook) {
        aborted = true;
        return;
    }
    // One flag for each QSO, all false before the credits are read.
    run.credited.assign(run.logbook->Qsos().size(), false);
    ReadCredits(run, lines, creditFile);
    // After a stop during the credits, nothing is suggested and no file is written.
    if (aborted)
        return;
    // Unreadable rows were never in Qsos(), so they are neither matched nor planned.
    if (const std::size_t unread = run.logbook->UnreadableRows().size(); unread > 0)
        report.Log("wrn: " + Counted(qsizetype(unread),
                                     "QSO of the logbook could not be read and was not compared.",
                                     "QSOs of the logbook could not be read and were not "
                                     "compared."));
    Suggest(run);
    run.logbook.reset(); // the lock goes before the file is written
    LogPlan();
    csvPath = PathFor(creditFile);
    // The plan file is replaced whole on each run, even when there is nothing to submit.
    ReplaceFileContents(csvPath, Csv());
    report.Log("The plan: " + ToAnsi(QDir::toNativeSeparators(csvPath)));
}
