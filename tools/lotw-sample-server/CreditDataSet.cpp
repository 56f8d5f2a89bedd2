/*
 * Holds sample LoTW credits by account. Parse reads text made of "[CALL]" or "[CALL N]" sections,
 * each followed by QSO lines of "|"-separated fields. Generate makes synthetic QSOs. Both store
 * through Add into accounts, a map from an upper-case call to a DXCC account number to a list of
 * credits. The lookups upper-case the call they are given, but Add does not, so callers must pass
 * an upper-case call; Parse and Generate both do. A credit's award list is either given on its
 * line or derived from band and mode, and is checked against AwardIds.
 */
#include "CreditDataSet.h"

#include "lotw/AwardIds.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace {

bool IsAwardId(const QByteArray& id)
{
    return std::any_of(AwardIds.begin(), AwardIds.end(),
                       [&](const char* known) { return id == known; });
}

// DXCC-M for every QSO; the mode award by the group in parentheses; the band award; the
// Challenge for the bands from 160 m to 6 m.
QByteArrayList DerivedAwards(const QByteArray& band, const QByteArray& mode)
{
    QByteArrayList awards{"DXCC-M"};
    const qsizetype open = mode.indexOf('(');
    // The group is the text inside the first parentheses: "FT8 (DATA)" gives DATA and so
    // DXCC-RTTY. A mode with no parentheses gets no mode award.
    const QByteArray group = open < 0 ? QByteArray() : mode.mid(open + 1).split(')').first();
    if (group == "CW")
        awards << "DXCC-CW";
    else if (group == "PHONE")
        awards << "DXCC-PH";
    else if (group == "DATA")
        awards << "DXCC-RTTY";
    // "20m" becomes "20", so DXCC-20 is tried. A band such as "70CM" leaves "70C", which fails the
    // digit test and gets no band award.
    QByteArray metres = band.toUpper();
    if (metres.endsWith('M'))
        metres.chop(1);
    const bool digits = !metres.isEmpty() && std::all_of(metres.begin(), metres.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    // The band award is added only when "DXCC-" plus the band is a known id; 2 m can earn its band
    // award but never counts toward the Challenge.
    if (digits && IsAwardId("DXCC-" + metres)) {
        awards << "DXCC-" + metres;
        if (metres != "2")
            awards << "DXCC-CHAL";
    }
    return awards;
}

[[noreturn]] void Fail(int lineNumber, const QByteArray& text)
{
    // The line number counts from 1 and includes blank and comment lines, so it matches the file.
    throw std::runtime_error(
        ("line " + QByteArray::number(lineNumber) + ": " + text).toStdString());
}

SampleCredit::Confirmation ParseConfirmation(const QByteArray& text, int lineNumber)
{
    // The match ignores case, so "LOTW" and "LoTW" are both accepted.
    const QByteArray lower = text.toLower();
    if (lower == "lotw")
        return SampleCredit::Confirmation::Lotw;
    if (lower == "qsl")
        return SampleCredit::Confirmation::PaperQsl;
    if (lower == "none")
        return SampleCredit::Confirmation::None;
    Fail(lineNumber, "confirmation must be LoTW, QSL or none, not \"" + text + "\"");
}

} // namespace

CreditDataSet CreditDataSet::Parse(const QByteArray& text)
{
    CreditDataSet set;
    QByteArray account;
    int dxccAccount = 1;
    QSet<QByteArray> ids; // "ACCOUNT|id"
    int lineNumber = 0;
    for (const QByteArray& rawLine : text.split('\n')) {
        ++lineNumber;
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // A length below 3 rejects "[]".
            if (!line.endsWith(']') || line.size() < 3)
                Fail(lineNumber, "an account section reads \"[CALL]\"");
            // simplified collapses spaces inside the brackets, so "[ k1abc  2 ]" gives the words
            // k1abc and 2. Three or more words leave ok false.
            const QByteArrayList words = line.mid(1, line.size() - 2).simplified().split(' ');
            bool ok = words.size() == 1;
            // Each section starts again at DXCC account 1 unless it names another.
            dxccAccount = 1;
            if (words.size() == 2)
                dxccAccount = words[1].toInt(&ok);
            // toInt sets ok; a number that does not parse, or one below 1, is rejected.
            if (!ok || dxccAccount < 1)
                Fail(lineNumber, "an account section reads \"[CALL]\" or \"[CALL N]\"");
            account = words[0].toUpper();
            continue;
        }
        if (account.isEmpty())
            Fail(lineNumber, "a QSO before the first \"[CALL]\" section");
        QByteArrayList fields = line.split('|');
        for (QByteArray& field : fields)
            field = field.trimmed();
        // The seven fields are id, call, date and time, band, mode, DXCC entity and confirmation;
        // an optional eighth holds the award ids.
        if (fields.size() != 7 && fields.size() != 8)
            Fail(lineNumber, "expected 7 or 8 fields separated by \"|\", found " +
                                 QByteArray::number(fields.size()));
        SampleCredit credit;
        credit.Id = fields[0];
        if (credit.Id.isEmpty() || !std::all_of(credit.Id.begin(), credit.Id.end(),
                                                [](char c) { return c >= '0' && c <= '9'; }))
            Fail(lineNumber, "the qso number must be digits");
        // Ids are keyed by call and not by DXCC account, so one number may not appear in two
        // sections of the same call.
        if (ids.contains(account + '|' + credit.Id))
            Fail(lineNumber, "qso number " + credit.Id + " appears twice in [" + account + "]");
        ids.insert(account + '|' + credit.Id);
        credit.Call = fields[1];
        if (credit.Call.isEmpty())
            Fail(lineNumber, "the worked call is empty");
        credit.DateTime = fields[2];
        credit.Band = fields[3];
        credit.Mode = fields[4];
        credit.Dxcc = fields[5];
        credit.Confirmed = ParseConfirmation(fields[6], lineNumber);
        if (fields.size() == 8) {
            // Award ids are separated by spaces, and every one of them must be known.
            credit.Awards = fields[7].simplified().split(' ');
            for (const QByteArray& award : credit.Awards)
                if (!IsAwardId(award))
                    Fail(lineNumber, "unknown award id \"" + award + "\"");
        } else {
            credit.Awards = DerivedAwards(credit.Band, credit.Mode);
        }
        set.Add(account, dxccAccount, credit);
    }
    return set;
}

