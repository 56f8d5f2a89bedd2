// Counting: Jet text equality, the index of call, band and mode, and the two counts against the
// small fixture through the logbook engine.

#include "LogbookFixtures.h"

#include "adif/CodePage.h"
#include "logbook/JetLogbook.h"
#include "logbook/JetText.h"
#include "logbook/QsoIndex.h"

#include <QTest>

#include <cmath>
#include <limits>

using Window = std::optional<std::pair<double, double>>;
// Lets the optional window be a QTest data column. An empty Window means no window at all.
Q_DECLARE_METATYPE(Window)

namespace {

// Sets only the four fields the index looks at. The other fields keep their defaults.
LogbookQso Qso(std::optional<QString> call, std::optional<QString> band,
               std::optional<QString> mode, std::optional<double> begin)
{
    LogbookQso qso;
    qso.Call = std::move(call);
    qso.Band = std::move(band);
    qso.Mode = std::move(mode);
    qso.QsoBegin = begin;
    return qso;
}

const double T0 = 45000.5; // 2023-03-15 12:00:00
// One second in days, the unit of QsoBegin: 60 * Second is a minute, and T0 + 1 is one day later.
const double Second = 1.0 / 86400;

// Rows of a made-up logbook; the position in this list is what Find() answers.
std::vector<LogbookQso> Rows()
{
    // A short name, so that each row below stays on one line.
    const std::nullopt_t null = std::nullopt;
    return {
        Qso("W1AW", "20m", "SSB", T0),                                       // 0
        Qso("w1aw  ", "20M", "ssb\0\0", T0 + 60 * Second),                   // 1
        Qso("W1AW", "20m", "SSB", null),                                     // 2: no time
        Qso("W1AW", "20m", "SSB", std::numeric_limits<double>::quiet_NaN()), // 3: no time either
        Qso(null, "20m", "SSB", T0),                                         // 4: NULL call
        Qso("W1AW", "20m", null, T0),                                        // 5: NULL mode
        Qso("", "", "", T0),                                                 // 6: empty texts
        Qso("G4'XYZ", "17m", "FT8", T0),                                     // 7
        Qso("DL/W1ABC", "15m", "CW", T0),                                    // 8
        Qso(" W1AW", "20m", "SSB", T0),                                      // 9: leading blank
        Qso("W1AW\t", "20m", "SSB", T0),  // 10: a tab is no blank
        Qso("SP9ŁÓDŹ", "40m", "SSB", T0), // 11
    };
}

} // namespace

class TestIndex : public QObject
{
    Q_OBJECT

private slots:
    void JetTextEquality_data();
    void JetTextEquality();
    void Counts_data();
    void Counts();
    void CountsInTheSmallFixture_data();
    void CountsInTheSmallFixture();
};

void TestIndex::JetTextEquality_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << "W1AW"
                          << "W1AW" << true;
    QTest::newRow("case") << "W1AW"
                          << "w1Aw" << true;
    QTest::newRow("trailing blanks") << "W1AW  "
                                     << "W1AW" << true;
    // fromUtf16 with an explicit length keeps the NULs, where a plain literal would end the text
    // at the first one. Trailing NULs are ignored like trailing blanks.
    QTest::newRow("trailing NULs") << QString::fromUtf16(u"W1AW\0\0", 6) << "W1AW " << true;
    // Blanks and NULs mixed at the end are all dropped before the case is compared.
    QTest::newRow("mixed tail") << QString::fromUtf16(u"W1AW \0 ", 7) << "w1aw" << true;
    QTest::newRow("leading blank") << " W1AW"
                                   << "W1AW" << false;
    QTest::newRow("inner blank") << "W1 AW"
                                 << "W1AW" << false;
    QTest::newRow("tab") << "W1AW\t"
                         << "W1AW" << false;
    // Two empty texts are equal, and trailing blanks alone reduce to the empty text.
    QTest::newRow("empty") << ""
                           << "" << true;
    QTest::newRow("empty and blanks") << ""
                                      << "   " << true;
    QTest::newRow("empty and text") << ""
                                    << "W" << false;
    QTest::newRow("prefix") << "W1AW"
                            << "W1AWX" << false;
    QTest::newRow("apostrophe") << "G4'XYZ"
                                << "g4'xyz" << true;
    QTest::newRow("slash") << "DL/W1ABC"
                           << "dl/w1abc" << true;
    QTest::newRow("Latin") << "Müller"
                           << "MÜLLER" << true;
    QTest::newRow("Polish") << "ŁÓDŹ"
                            << "łódź" << true;
    QTest::newRow("Cyrillic") << "ИВАН"
                              << "иван" << true;
    QTest::newRow("Greek final sigma") << "ΟΔΟΣ"
                                       << "οδος" << true;
    // Folding is per character: ß does not become ss, so these two texts differ.
    QTest::newRow("sharp s is not ss") << "STRASSE"
                                       << "straße" << false;
    // The titlecase ǅ must fold like the lowercase ǆ.
    QTest::newRow("dz titlecase") << "ǅ"
                                  << "ǆ" << true;
    // A letter outside the BMP is a surrogate pair in a QString and must be folded as one
    // character.
    QTest::newRow("outside the BMP") << "𐐀"
                                     << "𐐨" << true;
    // Accents are not stripped: e and é differ.
    QTest::newRow("accent matters") << "e"
                                    << "é" << false;
}

void TestIndex::JetTextEquality()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    // Both orders are checked, so Equal must be symmetric.
    QCOMPARE(JetText::Equal(a, b), equal);
    QCOMPARE(JetText::Equal(b, a), equal);
    // The index relies on the key being equal exactly when the texts are.
    QCOMPARE(JetText::Key(a) == JetText::Key(b), equal);
}

void TestIndex::Counts_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<Window>("window");
    QTest::addColumn<QList<int>>("rows");
    // An empty Window makes Counts call the three-argument Count and pass no window to Find.
    const Window none;
    // Without a window the times are not looked at, so rows 2 and 3 count too, with their NULL and
    // NaN times.
    QTest::newRow("all of a key, NULL times too") << "W1AW"
                                                  << "20m"
                                                  << "SSB" << none << QList<int>{0, 1, 2, 3};
    // Trailing blanks and case are ignored in all three texts of the credit.
    QTest::newRow("credit with blanks") << "w1aw "
                                        << "20M "
                                        << "Ssb" << none << QList<int>{0, 1, 2, 3};
    // Both ends are included: T0 is row 0 and T0 + 60 s is row 1.
    QTest::newRow("window, both ends in")
        << "W1AW"
        << "20m"
        << "SSB" << Window({T0, T0 + 60 * Second}) << QList<int>{0, 1};
    // A start one second after T0 already leaves out row 0.
    QTest::newRow("start after the first")
        << "W1AW"
        << "20m"
        << "SSB" << Window({T0 + Second, T0 + 60 * Second}) << QList<int>{1};
    QTest::newRow("end before the last")
        << "W1AW"
        << "20m"
        << "SSB" << Window({T0 - 60 * Second, T0 + 59 * Second}) << QList<int>{0};
    // A window of a single instant still holds row 0, because its time equals both ends.
    QTest::newRow("point window") << "W1AW"
                                  << "20m"
                                  << "SSB" << Window({T0, T0}) << QList<int>{0};
    QTest::newRow("window between")
        << "W1AW"
        << "20m"
        << "SSB" << Window({T0 + Second, T0 + 59 * Second}) << QList<int>{};
    // A start after the end is not swapped, so the window holds nothing.
    QTest::newRow("reversed window") << "W1AW"
                                     << "20m"
                                     << "SSB" << Window({T0 + 60 * Second, T0}) << QList<int>{};
    // Only row 6 matches: the NULL call of row 4 and the NULL mode of row 5 do not equal empty
    // texts.
    QTest::newRow("empty texts") << ""
                                 << ""
                                 << "" << none << QList<int>{6};
    QTest::newRow("blanks equal empty") << " "
                                        << ""
                                        << "  " << Window({T0, T0}) << QList<int>{6};
    // An empty call does not find row 4, whose call is NULL.
    QTest::newRow("NULL call is not empty") << ""
                                            << "20m"
                                            << "SSB" << none << QList<int>{};
    QTest::newRow("NULL mode is not empty") << "W1AW"
                                            << "20m"
                                            << "" << none << QList<int>{};
    QTest::newRow("apostrophe") << "g4'xyz"
                                << "17M"
                                << "ft8" << none << QList<int>{7};
    // The window is in days, so T0 - 1 to T0 + 1 spans a whole day on each side.
    QTest::newRow("slash") << "DL/W1ABC"
                           << "15m"
                           << "CW" << Window({T0 - 1, T0 + 1}) << QList<int>{8};
    // There is no partial match: W1ABC does not find DL/W1ABC.
    QTest::newRow("part of a call") << "W1ABC"
                                    << "15m"
                                    << "CW" << none << QList<int>{};
    // A leading blank is kept, so this finds row 9 but not row 0.
    QTest::newRow("leading blank") << " w1aw"
                                   << "20m"
                                   << "SSB" << none << QList<int>{9};
    // A tab is not trimmed, so only row 10 has this call.
    QTest::newRow("tab") << "W1AW\t"
                         << "20m"
                         << "SSB" << none << QList<int>{10};
    // Case folding works beyond ASCII: the lowercase credit finds row 11.
    QTest::newRow("non-ASCII") << "sp9łódź"
                               << "40M"
                               << "ssb" << none << QList<int>{11};
    QTest::newRow("other band") << "W1AW"
                                << "40m"
                                << "SSB" << none << QList<int>{};
}