CreditDataSet CreditDataSet::Generate(const QByteArray& account, int count)
{
    static const char* const prefixes[] = {"K", "W", "N", "G", "DL", "JA", "VK", "PY", "ZS", "LU"};
    static const char* const bands[] = {"160M", "80M", "40M", "30M", "20M", "17M",
                                        "15M",  "12M", "10M", "6M",  "2M"};
    static const char* const modes[] = {"CW (CW)", "SSB (PHONE)", "FT8 (DATA)", "RTTY (DATA)"};
    CreditDataSet set;
    for (int i = 0; i < count; ++i) {
        SampleCredit credit;
        credit.Id = QByteArray::number(100001 + i);
        QByteArray suffix;
        // The suffix is i written as three base-26 letters: i = 27 gives "ABB". With prefix index
        // 27 % 10 = 7 this makes the call PY0ABB.
        for (int n = i, k = 0; k < 3; ++k, n /= 26)
            suffix.prepend(char('A' + n % 26));
        credit.Call = QByteArray(prefixes[i % 10]) + QByteArray::number(i / 17576 % 10) + suffix;
        // Successive QSOs are 37 minutes apart. Using 28-day months and 336-day years keeps every
        // date valid; i = 40 gives 1480 minutes, which is day 1, so 2020-01-02 00:40:00.
        const qint64 minutes = qint64(i) * 37;
        const int day = int(minutes / 1440);
        const int year = 2020 + day / 336, month = 1 + day / 28 % 12, dayOfMonth = 1 + day % 28;
        credit.DateTime = QByteArray::number(year) + '-' +
                          QByteArray::number(month).rightJustified(2, '0') + '-' +
                          QByteArray::number(dayOfMonth).rightJustified(2, '0') + ' ' +
                          QByteArray::number(minutes / 60 % 24).rightJustified(2, '0') + ':' +
                          QByteArray::number(minutes % 60).rightJustified(2, '0') + ":00";
        credit.Band = bands[i % 11];
        credit.Mode = modes[i % 4];
        // Entities cycle through 1 to 340.
        const int entity = 1 + i % 340;
        credit.Dxcc =
            "ENTITY " + QByteArray::number(entity) + " (" + QByteArray::number(entity) + ')';
        // Every fifth QSO (i % 5 == 4) is confirmed by paper QSL and the rest by LoTW.
        credit.Confirmed =
            i % 5 == 4 ? SampleCredit::Confirmation::PaperQsl : SampleCredit::Confirmation::Lotw;
        credit.Awards = DerivedAwards(credit.Band, credit.Mode);
        set.Add(account.toUpper(), 1, credit);
    }
    return set;
}

QList<SampleCredit> CreditDataSet::Credits(const QByteArray& account, int dxccAccount) const
{
    // Returns an empty list when the call or the DXCC account is not present.
    return accounts.value(account.toUpper()).value(dxccAccount);
}

bool CreditDataSet::HasDxccAccount(const QByteArray& account, int dxccAccount) const
{
    // DXCC account 1 counts as present for any call, even one with no credits.
    return dxccAccount == 1 || accounts.value(account.toUpper()).contains(dxccAccount);
}

const SampleCredit* CreditDataSet::Find(const QByteArray& account, const QByteArray& id) const
{
    const auto it = accounts.constFind(account.toUpper());
    if (it == accounts.cend())
        return nullptr;
    // Searches every DXCC account of the call and returns the first credit with the id. The
    // pointer points into the set's own storage.
    for (const QList<SampleCredit>& credits : *it)
        for (const SampleCredit& credit : credits)
            if (credit.Id == id)
                return &credit;
    return nullptr;
}

void CreditDataSet::Add(const QByteArray& account, int dxccAccount, const SampleCredit& credit)
{
    // operator[] creates the missing map entries. The call is stored exactly as it is passed in.
    accounts[account][dxccAccount].append(credit);
}