void TestIndex::Counts()
{
    QFETCH(QString, call);
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(Window, window);
    QFETCH(QList<int>, rows);
    // The index is built from the list of Rows(). Find answers with positions in that list.
    const QsoIndex index(Rows());
    const int count = window ? index.Count(call, band, mode, window->first, window->second)
                             : index.Count(call, band, mode);
    QCOMPARE(count, rows.size());
    // The rows are listed in ascending order, so Find must answer the positions in row order.
    std::vector<std::size_t> expected(rows.begin(), rows.end());
    // Find is checked on the same input as Count, so the two must agree.
    QCOMPARE(index.Find(call, band, mode, window), expected);
}

void TestIndex::CountsInTheSmallFixture_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<QByteArray>("band");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("count");
    // W1AW on 20m SSB: QSOs 1, 2, 3, 4, 5 (as 20M), 8 (as w1aw/ssb) and 9.
    QTest::newRow("all case variants")
        << QByteArray("W1AW") << QByteArray("20m") << QByteArray("SSB") << ""
        << "" << 7;
    QTest::newRow("lower case credit")
        << QByteArray("w1aw") << QByteArray("20M") << QByteArray("ssb") << ""
        << "" << 7;
    QTest::newRow("trailing blanks")
        << QByteArray("W1AW  ") << QByteArray("20m ") << QByteArray("SSB") << ""
        << "" << 7;
    // A minute on each side of 14:30 holds three of the seven QSOs.
    QTest::newRow("LoTW minute window")
        << QByteArray("W1AW") << QByteArray("20m") << QByteArray("SSB") << "2023-01-15 14:29:00"
        << "2023-01-15 14:31:00" << 3;
    // Together with the next row, whose window is one second shorter at each end, this places the
    // two QSOs found here within a second of this window's ends.
    QTest::newRow("ends included")
        << QByteArray("W1AW") << QByteArray("20m") << QByteArray("SSB") << "2023-01-15 14:30:00"
        << "2023-01-15 14:30:30" << 2;
    QTest::newRow("between QSOs") << QByteArray("W1AW") << QByteArray("20m") << QByteArray("SSB")
                                  << "2023-01-15 14:30:01"
                                  << "2023-01-15 14:30:29" << 0;
    // A whole day from midnight to the next midnight, both ends included, holds five of the seven.
    QTest::newRow("paper day, next midnight in")
        << QByteArray("W1AW") << QByteArray("20m") << QByteArray("SSB") << "2023-01-15 00:00:00"
        << "2023-01-16 00:00:00" << 5;
    // A leap day, which Days must turn into the right day count.
    QTest::newRow("29 February") << QByteArray("W1AW") << QByteArray("20m") << QByteArray("SSB")
                                 << "2024-02-29 23:58:00"
                                 << "2024-02-29 23:59:00" << 1;
    QTest::newRow("other mode") << QByteArray("W1AW") << QByteArray("20m") << QByteArray("CW") << ""
                                << "" << 1;
    QTest::newRow("apostrophe") << QByteArray("g4'xyz") << QByteArray("17M") << QByteArray("FT8")
                                << ""
                                << "" << 1;
    // Together with the next row, whose window starts one second later, this places the QSO at or
    // after 23:59:59 and before the midnight of the new year.
    QTest::newRow("apostrophe, window start")
        << QByteArray("G4'XYZ") << QByteArray("17m") << QByteArray("FT8") << "2022-12-31 23:59:59"
        << "2023-01-01 00:00:59" << 1;
    QTest::newRow("apostrophe, one second late")
        << QByteArray("G4'XYZ") << QByteArray("17m") << QByteArray("FT8") << "2023-01-01 00:00:00"
        << "2023-01-01 00:01:00" << 0;
    QTest::newRow("apostrophe and slash")
        << QByteArray("K1'TEST/QRP") << QByteArray("20m") << QByteArray("SSB") << ""
        << "" << 1;
    QTest::newRow("slashes") << QByteArray("vp2e/k1xx/p") << QByteArray("10m") << QByteArray("ssb")
                             << ""
                             << "" << 1;
    QTest::newRow("part of a call")
        << QByteArray("W1ABC") << QByteArray("15m") << QByteArray("CW") << ""
        << "" << 0;
    // Empty band and mode texts do not find a QSO whose band and mode, as the row's name says, are
    // NULL.
    QTest::newRow("NULL band and mode")
        << QByteArray("N0CALL") << QByteArray("") << QByteArray("") << ""
        << "" << 0;
}

void TestIndex::CountsInTheSmallFixture()
{
    QFETCH(QByteArray, call);
    QFETCH(QByteArray, band);
    QFETCH(QByteArray, mode);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, count);
    // Opened read-only, so the fixture is used in place without a copy.
    JetLogbook logbook(FixturePath(QStringLiteral("small-v2000.mdb")), false);
    // An empty start means no window, and the end then goes unused as well.
    if (start.isEmpty()) {
        QCOMPARE(logbook.CountQsos(call, band, mode), count);
    } else {
        // The window ends are computed as the reconciliation computes them; they must meet the
        // stored values exactly for "both ends included" to mean anything.
        QCOMPARE(logbook.CountQsos(call, band, mode, Days(start), Days(end)), count);
    }
}

QTEST_GUILESS_MAIN(TestIndex)
#include "tst_index.moc"
